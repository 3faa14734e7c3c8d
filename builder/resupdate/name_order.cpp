// The order of named entries in a resource directory. The system's loader finds a name
// by binary search, comparing the upper-cased name it was asked for code unit by code
// unit; named entries must therefore stand in that order, or names become unfindable.
// The same order in every build, so that the same names give the same file.
#include "builder/resupdate/name_order.h"

#include <algorithm>

#include "builder/resupdate/res_handle.h"

namespace resupdate {

wchar_t UpperCaseUnit(wchar_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  auto shifted = [&](int delta) { return static_cast<wchar_t>(static_cast<int>(u) + delta); };
  if (u < 0x80) return (u >= 'a' && u <= 'z') ? shifted(-32) : c;
  if ((u >= 0xE0 && u <= 0xFE && u != 0xF7)) return shifted(-32);
  if (u == 0xFF) return static_cast<wchar_t>(0x178);
  if (u == 0xB5) return static_cast<wchar_t>(0x39C);
  // Latin Extended-A: capital and small letters alternate (with the dotless i apart).
  if (u == 0x131) return L'I';
  if (u == 0x17F) return L'S';
  if ((u >= 0x100 && u <= 0x12F) || (u >= 0x132 && u <= 0x137) || (u >= 0x14A && u <= 0x177))
    return (u & 1) ? shifted(-1) : c;
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return (u & 1) ? c : shifted(-1);
  // Greek.
  if (u >= 0x3B1 && u <= 0x3CB && u != 0x3C2) return shifted(-32);
  if (u == 0x3C2) return static_cast<wchar_t>(0x3A3);
  if (u == 0x3AC) return static_cast<wchar_t>(0x386);
  if (u >= 0x3AD && u <= 0x3AF) return shifted(-37);
  if (u == 0x3CC) return static_cast<wchar_t>(0x38C);
  if (u == 0x3CD || u == 0x3CE) return shifted(-63);
  // Cyrillic.
  if (u >= 0x430 && u <= 0x44F) return shifted(-32);
  if (u >= 0x450 && u <= 0x45F) return shifted(-80);
  if ((u >= 0x460 && u <= 0x481) || (u >= 0x48A && u <= 0x4BF) || (u >= 0x4D0 && u <= 0x52F))
    return (u & 1) ? shifted(-1) : c;
  if (u >= 0x4C1 && u <= 0x4CE) return (u & 1) ? c : shifted(-1);
  if (u == 0x4CF) return static_cast<wchar_t>(0x4C0);
  // Armenian and full-width Latin.
  if (u >= 0x561 && u <= 0x586) return shifted(-48);
  if (u >= 0xFF41 && u <= 0xFF5A) return shifted(-32);
  return c;
}

std::wstring UpperCaseName(std::wstring_view name) {
  std::wstring upper(name);
  for (wchar_t& c : upper) c = UpperCaseUnit(c);
  return upper;
}

bool NameSortsBefore(std::wstring_view a, std::wstring_view b) {
  // Code units compared as unsigned 16-bit values, whatever the width of wchar_t.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return static_cast<std::uint16_t>(UpperCaseUnit(x)) < static_cast<std::uint16_t>(UpperCaseUnit(y));
  });
}

}  // namespace resupdate
