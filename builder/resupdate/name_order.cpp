// The order of named entries in a resource directory. The system's loader finds a name
// by binary search, comparing the upper-cased name it was asked for code unit by code
// unit; named entries must therefore stand in that order, or names become unfindable.
// The upper case is the loader's own, so that a name it leaves as it is (a dotless i, a
// final sigma) stands where its search looks for it. Builds without that routine use a
// table proven equal to it, so every build writes the same order.
#include <algorithm>
#include <cstdint>

#include "builder/resupdate/res_handle.h"
#include "common/upper_case.h"

namespace resupdate {

bool NameSortsBefore(std::wstring_view a, std::wstring_view b) {
  const std::size_t length = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    if (a[i] == b[i]) continue;  // most names share a beginning: no upper case needed there
    // Code units compared as unsigned 16-bit values, whatever the width of wchar_t.
    const auto x = static_cast<std::uint16_t>(common::UpperCaseUnit(a[i]));
    const auto y = static_cast<std::uint16_t>(common::UpperCaseUnit(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

}  // namespace resupdate
