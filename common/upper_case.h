#pragma once
// Upper case as the system takes it where it compares names without regard to case: one
// UTF-16 code unit at a time, each to one code unit. This is the form in which the
// system's resource loader looks up a name it is asked for, so a name stored so is found
// under every spelling that upper-cases to it, and under no other.
#include <string>
#include <string_view>

namespace common {

// The system's own routine where it has one (Windows), else UpperCaseUnitFromTable.
wchar_t UpperCaseUnit(wchar_t c);
// Every code unit of the text through UpperCaseUnit.
std::wstring UpperCased(std::wstring_view text);

// The same mapping from a table of this program's own, built in every build so that the
// Windows tests can hold it against the system.
wchar_t UpperCaseUnitFromTable(wchar_t c);

}  // namespace common
