#include "common/text_codec.h"

#include <gtest/gtest.h>

#include "common/text_codec_tables.h"

namespace {

#ifndef _WIN32
// The native side emulates the code page; each test pins the one it needs.
class CodePage : public testing::Test {
 protected:
  void TearDown() override { common::SetAnsiCodePage(1252); }
};
#define Pin(cp) ASSERT_TRUE(common::SetAnsiCodePage(cp))
#else
// Under Wine the code page comes from LC_ALL (ctest runs these once per code page);
// a test for another code page skips.
class CodePage : public testing::Test {};
#define Pin(cp) \
  if (common::AnsiCodePage() != (cp)) GTEST_SKIP() << "system code page is " << common::AnsiCodePage()
#endif

#ifdef _WIN32
// Text without a byte-order mark is decoded by the system in the programs and by the
// tables in the native tests: they must agree on every byte, or the native tests would
// pass on text the programs read otherwise. Both code pages, whatever the system's own;
// each byte alone and all 256 in one text.
TEST(SystemCodePages, DecodeEveryByteAsTheNativeTables) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (const unsigned codePage : {1252u, 1251u}) {
    const common::TCodePageUpperHalf* table = common::CodePageUpperHalf(codePage);
    ASSERT_NE(table, nullptr) << codePage;
    const std::wstring decoded = common::CodePageToWide(all, codePage);
    ASSERT_EQ(decoded.size(), all.size()) << "code page " << codePage;
    for (int b = 0; b < 256; ++b) {
      const auto expected = static_cast<wchar_t>(b < 0x80 ? b : (*table)[b - 0x80]);
      EXPECT_EQ(decoded[b], expected) << "code page " << codePage << ", byte " << b;
      EXPECT_EQ(common::CodePageToWide(all.substr(b, 1), codePage), std::wstring(1, expected))
          << "code page " << codePage << ", byte " << b << " alone";
    }
  }
}
#endif

TEST_F(CodePage, WesternRoundTripsEveryDefinedByte) {
  Pin(1252);
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::wstring wide = common::AnsiToWide(all);
  ASSERT_EQ(wide.size(), all.size());
  EXPECT_EQ(wide[0x80 - 1], L'\x20AC');
  EXPECT_EQ(wide[0xE9 - 1], L'\xE9');
  EXPECT_EQ(common::WideToAnsi(wide), all);
}

TEST_F(CodePage, CyrillicRoundTripsAndMapsLetters) {
  Pin(1251);
  EXPECT_EQ(common::AnsiToWide("\xC2\xFB\xF1\xEE\xF2\xE0"), L"\x0412\x044B\x0441\x043E\x0442\x0430");
  EXPECT_EQ(common::WideToAnsi(L"\x0401\x0451\x2116"), "\xA8\xB8\xB9");
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(common::WideToAnsi(common::AnsiToWide(all)), all);
}

TEST_F(CodePage, CharactersOutsideTheCodePageBecomeOneDefaultCharacter) {
  Pin(1252);
  // Cyrillic and CJK letters have no best fit in 1252; each half of a surrogate pair
  // becomes its own default character, as the system conversion does.
  EXPECT_EQ(common::WideToAnsi(L"a\x0416\x4E2D"
                               L"b"),
            "a??b");
  EXPECT_EQ(common::WideToAnsi(std::wstring{L'x', wchar_t(0xD83D), wchar_t(0xDE00), L'y'}), "x??y");
}

TEST(Utf8, RoundTripsBmpAndSupplementaryCharacters) {
  const std::wstring text{L'A',           wchar_t(0xE9), wchar_t(0x0416), wchar_t(0x20AC), wchar_t(0xD83D),
                          wchar_t(0xDE00)};
  const std::string utf8 = common::WideToUtf8(text);
  EXPECT_EQ(utf8, "A\xC3\xA9\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(common::Utf8ToWide(utf8), text);
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  const struct {
    const char* bytes;
    std::wstring expected;
  } cases[] = {
      {"\xC3", {wchar_t(0xFFFD)}},  // cut short
      {"\xFF"
       "a",
       {wchar_t(0xFFFD), L'a'}},                                              // invalid lead byte
      {"\xC0\xAF", {wchar_t(0xFFFD), wchar_t(0xFFFD)}},                       // overlong
      {"\xED\xA0\x80", {wchar_t(0xFFFD), wchar_t(0xFFFD), wchar_t(0xFFFD)}},  // encoded surrogate
      {"\xE2\x82"
       "a",
       {wchar_t(0xFFFD), wchar_t(0xFFFD), L'a'}},
  };
  for (const auto& c : cases) EXPECT_EQ(common::Utf8ToWide(c.bytes), c.expected) << c.bytes;
  EXPECT_EQ(common::WideToUtf8(std::wstring{wchar_t(0xDC00)}), "\xEF\xBF\xBD");
}

}  // namespace
