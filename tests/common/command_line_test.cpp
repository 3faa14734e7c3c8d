#include "common/command_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace {

using Args = std::vector<std::wstring>;

TEST(SplitCommandLine, FollowsTheSystemsQuoteAndBackslashRules) {
  const struct {
    const wchar_t* line;
    Args expected;
  } cases[] = {
      {L"", {}},
      {L"prog.exe", {}},
      {L"prog.exe   ", {}},
      {L"prog.exe /build", {L"/build"}},
      {L"prog.exe\t/used  /dpi=120 ", {L"/used", L"/dpi=120"}},
      {L"\"C:\\Program Files\\b.exe\" /used", {L"/used"}},
      {L"\"C:\\a b\\b.exe\"/used", {L"/used"}},  // the quoted path ends at its quote
      {L"C:\\a\\b.exe\"x y\" z", {L"y z"}},      // an unquoted path ends at white space
      {L"p \"abc\" d e", {L"abc", L"d", L"e"}},
      {L"p a\\\\b d\"e f\"g h", {L"a\\\\b", L"de fg", L"h"}},
      {L"p a\\\\\\\"b c d", {L"a\\\"b", L"c", L"d"}},
      {L"p a\\\\\\\\\"b c\" d e", {L"a\\\\b c", L"d", L"e"}},
      {L"p a\"b\"\" c d", {L"ab\"", L"c", L"d"}},
      {L"p \"\"", {L""}},
      {L"p \"\" x", {L"", L"x"}},
      {L"p \"\"\"\"", {L"\""}},
      {L"p \"\"\"\"\"\" x", {L"\"\"", L"x"}},
      {L"p /us\"\"ed", {L"/used"}},
      {L"p \"/used\"", {L"/used"}},
      {L"p \"unclosed arg", {L"unclosed arg"}},
      {L"p trailing\\", {L"trailing\\"}},
      {L"p a\nb", {L"a\nb"}},  // only blanks and tabs separate arguments
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::SplitCommandLine(c.line), c.expected) << testing::PrintToString(std::wstring(c.line));
}

#ifdef _WIN32
// The system's own splitting is the reference: lines of blanks, tabs, quotes, backslashes
// and letters in every mixture a few thousand draws reach.
TEST(SplitCommandLine, AgreesWithTheSystemOnMixedLines) {
  std::mt19937 random(17);
  const wchar_t pieces[] = L" \t\"\\ab";
  for (int n = 0; n < 5000; ++n) {
    std::wstring line = random() % 2 ? L"\"C:\\a b\\p.exe\"" : L"p.exe";
    const int length = static_cast<int>(random() % 14);
    for (int i = 0; i < length; ++i)
      line.push_back(pieces[random() % (sizeof(pieces) / sizeof(wchar_t) - 1)]);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    const Args expected(argv + 1, argv + count);
    LocalFree(argv);
    ASSERT_EQ(common::SplitCommandLine(line), expected) << testing::PrintToString(line);
  }
}
#endif

}  // namespace
