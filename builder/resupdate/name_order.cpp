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
  // Code units compared as unsigned 16-bit values, whatever the width of wchar_t.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return static_cast<std::uint16_t>(common::UpperCaseUnit(x)) <
           static_cast<std::uint16_t>(common::UpperCaseUnit(y));
  });
}

}  // namespace resupdate
