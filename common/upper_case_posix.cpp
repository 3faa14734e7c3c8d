/*
 * Off Windows, upper case comes only from the program's own table.
 */
#include "common/upper_case.h"

namespace common {

wchar_t UpperCaseUnit(wchar_t c) { return UpperCaseUnitFromTable(c); }

}  // namespace common
