/*
 * Turns PNG bytes into a TPicture of unpremultiplied 0xAARRGGBB pixels, trying the stored-block
 * decoder first and falling back to GDI+, which is started once for the process. TBitmap32 owns a
 * top-down 32-bit DIB section selected into its own memory device context, so its pixels can be
 * written through Bits() and drawn from Canvas(). TAlphaImage premultiplies a picture into such a
 * bitmap for AlphaBlend. TPicture::Draw builds a new TAlphaImage on every call, so a caller that
 * draws the same picture often can keep its own TAlphaImage instead.
 */
#include "ui/picture.h"

// GDI+ needs the COM declarations first.
#include <objidl.h>
#include <shlwapi.h>
// clang-format off
#include <gdiplus.h>
// clang-format on

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include "ui/png_stored.h"

namespace ui {
namespace {

namespace gp = Gdiplus::DllExports;

class TGdiplusSession {
 public:
  // A failed startup leaves the token at zero, which Started reports and the destructor skips.
  TGdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok) token_ = 0;
  }
  ~TGdiplusSession() {
    if (token_) Gdiplus::GdiplusShutdown(token_);
  }
  TGdiplusSession(const TGdiplusSession&) = delete;
  TGdiplusSession& operator=(const TGdiplusSession&) = delete;
  bool Started() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

// Deleters for unique_ptr, so the stream and the GDI+ bitmap are freed on every throw below.
struct TReleaseStream {
  void operator()(IStream* s) const { s->Release(); }
};
struct TDisposeImage {
  void operator()(Gdiplus::GpBitmap* b) const { gp::GdipDisposeImage(b); }
};

// AlphaBlend with AC_SRC_ALPHA expects colour channels already multiplied by alpha. Each channel
// is scaled by a/255, rounded to nearest: red 0xFF at alpha 0x80 gives (255*128+127)/255 = 128 =
// 0x80. Alpha 0 turns any colour into 0.
std::uint32_t Premultiplied(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  auto channel = [&](int shift) { return (((argb >> shift) & 0xFF) * a + 127) / 255; };
  return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

}  // namespace

void EnsureGdiplus() {
  // A function-local static is built on the first call and shut down at process exit. A failed
  // start is not retried, so every later call throws again.
  static TGdiplusSession session;
  if (!session.Started()) throw std::runtime_error("GDI+ could not start");
}

TPicture TPicture::FromPng(std::span<const std::uint8_t> bytes) {
  // Stored-block pictures never touch GDI+, so EnsureGdiplus is reached only for other PNGs.
  if (std::optional<TStoredPng> stored = DecodeStoredPng(bytes))
    return FromPixels(stored->Width, stored->Height, std::move(stored->Argb));
  EnsureGdiplus();
  std::unique_ptr<IStream, TReleaseStream> stream(
      SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
  if (!stream) throw std::runtime_error("out of memory reading a picture");
  Gdiplus::GpBitmap* raw = nullptr;
  if (gp::GdipCreateBitmapFromStream(stream.get(), &raw) != Gdiplus::Ok || !raw) {
    throw std::runtime_error("not a PNG picture");
  }
  // Declared after the stream, so it is destroyed first, before the stream it was read from is
  // released.
  std::unique_ptr<Gdiplus::GpBitmap, TDisposeImage> bitmap(raw);
  UINT width = 0, height = 0;
  gp::GdipGetImageWidth(bitmap.get(), &width);
  gp::GdipGetImageHeight(bitmap.get(), &height);
  // This is the same side limit the stored decoder uses. It also keeps width * 4 and y * Stride
  // within 32-bit arithmetic.
  if (width == 0 || height == 0 || width > 16384 || height > 16384)
    throw std::runtime_error("bad picture size");
  Gdiplus::Rect area(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data{};
  // Locking as PixelFormat32bppARGB has GDI+ deliver unpremultiplied 0xAARRGGBB whatever the
  // source format was, which is the layout TPicture keeps.
  if (gp::GdipBitmapLockBits(bitmap.get(), &area, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) !=
      Gdiplus::Ok) {
    throw std::runtime_error("cannot read the picture's pixels");
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  // Rows are copied one at a time because Stride may be larger than width * 4.
  for (UINT y = 0; y < height; ++y) {
    std::memcpy(&pixels[static_cast<std::size_t>(y) * width],
                static_cast<const std::uint8_t*>(data.Scan0) + y * data.Stride, width * 4u);
  }
  gp::GdipBitmapUnlockBits(bitmap.get(), &data);
  return FromPixels(static_cast<int>(width), static_cast<int>(height), std::move(pixels));
}

// Zero sides with an empty vector are accepted and give an Empty picture. The product is taken in
// size_t, so large sides do not overflow int.
TPicture TPicture::FromPixels(int width, int height, std::vector<std::uint32_t> argb) {
  if (width < 0 || height < 0 ||
      argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("picture size does not match its pixels");
  }
  TPicture p;
  p.width_ = width;
  p.height_ = height;
  p.pixels_ = std::move(argb);
  return p;
}

namespace {

// A negative biHeight makes the DIB top-down, so pixel (x, y) is at bits[y * width + x], the same
// order TPicture uses. 32-bit rows need no padding.
TBitmapHandle CreateTopDownDib(int width, int height, std::uint32_t** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* data = nullptr;
  TBitmapHandle dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &data, nullptr, 0));
  if (!dib || !data) throw std::runtime_error("cannot create a 32-bit bitmap");
  *bits = static_cast<std::uint32_t*>(data);
  return dib;
}

}  // namespace

TBitmapHandle TPicture::CreateDib() const {
  std::uint32_t* bits = nullptr;
  TBitmapHandle dib = CreateTopDownDib(width_, height_, &bits);
  // The pixels are copied unchanged, so the DIB keeps straight alpha.
  std::memcpy(bits, pixels_.data(), pixels_.size() * 4);
  return dib;
}

void TPicture::Draw(HDC dc, const RECT& dest) const {
  if (Empty() || dest.right <= dest.left || dest.bottom <= dest.top) return;
  // TAlphaImage requires a non-empty picture (TBitmap32 throws on a zero size), hence the Empty
  // check above.
  TAlphaImage(*this).Draw(dc, dest);
}

TBitmap32::TBitmap32(int width, int height, COLORREF fill) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("a bitmap needs a positive size");
  bitmap_ = CreateTopDownDib(width, height, &bits_);
  dc_.reset(CreateCompatibleDC(nullptr));
  if (!dc_) throw std::runtime_error("cannot create a memory device context");
  // The previous object is kept so the destructor can select it back. The destructor body runs
  // before dc_ and then bitmap_ are destroyed.
  previous_ = SelectObject(dc_.get(), bitmap_.get());
  // COLORREF is 0x00BBGGRR and DIB pixels are 0x00RRGGBB, so the channels are reordered and alpha
  // stays 0. For example, RGB(255,0,0) becomes 0x00FF0000.
  const std::uint32_t value = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
  std::fill(bits_, bits_ + static_cast<std::size_t>(width) * height, value);
}

TBitmap32::~TBitmap32() {
  if (dc_ && previous_) SelectObject(dc_.get(), previous_);
}

std::uint32_t TBitmap32::Pixel(int x, int y) const {
  // GDI may batch drawing; flushing makes pending drawing into the DC visible in bits_ before it
  // is read. The mask drops the alpha byte.
  GdiFlush();
  return bits_[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFFu;
}

TAlphaImage::TAlphaImage(const TPicture& picture) : bitmap_(picture.Width(), picture.Height()) {
  const std::vector<std::uint32_t>& pixels = picture.Pixels();
  std::uint32_t* bits = bitmap_.Bits();
  // Both buffers are top-down with the same width, so index i corresponds one to one.
  for (std::size_t i = 0; i < pixels.size(); ++i) bits[i] = Premultiplied(pixels[i]);
}

void TAlphaImage::Draw(HDC dc, const RECT& dest) const {
  if (dest.right <= dest.left || dest.bottom <= dest.top) return;
  // A constant alpha of 255 with AC_SRC_ALPHA blends by each pixel's own alpha alone.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Nearest-pixel stretching for the scaled blit.
  SetStretchBltMode(dc, COLORONCOLOR);
  AlphaBlend(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, bitmap_.Canvas(), 0, 0,
             Width(), Height(), blend);
}

}  // namespace ui
