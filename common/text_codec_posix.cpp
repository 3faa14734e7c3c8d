// Emulates the two ANSI code pages the programs meet (Western and Cyrillic) so that
// native tests can pin the code page the Windows build would take from the system.
#include <algorithm>
#include <array>

#include "text_codec.h"

namespace common {
namespace {

using UpperHalf = std::array<char16_t, 128>;

// Bytes 0x80..0xFF. Bytes the code page leaves undefined map to the C1 control of the
// same value, as the Windows tables do.
constexpr UpperHalf kCp1252 = [] {
  UpperHalf t{};
  constexpr char16_t c1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  for (int i = 0; i < 32; ++i) t[i] = c1[i];
  for (int i = 32; i < 128; ++i) t[i] = static_cast<char16_t>(0x80 + i);
  return t;
}();

constexpr UpperHalf kCp1251 = [] {
  UpperHalf t{};
  constexpr char16_t low[64] = {
      0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
      0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
      0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
      0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
      0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
  for (int i = 0; i < 64; ++i) t[i] = low[i];
  for (int i = 64; i < 128; ++i) t[i] = static_cast<char16_t>(0x0410 + (i - 64));
  return t;
}();

unsigned g_codePage = 1252;

const UpperHalf& Table() { return g_codePage == 1251 ? kCp1251 : kCp1252; }

// Every UTF-16 unit's byte in a code page, '?' where it has none: one look-up per
// character, as the system's conversion does, instead of a search of the table.
using ReverseTable = std::array<char, 0x10000>;

ReverseTable Reversed(const UpperHalf& table) {
  ReverseTable reverse;
  reverse.fill('?');
  for (int u = 0; u < 0x80; ++u) reverse[u] = static_cast<char>(u);
  for (int i = 127; i >= 0; --i) reverse[table[i]] = static_cast<char>(0x80 + i);  // the first byte wins
  return reverse;
}

const ReverseTable& Reverse() {
  static const ReverseTable cp1252 = Reversed(kCp1252), cp1251 = Reversed(kCp1251);
  return g_codePage == 1251 ? cp1251 : cp1252;
}

}  // namespace

unsigned AnsiCodePage() { return g_codePage; }

bool SetAnsiCodePage(unsigned codePage) {
  if (codePage != 1252 && codePage != 1251) return false;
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

std::wstring AnsiToWide(std::string_view text) {
  const UpperHalf& table = Table();
  std::wstring out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(static_cast<wchar_t>(b < 0x80 ? b : table[b - 0x80]));
  }
  return out;
}

}  // namespace common
