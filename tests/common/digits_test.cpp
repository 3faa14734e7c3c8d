#include "common/digits.h"

#include <gtest/gtest.h>

namespace {

// The characters on either side of each digit range, and digits of other scripts.
TEST(Digits, OnlyAsciiDigitsAndLettersAToFCount) {
  const struct {
    wchar_t c;
    int hex;  // -1: none
  } cases[] = {
      {L'/', -1},
      {L'0', 0},
      {L'9', 9},
      {L':', -1},
      {L'@', -1},
      {L'A', 10},
      {L'F', 15},
      {L'G', -1},
      {L'`', -1},
      {L'a', 10},
      {L'f', 15},
      {L'g', -1},
      {L'\0', -1},
      {L'\xFF10', -1} /* fullwidth 0 */,
      {L'\x0660', -1} /* Arabic-Indic 0 */,
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::HexValue(c.c), c.hex) << int(c.c);
    EXPECT_EQ(common::IsDigit(c.c), c.hex >= 0 && c.hex <= 9) << int(c.c);
    if (c.c < 0x80) {
      EXPECT_EQ(common::HexValue(static_cast<char>(c.c)), c.hex) << int(c.c);
      EXPECT_EQ(common::IsDigit(static_cast<char>(c.c)), c.hex >= 0 && c.hex <= 9) << int(c.c);
    }
  }
  // Bytes above 0x7F are negative chars: none is a digit.
  for (int b = 0x80; b < 0x100; ++b) EXPECT_EQ(common::HexValue(static_cast<char>(b)), -1) << b;
}

}  // namespace
