// Emulates the two ANSI code pages the programs meet (Western and Cyrillic) so that
// native tests can pin the code page the Windows build would take from the system.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "common/text_codec_tables.h"
#include "text_codec.h"

namespace common {
namespace {

unsigned g_codePage = 1252;

const TCodePageUpperHalf& Table(unsigned codePage) {
  const TCodePageUpperHalf* table = CodePageUpperHalf(codePage);
  if (!table) throw std::invalid_argument("no table for code page " + std::to_string(codePage));
  return *table;
}

// Every UTF-16 unit's byte in a code page, '?' where it has none: one look-up per
// character, as the system's conversion does, instead of a search of the table.
using ReverseTable = std::array<char, 0x10000>;

ReverseTable Reversed(const TCodePageUpperHalf& table) {
  ReverseTable reverse;
  reverse.fill('?');
  for (int u = 0; u < 0x80; ++u) reverse[u] = static_cast<char>(u);
  for (int i = 127; i >= 0; --i) reverse[table[i]] = static_cast<char>(0x80 + i);  // the first byte wins
  return reverse;
}

const ReverseTable& Reverse() {
  static const ReverseTable cp1252 = Reversed(Table(1252)), cp1251 = Reversed(Table(1251));
  return g_codePage == 1251 ? cp1251 : cp1252;
}

}  // namespace

unsigned AnsiCodePage() { return g_codePage; }

bool SetAnsiCodePage(unsigned codePage) {
  if (!CodePageUpperHalf(codePage)) return false;
  g_codePage = codePage;
  return true;
}

std::string WideToAnsi(std::wstring_view text) {
  const ReverseTable& reverse = Reverse();
  std::string out(text.size(), '\0');
  std::transform(text.begin(), text.end(), out.begin(),
                 [&reverse](wchar_t c) { return reverse[static_cast<char16_t>(c)]; });
  return out;
}

std::wstring AnsiToWide(std::string_view text) { return CodePageToWide(text, g_codePage); }

std::wstring CodePageToWide(std::string_view text, unsigned codePage) {
  const TCodePageUpperHalf& table = Table(codePage);
  std::wstring out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(static_cast<wchar_t>(b < 0x80 ? b : table[b - 0x80]));
  }
  return out;
}

}  // namespace common
