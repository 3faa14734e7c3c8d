/*
 * Shades a rectangle minus a hole with a GDI+ hatch brush drawn onto a device context through the
 * flat GDI+ API. The brush is owned by a unique_ptr with TDeleteBrush and the graphics object by
 * TSurface, so both are released even when a step throws; the surface is declared after the brush
 * and is destroyed first.
 */
#include "editor/hatch_fill.h"

// GDI+ needs the COM declarations first.
#include <objidl.h>
// clang-format off
#include <gdiplus.h>
// clang-format on

#include <memory>
#include <stdexcept>

#include "ui/component.h"
#include "ui/picture.h"

namespace editor {
namespace {

namespace gp = Gdiplus::DllExports;

struct TDeleteBrush {
  void operator()(Gdiplus::GpBrush* b) const { gp::GdipDeleteBrush(b); }
};

// Resets the clip and releases the surface on every way out.
class TSurface {
 public:
  explicit TSurface(HDC dc) {
    if (gp::GdipCreateFromHDC(dc, &graphics_) != Gdiplus::Ok || !graphics_)
      throw std::runtime_error("cannot draw with GDI+ on the preview");
  }
  ~TSurface() {
    gp::GdipResetClip(graphics_);
    gp::GdipDeleteGraphics(graphics_);
  }
  TSurface(const TSurface&) = delete;
  TSurface& operator=(const TSurface&) = delete;
  Gdiplus::GpGraphics* get() const { return graphics_; }

 private:
  Gdiplus::GpGraphics* graphics_ = nullptr;
};

}  // namespace

TGPRect RectToGPRect(const layout::TRect& R) { return {R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top}; }

void HatchFillExcluding(HDC Canvas, ui::TColor Color, const layout::TRect& FillRect,
                        const layout::TRect& ExcludeRect, int HatchStyle) {
  if (FillRect.Right <= FillRect.Left || FillRect.Bottom <= FillRect.Top) return;
  ui::EnsureGdiplus();
  const COLORREF rgb = ui::ColorToRGB(Color);
  // The alpha is 0x60 ORed with the colour's top byte; for red, 0x000000FF, the foreground becomes
  // ARGB 0x60FF0000.
  const std::uint32_t alpha = 0x60u | ColorTopByte(rgb);
  const Gdiplus::ARGB fore = (alpha << 24) | (GetRValue(rgb) << 16) | (GetGValue(rgb) << 8) | GetBValue(rgb);
  Gdiplus::GpHatch* rawBrush = nullptr;
  // Background ARGB 0 is fully transparent, so pixels outside the hatch lines stay as they were.
  if (gp::GdipCreateHatchBrush(static_cast<Gdiplus::GpHatchStyle>(HatchStyle), fore, 0, &rawBrush) !=
          Gdiplus::Ok ||
      !rawBrush) {
    throw std::runtime_error("cannot create a hatch brush");
  }
  const std::unique_ptr<Gdiplus::GpBrush, TDeleteBrush> brush(rawBrush);
  const TSurface surface(Canvas);
  const TGPRect fill = RectToGPRect(FillRect), hole = RectToGPRect(ExcludeRect);
  // Replace and then Exclude leave the clip as the fill rectangle minus the hole.
  gp::GdipSetClipRectI(surface.get(), fill.X, fill.Y, fill.Width, fill.Height, Gdiplus::CombineModeReplace);
  gp::GdipSetClipRectI(surface.get(), hole.X, hole.Y, hole.Width, hole.Height, Gdiplus::CombineModeExclude);
  gp::GdipFillRectangleI(surface.get(), brush.get(), fill.X, fill.Y, fill.Width, fill.Height);
}

}  // namespace editor
