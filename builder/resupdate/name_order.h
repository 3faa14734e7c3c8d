#pragma once
// Resource names as the system's loader compares them: it upper-cases the name it is
// asked for, code unit by code unit, and searches the stored names in that order.
#include <string>
#include <string_view>

namespace resupdate {

// Upper case of one UTF-16 code unit, for the alphabets that have case and fit one unit
// each way. Characters without a single-unit capital stay as they are.
wchar_t UpperCaseUnit(wchar_t c);

// The name with every code unit upper-cased: the form in which a stored name is found
// whatever the case it is asked for in.
std::wstring UpperCaseName(std::wstring_view name);

}  // namespace resupdate
