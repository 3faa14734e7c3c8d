#include "common/screen_ppi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Args = std::vector<std::wstring>;

TEST(PixelsPerInchFromArgs, TakesTheFirstQualifyingArgument) {
  const struct {
    Args args;
    std::int32_t expected;
  } cases[] = {
      {{}, 96},
      {{L"/dpi=120"}, 120},
      {{L"/dpi=48"}, 48},
      {{L"/dpi=960"}, 960},
      {{L"/dpi=47"}, 96},
      {{L"/dpi=961"}, 96},
      {{L"/dpi="}, 96},
      {{L"/dpi=120x"}, 96},
      {{L"/dpi=120.0"}, 96},
      {{L"/DPI=120"}, 96},
      {{L" /dpi=120"}, 96},
      {{L"/dpi=$78"}, 120},
      {{L"/dpi=0x78"}, 120},
      {{L"/dpi=+120"}, 120},
      {{L"/dpi= 144"}, 144},
      {{L"/dpi=-120"}, 96},
      {{L"/dpi=$FFFFFF90"}, 96},  // -112 once read as 32 bits
      {{L"/dpi=20", L"/dpi=144"}, 144},
      {{L"/dpi=144", L"/dpi=120"}, 144},
      {{L"file.cfg", L"/ru", L"/dpi=192"}, 192},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::PixelsPerInchFromArgs(96, c.args), c.expected) << testing::PrintToString(c.args);
  }
}

TEST(PixelsPerInchFromArgs, KeepsTheDisplayValueWithoutOverride) {
  const Args args{L"/dpi=abc"};
  EXPECT_EQ(common::PixelsPerInchFromArgs(144, args), 144);
}

TEST(ScreenPixelsPerInch, IsTheDisplayValueUnlessTheCommandLineOverridesIt) {
  // The test runners pass only --gtest options, so the display's value stands unless
  // the run was started with a /dpi= argument of its own.
  const std::int32_t value = common::GetScreenPixelsPerInch();
  EXPECT_GE(value, 1);
  common::InitScreenPixelsPerInch();
  EXPECT_EQ(common::ScreenPixelsPerInch(), value);
}

}  // namespace
