/*
 * Windows backend: text passes between UTF-16 and the ANSI or a given code page through the
 * system's conversion calls, each made twice, first to learn the output length and then to fill a
 * buffer of exactly that size.
 */
#include <windows.h>

#include "text_codec.h"

namespace common {

unsigned AnsiCodePage() { return GetACP(); }

std::string WideToAnsi(std::wstring_view text) {
  // Empty input returns at once, since a zero length is an error to the system's conversion calls.
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// CP_ACP makes the system use its current ANSI code page.
std::wstring AnsiToWide(std::string_view text) { return CodePageToWide(text, CP_ACP); }

std::wstring CodePageToWide(std::string_view text, unsigned codePage) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace common
