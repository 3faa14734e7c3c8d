/*
 * Upper-cases a copy of the text unit by unit, keeping its length.
 */
#include "common/upper_case.h"

namespace common {

std::wstring UpperCased(std::wstring_view text) {
  std::wstring upper(text);
  for (wchar_t& c : upper) c = UpperCaseUnit(c);
  return upper;
}

}  // namespace common
