// The colour file as the editor reads it: the text conversions, the mixer and the
// defaults, through an INI text held in memory.
#include "editor/skin_colors.h"

#include <gtest/gtest.h>

#include <string>

namespace editor {
namespace {

constexpr TColorValue kWhite = RGBValue(255, 255, 255);

TEST(SkinColors, HexTextsBecomeColoursRedFirst) {
  const struct {
    const char* text;
    TColorValue expected;
  } cases[] = {
      {"FF0000", RGBValue(255, 0, 0)},
      {"ff0000", RGBValue(255, 0, 0)},
      {"357EC9", RGBValue(53, 126, 201)},
      {"FF000080", RGBValue(255, 0, 0)},  // after the sixth: ignored
      {"FF", RGBValue(255, 0, 0)},
      {"FFFF", RGBValue(255, 255, 0)},
      {"F", RGBValue(15, 0, 0)},
      {"12345", RGBValue(0x12, 0x34, 0x05)},  // a cut pair: its one digit
      {"", kWhite},
      {"#FF0000", kWhite},
      {" FF000", kWhite},
      {"00G000", kWhite},
      {"000000", RGBValue(0, 0, 0)},
      {"-10000", kWhite},
  };
  for (const auto& c : cases) EXPECT_EQ(HexRGBToColor(c.text), c.expected) << c.text;
}

TEST(SkinColors, ColourToNumberPutsRedFirstAndIgnoresTheTopByte) {
  EXPECT_EQ(ColorToHexRGB(RGBValue(0x12, 0x34, 0x56)), 0x123456);
  EXPECT_EQ(ColorToHexRGB(RGBValue(0x12, 0x34, 0x56) | 0x7F000000), 0x123456);
  for (TColorValue c : {RGBValue(0, 0, 0), RGBValue(1, 2, 3), RGBValue(255, 128, 7)}) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(ColorToHexRGB(c)));
    EXPECT_EQ(HexRGBToColor(text), c) << text;  // the default text reads back as the default
  }
}

TEST(SkinColors, BlendMixesByPercentBelowAHundredAndPerMilleFromThereOn) {
  const TColorValue black = RGBValue(0, 0, 0);
  EXPECT_EQ(BlendColors(RGBValue(128, 128, 128), kWhite, 50), RGBValue(192, 192, 192));
  EXPECT_EQ(BlendColors(black, kWhite, 99), RGBValue(3, 3, 3));
  EXPECT_EQ(BlendColors(black, kWhite, 100), RGBValue(230, 230, 230));
  EXPECT_EQ(BlendColors(RGBValue(10, 20, 30), kWhite, 1000), RGBValue(10, 20, 30));
  EXPECT_EQ(BlendColors(RGBValue(10, 20, 30), RGBValue(1, 2, 3), 0), RGBValue(1, 2, 3));
  // Channels do not leak into each other.
  EXPECT_EQ(BlendColors(RGBValue(255, 0, 0), RGBValue(0, 0, 255), 50), RGBValue(128, 0, 128));
  // The example of a button face of 212,208,200 and a white window; system colour
  // references are resolved first.
  const auto sys = [](int i) { return static_cast<TColorValue>(0xFF000000u | unsigned(i)); };
  EXPECT_EQ(BlendColors(RGBValue(212, 208, 200), kWhite, 60), RGBValue(229, 227, 222));
  EXPECT_EQ(BlendColors(sys(15), sys(5), 60), BlendColors(SystemColorValue(15), SystemColorValue(5), 60));
  EXPECT_EQ(BlendColors(sys(5), kWhite, 50), BlendColors(SystemColorValue(5), kWhite, 50));
}

TEST(SkinColors, EveryKeyHasItsSlotAndFlagsAreApart) {
  TSkinColors colors;
  for (int key = 1; key <= kSkinColorKeyCount; ++key) {
    if (TSkinColors::IsFlagKey(key)) continue;
    colors.SetColor(key, key * 1000);
  }
  for (int key = 1; key <= kSkinColorKeyCount; ++key) {
    if (!TSkinColors::IsFlagKey(key)) {
      EXPECT_EQ(colors.Color(key), key * 1000) << key;
    }
  }
  EXPECT_THROW(colors.Color(48), std::out_of_range);
  EXPECT_THROW(colors.Color(0), std::out_of_range);
  EXPECT_THROW(colors.Color(55), std::out_of_range);
  EXPECT_THROW(colors.Flag(47), std::out_of_range);
  colors.SetFlag(49, true);
  EXPECT_FALSE(colors.Flag(48));
  EXPECT_TRUE(colors.Flag(49));
}

