/*
 * Checks common::TryStrToInt on wide and narrow text against a table of inputs. The table covers
 * leading blanks, signs and the $, x and 0x hex prefixes, and the 32-bit limits. Hex above
 * 7FFFFFFF wraps to negative values, so $FFFFFFFF gives -1. Empty text, trailing characters,
 * fractions and overflow give nullopt.
 */
#include "common/int_conversion.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case {
  const wchar_t* text;
  // nullopt means the text must be rejected.
  std::optional<std::int32_t> expected;
};

TEST(TryStrToInt, FollowsTheRunTimeConversion) {
  const Case cases[] = {
      {L"0", 0},
      {L"120", 120},
      {L"+120", 120},
      {L"-17", -17},
      {L"   42", 42},
      {L"\t7", 7},
      {L"007", 7},
      {L"$78", 0x78},
      {L"x78", 0x78},
      {L"X78", 0x78},
      {L"0x78", 0x78},
      {L"0X78", 0x78},
      {L"$ff", 255},
      {L"-$10", -16},
      {L"+0x10", 16},
      {L"2147483647", 2147483647},
      {L"-2147483648", INT32_MIN},
      {L"$7FFFFFFF", 2147483647},
      {L"$80000000", INT32_MIN},
      {L"$FFFFFFFF", -1},
      {L"", std::nullopt},
      {L"   ", std::nullopt},
      {L"+", std::nullopt},
      {L"$", std::nullopt},
      {L"0x", std::nullopt},
      {L"12a", std::nullopt},
      {L"12 ", std::nullopt},
      {L"1.5", std::nullopt},
      {L"2147483648", std::nullopt},
      {L"-2147483649", std::nullopt},
      {L"$100000000", std::nullopt},
      {L"99999999999999999999", std::nullopt},
      {L"$g", std::nullopt},
      {L"- 5", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::TryStrToInt(std::wstring_view(c.text)), c.expected) << "text: '" << testing::PrintToString(std::wstring(c.text)) << "'";
  }
}

TEST(TryStrToInt, NarrowTextConvertsTheSame) {
  EXPECT_EQ(common::TryStrToInt(std::string_view("0x1F")), 31);
  // Without a prefix the text is read as decimal, so the letter makes it fail.
  EXPECT_EQ(common::TryStrToInt(std::string_view("1F")), std::nullopt);
}

}  // namespace
