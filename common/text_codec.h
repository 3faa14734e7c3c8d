#pragma once
// Text conversions shared by both programs.
//
// Convention: std::wstring holds UTF-16 code units on every platform. On Linux each
// wchar_t carries one 16-bit unit (a character outside the BMP takes two), so code
// that counts, escapes or writes UTF-16 behaves the same in both builds.
#include <string>
#include <string_view>

namespace common {

// The system ANSI code page (1252, 1251, ...).
unsigned AnsiCodePage();

#ifndef _WIN32
// Pins the code page the POSIX backend emulates; 1252 and 1251 are known.
// Returns false (and changes nothing) for any other value.
bool SetAnsiCodePage(unsigned codePage);
#endif

// UTF-16 to the ANSI code page; characters it lacks become the best-fit or default
// character ('?').
std::string WideToAnsi(std::wstring_view text);
// ANSI code page to UTF-16.
std::wstring AnsiToWide(std::string_view text);
// The same for a code page named, whatever the system's: the Windows backend asks the
// system; the POSIX one knows 1252 and 1251 (std::invalid_argument for any other).
std::wstring CodePageToWide(std::string_view text, unsigned codePage);

// UTF-16 <-> UTF-8. Malformed input becomes U+FFFD rather than failing.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

}  // namespace common
