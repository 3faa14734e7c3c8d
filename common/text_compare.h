#pragma once
// The ways the system compares names without regard to case. Each name keeps the way it
// has always been compared: which letters count as the same differs between them.
#include <string_view>

namespace common {

// As the system's loader and file system do: code unit by code unit, each taken to its
// upper case by UpperCaseUnit (upper_case.h).
bool EqualUpperCased(std::wstring_view a, std::wstring_view b);

// Only the letters A to Z matched with a to z; every other character as it is.
bool EqualIgnoringAsciiCase(std::wstring_view a, std::wstring_view b);
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

#ifdef _WIN32
// By the rules of the user's locale (CompareStringW of LOCALE_USER_DEFAULT with
// NORM_IGNORECASE), as the system's shell compares what a user typed or chose.
bool EqualInUserLocale(std::wstring_view a, std::wstring_view b);
#endif

}  // namespace common
