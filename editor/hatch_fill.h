#pragma once
// Semi-transparent hatch shading of a rectangle with a hole, drawn with GDI+ onto a
// device context: the selection marks of the preview.
#include <windows.h>

#include <cstdint>

#include "layout/display_objects.h"
#include "ui/colors.h"

namespace editor {

inline constexpr int kHatchForwardDiagonal = 2;
inline constexpr int kHatchBackwardDiagonal = 3;

struct TGPRect {
  std::int32_t X, Y, Width, Height;
};
TGPRect RectToGPRect(const layout::TRect& R);

constexpr std::uint8_t ColorTopByte(std::uint32_t color) { return static_cast<std::uint8_t>(color >> 24); }

// Shades FillRect minus ExcludeRect: the hatch pattern's pixels blended with Color at
// 0x60 of 0xFF opacity, every other pixel left as it is.
void HatchFillExcluding(HDC Canvas, ui::TColor Color, const layout::TRect& FillRect,
                        const layout::TRect& ExcludeRect, int HatchStyle);

}  // namespace editor
