#pragma once
// Colour values of the window descriptions: 0x00BBGGRR for plain colours, the high bit
// plus a system colour index for the system's colours (clBtnFace, clWindowText, ...).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ui {

using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor kSystemColorFlag = static_cast<TColor>(0x80000000u);

constexpr TColor SystemColor(int index) { return kSystemColorFlag | index; }
constexpr bool IsSystemColor(TColor c) { return (c & kSystemColorFlag) != 0; }

inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
inline constexpr TColor clBtnFace = SystemColor(15), clWindow = SystemColor(5), clWindowText = SystemColor(8),
                        clHighlight = SystemColor(13), clHighlightText = SystemColor(14),
                        clGrayText = SystemColor(17);

struct TNamedColor {
  std::wstring_view Name;        // clRed
  std::wstring_view PrettyName;  // Red
  TColor Value;
};

// The colour named by a description identifier (clRed, clBtnFace, clNone, ...).
std::optional<TColor> ColorFromIdentifier(std::wstring_view name);

// The lists a colour box offers, in the order it shows them.
std::span<const TNamedColor> StandardColors();  // the 16 basic colours
std::span<const TNamedColor> ExtendedColors();  // money green, sky blue, cream, medium grey
std::span<const TNamedColor> SystemColors();    // clScrollBar ... clMenuBar

}  // namespace ui
