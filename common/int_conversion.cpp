/*
 * Parses whole strings of narrow or wide characters into signed 32-bit integers, with one template
 * serving both overloads. Convert skips blanks, takes a sign and a hexadecimal marker, then adds
 * digits one at a time and checks the bound after each.
 */
#include "int_conversion.h"

#include "common/digits.h"

namespace common {
namespace {

template <typename Char>
int DigitValue(Char c, int base) {
  const int v = HexValue(c);
  return v < base ? v : -1;
}

template <typename Char>
std::optional<std::int32_t> Convert(std::basic_string_view<Char> s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Fails when only blanks, a sign or a hexadecimal marker are left, as in "-" or "0x".
  if (i == s.size()) return std::nullopt;
  // Decimal may reach 2^31 for the negative bound; hexadecimal may fill 32 bits.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  std::uint64_t value = 0;
  for (; i < s.size(); ++i) {
    const int d = DigitValue(s[i], base);
    if (d < 0) return std::nullopt;
    value = value * base + static_cast<unsigned>(d);
    // Checking after every digit keeps value no larger than limit*16+15 before the next test,
    // below 2^36, so the 64-bit sum never wraps.
    if (value > limit) return std::nullopt;
  }
  auto bits = static_cast<std::uint32_t>(value);
  // Negation is done in unsigned arithmetic: "-2147483648" gives 0x80000000, which stays
  // 0x80000000 and converts to INT32_MIN, and "-$1" gives 0xFFFFFFFF, which is -1.
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::wstring_view text) { return Convert(text); }
std::optional<std::int32_t> TryStrToInt(std::string_view text) { return Convert(text); }

}  // namespace common
