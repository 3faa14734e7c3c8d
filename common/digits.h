#pragma once
// ASCII digits as every reader of the programs' texts takes them, for narrow and wide
// characters alike: no other script's digits, no locale.
namespace common {

template <typename Char>
constexpr bool IsDigit(Char c) {
  return c >= '0' && c <= '9';
}

// The value of a hexadecimal digit of either case; -1 for any other character.
template <typename Char>
constexpr int HexValue(Char c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

}  // namespace common
