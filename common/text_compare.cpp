/*
 * Case-insensitive equality in three kinds: by the system's upper case of each unit, by ASCII
 * letters alone, and on Windows by the user's locale.
 */
#include "common/text_compare.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>

#include "common/upper_case.h"

namespace common {
namespace {

template <typename Char>
Char AsciiLower(Char c) {
  // Only A to Z move; a letter such as 'Ä' is left as it is.
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Char>
bool EqualAsciiFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](Char x, Char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace

bool EqualUpperCased(std::wstring_view a, std::wstring_view b) {
  // With four iterators, texts of different lengths are never equal; equal units skip the
  // upper-case call.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return x == y || UpperCaseUnit(x) == UpperCaseUnit(y); });
}

bool EqualIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) { return EqualAsciiFolded(a, b); }
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) { return EqualAsciiFolded(a, b); }

#ifdef _WIN32
bool EqualInUserLocale(std::wstring_view a, std::wstring_view b) {
  // Empty views are settled here without the system call: equal only when both are empty.
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}
#endif

}  // namespace common
