#pragma once
// The built-in default layout as a table: both views, every object in its position.
// Offsets in the offset-text form ("-1" is 1 from the right or bottom edge, "-0" zero
// from it), sizes as a number or a percentage; MultiLine is false throughout.
// resources/defaults/default_layout.cfg is written from it by make_default_layout.
#include <array>
#include <cstdint>

namespace layout::testing {

struct DefaultObjectRow {
  const wchar_t* Name;
  bool Visible, PushBounds, IgnorePushBounds;
  const wchar_t *Left, *Top, *Width, *Height;
  std::array<const wchar_t*, 4> PushArea;  // Left, Top, Width, Height; all null when absent
};

struct DefaultViewTable {
  const wchar_t* Name;
  std::int32_t Height;
  std::array<DefaultObjectRow, 16> Rows;
};

inline constexpr bool Y = true, N = false;

// clang-format off
inline const DefaultViewTable kDefaultCompactView = {L"CompactView", 36, {{
    {L"StatusPic", Y, Y, N, L"2", L"2", L"16", L"16", {}},
    {L"Birthday Baloon", Y, N, Y, L"9", L"0", L"16", L"16", {}},
    {L"Avatar", Y, Y, N, L"-1", L"1", L"32", L"32", {}},
    {L"NickName", Y, N, N, L"3", L"2", L"76%", L"16", {}},
    {L"AutorizIcon", Y, Y, Y, L"-1", L"0", L"16", L"16", {}},
    {L"ClientTypeIcon", Y, N, N, L"-1", L"1", L"16", L"16", {}},
    {L"PluginsOverlayArea", Y, N, N, L"-18", L"0", L"20%", L"100%", {L"-0", L"0", L"60", L"20"}},
    {L"VisInvisIgnoreListIcons", Y, Y, Y, L"-1", L"-0", L"32", L"16", {}},
    {L"PhoneCall", Y, Y, N, L"-1", L"-0", L"16", L"16", {}},
    {L"VideoCall", Y, Y, N, L"-0", L"-0", L"16", L"16", {}},
    {L"SubContactCounter", Y, N, Y, L"-49", L"10", L"26", L"12", {}},
    {L"Additional Icons", Y, Y, N, L"-0", L"-0", L"32", L"100%", {}},
    {L"XStatusPic", N, N, N, L"0", L"0", L"16", L"16", {}},
    {L"Status", Y, N, N, L"2", L"-0", L"92%", L"12", {}},
    {L"Event", Y, N, Y, L"2", L"2", L"16", L"16", {}},
    {L"SubContactsArea", N, N, N, L"0", L"0", L"16", L"16", {}},
}}};

inline const DefaultViewTable kDefaultFullView = {L"FullView", 52, {{
    {L"StatusPic", Y, Y, N, L"2", L"2", L"16", L"16", {}},
    {L"Birthday Baloon", Y, N, Y, L"9", L"0", L"16", L"16", {}},
    {L"Status", Y, N, N, L"16", L"-0", L"60%", L"14", {}},
    {L"Avatar", Y, Y, N, L"-1", L"1", L"32", L"32", {}},
    {L"NickName", Y, N, N, L"3", L"2", L"90%", L"16", {}},
    {L"ClientTypeIcon", Y, N, N, L"-1", L"1", L"16", L"16", {}},
    {L"VisInvisIgnoreListIcons", N, Y, Y, L"-1", L"-14", L"32", L"16", {}},
    {L"PhoneCall", Y, Y, N, L"-1", L"18", L"16", L"16", {}},
    {L"VideoCall", Y, Y, N, L"-0", L"-16", L"16", L"16", {}},
    {L"PluginsOverlayArea", Y, N, Y, L"-1", L"-0", L"32%", L"14", {}},
    {L"SubContactsArea", Y, N, N, L"0", L"17", L"100%", L"18", {}},
    {L"XStatusPic", Y, Y, N, L"0", L"-0", L"16", L"16", {}},
    {L"AutorizIcon", N, N, N, L"1", L"18", L"16", L"16", {}},
    {L"Event", Y, N, Y, L"2", L"2", L"16", L"16", {}},
    {L"Additional Icons", N, N, N, L"0", L"0", L"16", L"16", {}},
    {L"SubContactCounter", N, N, N, L"0", L"0", L"16", L"16", {}},
}}};
// clang-format on

}  // namespace layout::testing
