#include <windows.h>

#include "builder/resupdate/res_handle.h"
#include "common/text_codec.h"

namespace resupdate {

// English, neutral sublanguage, ignoring case, over the names in the ANSI code page.
bool NameSortsBefore(const std::wstring& a, const std::wstring& b) {
  const std::string ansiA = common::WideToAnsi(a);
  const std::string ansiB = common::WideToAnsi(b);
  return CompareStringA(MAKELCID(LANG_ENGLISH, SORT_DEFAULT), NORM_IGNORECASE, ansiA.data(),
                        static_cast<int>(ansiA.size()), ansiB.data(),
                        static_cast<int>(ansiB.size())) == CSTR_LESS_THAN;
}

}  // namespace resupdate
