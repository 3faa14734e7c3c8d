/*
 * Converts a picture's ARGB pixels into a premultiplied 32-bit DIB section selected into its own
 * memory DC. Draw then stretches that bitmap onto any DC with one AlphaBlend. The destructor puts
 * the DC's previous object back before the handles are released.
 */
#include "editor/alpha_image.h"

#include <stdexcept>

namespace editor {

TAlphaImage::TAlphaImage(const ui::TPicture& picture) : width_(picture.Width()), height_(picture.Height()) {
  if (picture.Empty()) throw std::invalid_argument("an empty picture cannot be drawn");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width_;
  // A negative height makes the DIB top-down, so memory holds the top row first.
  info.bmiHeader.biHeight = -height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* data = nullptr;
  bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &data, nullptr, 0));
  if (!bitmap_ || !data) throw std::runtime_error("cannot create a 32-bit bitmap");
  auto* bits = static_cast<std::uint32_t*>(data);
  const auto& pixels = picture.Pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t argb = pixels[i], a = argb >> 24;
    // Each colour channel is premultiplied by alpha, with rounding: 200 at alpha 128 gives (25600
    // + 127) / 255 = 100.
    auto channel = [&](int shift) { return (((argb >> shift) & 0xFF) * a + 127) / 255; };
    bits[i] = (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
  }
  dc_.reset(CreateCompatibleDC(nullptr));
  if (!dc_) throw std::runtime_error("cannot create a memory device context");
  previous_ = SelectObject(dc_.get(), bitmap_.get());
}

TAlphaImage::~TAlphaImage() {
  if (dc_ && previous_) SelectObject(dc_.get(), previous_);
}

void TAlphaImage::Draw(HDC dc, const RECT& dest) const {
  // An empty or inverted rectangle draws nothing.
  if (dest.right <= dest.left || dest.bottom <= dest.top) return;
  // A constant alpha of 255 with AC_SRC_ALPHA makes per-pixel alpha alone decide the blend, which
  // expects the premultiplied pixels built above.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  SetStretchBltMode(dc, COLORONCOLOR);
  AlphaBlend(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, dc_.get(), 0, 0, width_,
             height_, blend);
}

}  // namespace editor
