/*
 * Holds the named colour tables a colour box offers and turns description identifiers into colour
 * values. Three constant arrays (standard, extended, system) pair each identifier with a display
 * name and a value. StandardColors, ExtendedColors and SystemColors hand them out as spans, and
 * ColorFromIdentifier searches clNone, clDefault and then the three lists in that order, matching
 * names through SameName.
 */
#include "ui/colors.h"

#include <array>

#include "ui/form_text.h"

namespace ui {
namespace {

// Values are the named constants of colors.h in the 0x00BBGGRR layout, so clRed is 0x0000FF and
// clBlue 0xFF0000; the row order is the order a colour box shows them in.
constexpr std::array<TNamedColor, 16> kStandard{{
    {L"clBlack", L"Black", clBlack},
    {L"clMaroon", L"Maroon", clMaroon},
    {L"clGreen", L"Green", clGreen},
    {L"clOlive", L"Olive", clOlive},
    {L"clNavy", L"Navy", clNavy},
    {L"clPurple", L"Purple", clPurple},
    {L"clTeal", L"Teal", clTeal},
    {L"clGray", L"Gray", clGray},
    {L"clSilver", L"Silver", clSilver},
    {L"clRed", L"Red", clRed},
    {L"clLime", L"Lime", clLime},
    {L"clYellow", L"Yellow", clYellow},
    {L"clBlue", L"Blue", clBlue},
    {L"clFuchsia", L"Fuchsia", clFuchsia},
    {L"clAqua", L"Aqua", clAqua},
    {L"clWhite", L"White", clWhite},
}};

// These entries are written as plain 0x00BBGGRR literals rather than named constants, and they are
// shown after the standard sixteen.
constexpr std::array<TNamedColor, 4> kExtended{{
    {L"clMoneyGreen", L"Money Green", 0xC0DCC0},
    {L"clSkyBlue", L"Sky Blue", 0xF0CAA6},
    {L"clCream", L"Cream", 0xF0FBFF},
    {L"clMedGray", L"Medium Gray", 0xA4A0A0},
}};

// Each value is the system flag plus an index; ColorToRGB later passes the low byte to
// GetSysColor, so a box row such as clBtnFace (SystemColor(15)) is drawn in the current
// button-face colour. Index 25 has no row, which is why 30 rows cover the indices 0 to 30.
constexpr std::array<TNamedColor, 30> kSystem{{
    {L"clScrollBar", L"Scroll Bar", SystemColor(0)},
    {L"clBackground", L"Background", SystemColor(1)},
    {L"clActiveCaption", L"Active Caption", SystemColor(2)},
    {L"clInactiveCaption", L"Inactive Caption", SystemColor(3)},
    {L"clMenu", L"Menu", SystemColor(4)},
    {L"clWindow", L"Window", SystemColor(5)},
    {L"clWindowFrame", L"Window Frame", SystemColor(6)},
    {L"clMenuText", L"Menu Text", SystemColor(7)},
    {L"clWindowText", L"Window Text", SystemColor(8)},
    {L"clCaptionText", L"Caption Text", SystemColor(9)},
    {L"clActiveBorder", L"Active Border", SystemColor(10)},
    {L"clInactiveBorder", L"Inactive Border", SystemColor(11)},
    {L"clAppWorkSpace", L"Application Workspace", SystemColor(12)},
    {L"clHighlight", L"Highlight", SystemColor(13)},
    {L"clHighlightText", L"Highlight Text", SystemColor(14)},
    {L"clBtnFace", L"Button Face", SystemColor(15)},
    {L"clBtnShadow", L"Button Shadow", SystemColor(16)},
    {L"clGrayText", L"Gray Text", SystemColor(17)},
    {L"clBtnText", L"Button Text", SystemColor(18)},
    {L"clInactiveCaptionText", L"Inactive Caption Text", SystemColor(19)},
    {L"clBtnHighlight", L"Button Highlight", SystemColor(20)},
    {L"cl3DDkShadow", L"3D Dark Shadow", SystemColor(21)},
    {L"cl3DLight", L"3D Light", SystemColor(22)},
    {L"clInfoText", L"Info Text", SystemColor(23)},
    {L"clInfoBk", L"Info Background", SystemColor(24)},
    {L"clHotLight", L"Hot Light", SystemColor(26)},
    {L"clGradientActiveCaption", L"Gradient Active Caption", SystemColor(27)},
    {L"clGradientInactiveCaption", L"Gradient Inactive Caption", SystemColor(28)},
    {L"clMenuHighlight", L"Menu Highlight", SystemColor(29)},
    {L"clMenuBar", L"Menu Bar", SystemColor(30)},
}};

}  // namespace

// clNone and clDefault are tested first because none of the three lists holds them.
std::optional<TColor> ColorFromIdentifier(std::wstring_view name) {
  if (SameName(name, L"clNone")) return clNone;
  if (SameName(name, L"clDefault")) return clDefault;
  // The lists are searched in a fixed order and the first matching name wins; a name found nowhere
  // yields std::nullopt, leaving the caller to decide what to report.
  for (const auto list : {StandardColors(), ExtendedColors(), SystemColors()}) {
    for (const TNamedColor& c : list) {
      if (SameName(c.Name, name)) return c.Value;
    }
  }
  return std::nullopt;
}

// The spans point at namespace-scope constexpr arrays with static storage, so they stay valid for
// the whole run of the program.
std::span<const TNamedColor> StandardColors() { return kStandard; }
std::span<const TNamedColor> ExtendedColors() { return kExtended; }
std::span<const TNamedColor> SystemColors() { return kSystem; }

}  // namespace ui
