/*
 * Checks how the form-description language is chosen from command-line switches and a Windows
 * language identifier. Only the exact lowercase switches /ru and /en count, the last of them wins,
 * and any such switch overrides the user language.
 */
#include "editor/window_language.h"

#include <gtest/gtest.h>

#include <vector>

namespace editor {
namespace {

using Args = std::vector<std::wstring>;

// Case, a leading dash, a trailing blank, a missing slash or a longer word all miss the exact
// match. An unknown switch after /ru leaves RU in force.
TEST(GetLangFromCmdLine, TheLastExactSwitchWins) {
  const struct {
    Args args;
    const char* expected;
  } cases[] = {
      {{}, ""},
      {{L"/ru"}, "RU"},
      {{L"/en"}, "EN"},
      {{L"/ru", L"/en"}, "EN"},
      {{L"/en", L"/ru"}, "RU"},
      {{L"/en", L"x.cfg", L"/ru", L"/dpi=120"}, "RU"},
      {{L"/RU"}, ""},
      {{L"/Ru"}, ""},
      {{L"-ru"}, ""},
      {{L"/ru "}, ""},
      {{L"ru"}, ""},
      {{L"/russian"}, ""},
      {{L"/ru", L"/EN"}, "RU"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetLangFromCmdLine(c.args), c.expected) << testing::PrintToString(c.args);
}

// 1049 is Russian (Russia) and 1033 English (United States). Only the full identifier 1049 selects
// RU, not another Russian sublanguage or the bare primary language.
TEST(FormDescriptionName, SwitchesOverrideTheUserLanguage) {
  const struct {
    std::uint16_t language;
    Args args;
    const char* expected;
  } cases[] = {
      {1049, {}, "RU"},
      {1049, {L"/en"}, "EN"},
      {1033, {L"/ru"}, "RU"},
      {1033, {}, ""},          // the built-in English description
      {0x0819, {}, ""},        // Russian as used in Moldova is not Russian (Russia)
      {0x0019, {}, ""},        // the primary language alone is not either
      {1049, {L"-en"}, "RU"},  // no switch
      {1033, {L"/ru", L"/en"}, "EN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormDescriptionName(c.language, c.args), c.expected)
        << c.language << " " << testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace editor
