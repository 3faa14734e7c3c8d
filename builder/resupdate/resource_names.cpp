// How the types and names that callers give are stored, and the order of named entries.
//
// The system's loader upper-cases a name it is asked for with its own table and then
// finds it by binary search, comparing that with the stored names code unit by code
// unit. So a name is stored as the loader upper-cases it, and named entries stand in the
// plain order of their code units: every name a caller adds is then found under the name
// the caller gave, and a name with small letters can no longer stand where the search
// for its neighbours turns away. The upper case is the loader's own where the system
// has it, and a table proven equal to it elsewhere, so every build writes the same names.
#include <algorithm>
#include <cstdint>

#include "builder/resupdate/res_handle.h"
#include "common/leftover_files.h"
#include "common/upper_case.h"

namespace resupdate {

TResKey KeyOf(const wchar_t* typeOrName) {
  if (IsResourceIdArg(typeOrName)) return {false, ResourceIdOf(typeOrName), {}};
  const std::wstring_view name(typeOrName);
  if (name.starts_with(L'#')) {
    // "#" and decimal digits: an id, as the system's updater and loader read such a name.
    std::wstring_view digits = name.substr(1);
    std::uint64_t id = 0;
    if (common::TakeNumber(digits, 10, 10, id) && digits.empty() && id <= 0xFFFF)
      return {false, static_cast<std::uint32_t>(id), {}};
  }
  return {true, 0, common::UpperCased(name)};
}

bool NameSortsBefore(std::wstring_view a, std::wstring_view b) {
  // Code units compared as unsigned 16-bit values, whatever the width of wchar_t.
  const std::size_t length = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i)
    if (a[i] != b[i]) return static_cast<std::uint16_t>(a[i]) < static_cast<std::uint16_t>(b[i]);
  return a.size() < b.size();
}

}  // namespace resupdate