// System colour defaults follow the colour scheme of the moment (the classic one in the
// native build, Wine's under Wine).
TEST(SkinColors, AMissingFileGivesEveryDefaultAndNoFlag) {
  TIniText empty(L"");
  TSkinColors colors;
  colors.SetFlag(48, true);
  ReadSkinColors(empty, colors);
  const struct {
    int key;
    TColorValue expected;
  } defaults[] = {
      {1, RGBValue(0, 128, 0)},
      {2, SystemColorValue(20)},
      {3, SystemColorValue(15)},
      {5, SystemColorValue(16)},
      {6, SystemColorValue(16)},
      {9, RGBValue(0, 0, 255)},
      {13, RGBValue(192, 217, 244)},
      {14, kWhite},
      {15, RGBValue(53, 126, 201)},
      {21, SystemColorValue(21)},
      {22, BlendColors(SystemColorValue(15), SystemColorValue(5), 60)},
      {27, RGBValue(166, 202, 240)},
      {30, RGBValue(255, 251, 222)},
      {31, SystemColorValue(24)},
      {32, RGBValue(255, 200, 127)},
      {42, RGBValue(128, 128, 0)},
      {46, RGBValue(128, 0, 0)},
      {47, RGBValue(0, 128, 0)},
      {51, kWhite},
      {54, RGBValue(0, 0, 0)},
  };
  for (const auto& d : defaults) EXPECT_EQ(colors.Color(d.key), d.expected) << d.key;
  for (int key = 48; key <= 50; ++key) EXPECT_FALSE(colors.Flag(key)) << key;
}

TEST(SkinColors, FileValuesOverrideDefaultsByThePrivateProfileRules) {
  TIniText ini(
      L"[Other]\r\n10=00FF00\r\n"
      L"[velmoracolors]\r\n"
      L"6=\r\n"             // present but empty: white, not the button shadow
      L"10 = ff0000 \r\n"   // blanks around name and value
      L"13=\"102030\"\r\n"  // one pair of quotes removed
      L"14=#FFFFFF\r\n"
      L"15=357ec9ZZ\r\n"
      L"15=000000\r\n"  // the first of two equal keys counts
      L"48=0x10\r\n49=true\r\n50=-1\r\n"
      L"51=ABCDEF\r\n");
  TSkinColors colors;
  ReadSkinColors(ini, colors);
  EXPECT_EQ(colors.Color(6), kWhite);
  EXPECT_EQ(colors.Color(10), RGBValue(255, 0, 0));
  EXPECT_EQ(colors.Color(13), RGBValue(0x10, 0x20, 0x30));
  EXPECT_EQ(colors.Color(14), kWhite);
  EXPECT_EQ(colors.Color(15), RGBValue(53, 126, 201));
  EXPECT_EQ(colors.Color(9), RGBValue(0, 0, 255));  // missing: its default
  EXPECT_TRUE(colors.Flag(48));
  EXPECT_FALSE(colors.Flag(49));
  EXPECT_TRUE(colors.Flag(50));
  EXPECT_EQ(colors.Color(51), RGBValue(0xAB, 0xCD, 0xEF));
}

TEST(SkinColors, FlagTextsAreWholeNumbersNonZeroMeaningTrue) {
  const struct {
    const wchar_t* text;
    bool expected;
  } cases[] = {{L"1", true},  {L"-1", true},    {L"0x10", true}, {L"$1", true},
               {L"0", false}, {L"true", false}, {L"", false},    {L"1.0", false}};
  for (const auto& c : cases) {
    TIniText ini(std::wstring(L"[VelmoraColors]\n48=") + c.text + L"\n");
    TSkinColors colors;
    ReadSkinColors(ini, colors);
    EXPECT_EQ(colors.Flag(48), c.expected) << std::wstring(c.text).size();
  }
}

}  // namespace
}  // namespace editor
