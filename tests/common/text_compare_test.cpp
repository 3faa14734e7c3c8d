#include "common/text_compare.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text_codec.h"

namespace {

// Pairs of names that some of the system's comparisons take as the same and others do
// not: each kind of comparison keeps its own set of letters.
TEST(TextCompare, EachKindMatchesItsOwnLetters) {
  const struct {
    std::wstring a, b;
    bool ascii, upperCased, userLocale;
  } cases[] = {
      {L"Caption", L"cAPTION", true, true, true},
      {L".cfg", L".CFG", true, true, true},
      {L"", L"", true, true, true},
      {L"end", L"ends", false, false, false},
      {L"", L"a", false, false, false},
      {L"[", L"{", false, false, false},          // no folding by bit 5 outside the letters
      {L"\x00E9", L"\x00C9", false, true, true},  // é, É
      {L"\x0444\x0430\x0439\x043B", L"\x0424\x0410\x0419\x041B", false, true, true},  // Cyrillic
      {L"\x0131", L"I", false, false, false},       // dotless ı: the loader leaves it
      {L"\x00B5", L"\x039C", false, false, false},  // micro sign and capital mu
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(common::WideToUtf8(c.a) + " / " + common::WideToUtf8(c.b));
    EXPECT_EQ(common::EqualIgnoringAsciiCase(c.a, c.b), c.ascii);
    EXPECT_EQ(common::EqualIgnoringAsciiCase(common::WideToUtf8(c.a), common::WideToUtf8(c.b)), c.ascii);
    EXPECT_EQ(common::EqualUpperCased(c.a, c.b), c.upperCased);
#ifdef _WIN32
    EXPECT_EQ(common::EqualInUserLocale(c.a, c.b), c.userLocale);
#endif
  }
}

}  // namespace
