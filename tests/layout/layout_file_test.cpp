/*
 * Tests for saving and loading layout configuration files through TDisplayObjects and its per-view
 * TDisplayObjectsInternal. The tests check a byte-exact save against a golden file, round trips of
 * every flag combination, a fall back to the default views on empty, malformed or hostile text,
 * the rules for reading each member value and the view height, object names beyond ASCII across
 * code pages, and failures when a file cannot be opened or created. Whole views are compared as
 * the strings Describe and DescribeDefaults build. The LayoutFile fixture gives every input its
 * own numbered file in a temporary folder.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>

#include <csignal>
#endif

#include <limits>
#include <string>

#include "common/text_codec.h"
#include "common/text_file.h"
#include "layout/display_objects.h"
#include "tests/layout/layout_test_support.h"
#include "tests/layout/test_files.h"

namespace layout {
namespace {

using testing::Describe;
using testing::DescribeDefaults;

// The largest 32-bit value, used where a coordinate or height must survive a round trip at the top
// of the range or where a magnitude is clamped.
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// Each test gets a temporary folder, plus a counter so that repeated FileHolding calls in one test
// never reuse a file.
class LayoutFile : public ::testing::Test {
 protected:
  // The bytes as a file of their own; ASCII text reads the same in every code page.
  std::wstring FileHolding(std::string_view bytes) {
    // Names run layout0.cfg, layout1.cfg and so on, so each case of a loop reads a file of its
    // own.
    const std::wstring name = folder_.File(L"layout" + std::to_wstring(files_++) + L".cfg");
    testing::WriteBytes(name, bytes);
    return name;
  }

  // Holds every file a test writes; the failed-save test lists its contents to prove nothing stray
  // was left.
  testing::TempFolder folder_;
  // Number of files written so far, which becomes the next file's number.
  int files_ = 0;
};

// Reads the UTF-8 text into a fresh compact view and returns its description, so a whole view can
// be compared as one string.
std::string LoadedCompactView(std::string_view json) {
  TDisplayObjectsInternal view(L"CompactView");
  view.LoadFromJSONText(common::Utf8ToWide(json));
  return Describe(view);
}

// Names in list order, so tests can check the order in which objects were read and appended.
std::vector<std::wstring> NamesOf(const TDisplayObjectsInternal& view) {
  std::vector<std::wstring> names;
  for (const auto& o : view.Items) names.push_back(o->Name);
  return names;
}

// Golden files sit under the directory that the LAYOUT_TEST_DATA macro names when the test is
// built.
std::wstring GoldenFile(std::wstring_view name) {
  return common::Utf8ToWide(LAYOUT_TEST_DATA "/") + std::wstring(name);
}

TEST_F(LayoutFile, SavedDefaultsMatchTheGoldenFileByteForByte) {
  TDisplayObjects config;
  config.FCompactViewProps->LoadDefaults();
  config.FFullViewProps->LoadDefaults();
  config.ShowDelimiter = true;
  const std::wstring saved = folder_.File(L"saved.cfg");
  config.SaveToFile(saved);
  const std::string bytes = testing::ReadBytes(saved);
  // A byte-for-byte match also fixes the encoding, the line ends and the member order.
  EXPECT_TRUE(bytes == testing::ReadBytes(GoldenFile(L"saved_defaults.cfg")))
      << "differs from tests/layout/data/saved_defaults.cfg";

  // Decoded again so the text checks below hold whatever the file's encoding.
  const std::string text = common::WideToUtf8(common::ReadTextFile(saved));
  // The file opens with the UTF-16 little-endian mark FF FE, then '{', CR and LF as two bytes
  // each; the last six bytes are '}', CR and LF.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\xFF\xFE\x7B\0\x0D\0\x0A\0", 8));
  EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\x7D\0\x0D\0\x0A\0", 6));
  // A result of 0 means this is the very start: ShowDelimiter first, then the compact view's
  // Height before its objects, two spaces of indent per level, CRLF line ends, Left and Top as
  // strings and Width and Height as plain numbers.
  EXPECT_EQ(text.find("{\r\n"
                      "  \"ShowDelimiter\":true,\r\n"
                      "  \"CompactView\":{\r\n"
                      "    \"Height\":36,\r\n"
                      "    \"StatusPic\":{\r\n"
                      "      \"Visible\":true,\r\n"
                      "      \"PushBounds\":true,\r\n"
                      "      \"IgnorePushBounds\":false,\r\n"
                      "      \"MultiLine\":false,\r\n"
                      "      \"Left\":\"2\",\r\n"
                      "      \"Top\":\"2\",\r\n"
                      "      \"Width\":16,\r\n"
                      "      \"Height\":16\r\n"
                      "    },\r\n"),
            0u);
  // Shows a right-anchored Left of "-18", percent sizes written as strings and a nested PushArea
  // whose "-0" keeps the from-right flag on a zero Left.
  EXPECT_NE(text.find("    \"PluginsOverlayArea\":{\r\n"
                      "      \"Visible\":true,\r\n"
                      "      \"PushBounds\":false,\r\n"
                      "      \"IgnorePushBounds\":false,\r\n"
                      "      \"MultiLine\":false,\r\n"
                      "      \"Left\":\"-18\",\r\n"
                      "      \"Top\":\"0\",\r\n"
                      "      \"Width\":\"20%\",\r\n"
                      "      \"Height\":\"100%\",\r\n"
                      "      \"PushArea\":{\r\n"
                      "        \"Left\":\"-0\",\r\n"
                      "        \"Top\":\"0\",\r\n"
                      "        \"Width\":60,\r\n"
                      "        \"Height\":20\r\n"
                      "      }\r\n"
                      "    },\r\n"),
            std::string::npos);
  // The last object of the full view closes three levels, then the document ends with CRLF.
  EXPECT_TRUE(text.ends_with("      \"Height\":16\r\n    }\r\n  }\r\n}\r\n"));
}

TEST_F(LayoutFile, ANewConfigurationWritesSixteenBlankObjectsPerViewAndNoPushArea) {
  // A default-constructed configuration has ShowDelimiter false and a Height of 0 in each view.
  std::wstring expected = L"{\r\n  \"ShowDelimiter\":false";
  // Compact view first, then the full view; each lists all ObjectNames in their own order.
  for (const std::wstring_view view : {kCompactViewName, kFullViewName}) {
    expected += L",\r\n  \"" + std::wstring(view) + L"\":{\r\n    \"Height\":0";
    // Every blank object writes all four flags false, Left and Top as the string "0", Width and
    // Height as 0, and no PushArea member.
    for (const std::wstring_view name : ObjectNames) {
      expected +=
          L",\r\n    \"" + std::wstring(name) +
          L"\":{\r\n      \"Visible\":false,\r\n      \"PushBounds\":false,\r\n"
          L"      \"IgnorePushBounds\":false,\r\n      \"MultiLine\":false,\r\n      \"Left\":\"0\",\r\n"
          L"      \"Top\":\"0\",\r\n      \"Width\":0,\r\n      \"Height\":0\r\n    }";
    }
    expected += L"\r\n  }";
  }
  expected += L"\r\n}\r\n";
  const std::wstring saved = folder_.File(L"new.cfg");
  TDisplayObjects().SaveToFile(saved);
  EXPECT_EQ(common::WideToUtf8(common::ReadTextFile(saved)), common::WideToUtf8(expected));
}

// The low six bits of flags fill the six booleans of TObjectCoords in declaration order, bit 0 the
// first; flags 5, for example, sets the first and the third.
TObjectCoords CoordsWithFlags(int flags, std::int32_t left, std::int32_t top, std::int32_t width,
                              std::int32_t height) {
  return {(flags & 1) != 0,
          (flags & 2) != 0,
          (flags & 4) != 0,
          (flags & 8) != 0,
          (flags & 16) != 0,
          (flags & 32) != 0,
          left,
          top,
          width,
          height};
}

// Every combination of the four object flags and the six coordinate flags, one per
// object, 32 objects a configuration; push areas present and absent, objects out of
// kind order, and what is never stored (Bounds, Locked, Index) set to be dropped.
TEST_F(LayoutFile, RoundTripsEveryFlagCombination) {
  // A file name beyond ASCII, so saving and loading must pass such names through to the file
  // system.
  const std::wstring name =
      folder_.File(L"\x041D\x0430\x0441\x0442\x0440\x043E\x0439\x043A\x0438 \x00E9.cfg");
  // Ten flags give 1024 combinations; each configuration takes 32 of them, sixteen objects in each
  // of two views, so the loop runs 32 times.
  for (int first = 0; first < 1024; first += 32) {
    SCOPED_TRACE("combinations from " + std::to_string(first));
    TDisplayObjects config;
    // True for every other configuration, so both values are saved and read back.
    config.ShowDelimiter = first % 64 == 0;
    int bits = first;
    for (TDisplayObjectsInternal* view : {config.FCompactViewProps.get(), config.FFullViewProps.get()}) {
      // A distinct Height per view; the very first view uses kMaxInt and the others use negative
      // values.
      view->Height = bits == 0 ? kMaxInt : -bits;
      // Swaps the first object with the one at the configuration's number modulo 16, so the saved
      // objects are out of kind order.
      view->Exchange(0, bits / 32 % 16);
      for (auto& o : view->Items) {
        o->Visible = bits & 1;
        o->PushBounds = bits & 2;
        o->IgnorePushBounds = bits & 4;
        o->MultiLine = bits & 8;
        // Only the last combination, 1023, uses kMaxInt for Left and Width to cover the top of the
        // range.
        const std::int32_t size = bits == 1023 ? kMaxInt : bits;
        // Bits 4 to 9 choose the coordinate flags, and the small remainders keep Top and Height
        // varied.
        o->Coords = CoordsWithFlags(bits >> 4, size, bits % 7, size, bits % 5);
        // The push area takes the complemented flags; when bits is a multiple of 3 its Width of 5
        // is below its Left of 10, which marks it absent.
        o->PushArea = bits % 3 ? CoordsWithFlags(~bits >> 4, bits % 50, bits % 40, 100 + bits, 100 + bits)
                               : CoordsWithFlags(~bits >> 4, 10, 0, 5, 100);  // absent: Width < Left
        // Bounds and Locked are set only so the comparison shows they are not saved.
        o->Bounds = {1, 2, 3, 4};
        o->Locked = true;
        // Moves to the next combination, so no two objects of a configuration share one.
        ++bits;
      }
    }
    config.SaveToFile(name);
    TDisplayObjects loaded;
    loaded.LoadFromFile(name);

    EXPECT_EQ(loaded.ShowDelimiter, config.ShowDelimiter);
    // The expectation is the saved configuration changed to what a load gives: Index equals list
    // position, Bounds and Locked are cleared and an absent push area reads back as all zero.
    for (TDisplayObjectsInternal* view : {config.FCompactViewProps.get(), config.FFullViewProps.get()}) {
      for (std::int32_t i = 0; i < view->Count(); ++i) {
        TDisplayObject& o = view->GetItem(i);
        o.Index = i;
        o.Bounds = {};
        o.Locked = false;
        if (!IsPushAreaPresent(o.PushArea)) o.PushArea = {};
      }
    }
    EXPECT_EQ(Describe(*loaded.FCompactViewProps), Describe(*config.FCompactViewProps));
    EXPECT_EQ(Describe(*loaded.FFullViewProps), Describe(*config.FFullViewProps));
  }
}

TEST_F(LayoutFile, TextsThatAreNoLayoutGiveTheDefaults) {
  const struct {
    std::string_view content;
    // Only a list, a number or a string at the top level throws; empty, broken or truncated text
    // falls back quietly.
    bool invalidCast;  // the document's value is not an object
  } cases[] = {
      {"", false},  {"{}", false}, {"not json", false}, {"{\"CompactView\":", false},
      {"[]", true}, {"5", true},   {"\"text\"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.content));
    TDisplayObjects config;
    // Set beforehand so the test shows the view is replaced, not left as it was.
    config.FCompactViewProps->Height = 99;
    if (c.invalidCast) {
      EXPECT_THROW(config.LoadFromFile(FileHolding(c.content)), InvalidCastError);
    } else {
      EXPECT_NO_THROW(config.LoadFromFile(FileHolding(c.content)));
    }
    EXPECT_EQ(Describe(*config.FCompactViewProps), DescribeDefaults(L"CompactView"));
    EXPECT_EQ(Describe(*config.FFullViewProps), DescribeDefaults(L"FullView"));
    // A fallback turns ShowDelimiter on, although a fresh configuration starts with it off.
    EXPECT_TRUE(config.ShowDelimiter);
  }
}

// Damaged or hostile files cost the views, never the program.
TEST_F(LayoutFile, HostileFilesFallBackToTheDefaults) {
  // 64 KiB of pseudo-random bytes from a linear congruential generator with a fixed seed, so every
  // run reads the same bytes.
  std::string random(64 * 1024, '\0');
  std::uint32_t seed = 12345;
  // Each byte takes the top eight bits of the 32-bit state, which vary more than the low bits.
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  // Lists nested 200 000 deep, then 100 000 objects opened but never closed, then a string of ten
  // million digits with no closing quote.
  const std::string nested = std::string(200'000, '[') + std::string(200'000, ']');
  const std::string deepView = "{\"CompactView\":" + std::string(100'000, '{') + "}";
  const std::string hugeString =
      "{\"CompactView\":{\"Height\":1,\"Avatar\":{\"Left\":\"" + std::string(10'000'000, '7');
  // A UTF-8 mark followed by byte sequences that are not valid UTF-8, some of them inside a member
  // name.
  const std::string badUtf8 =
      "\xEF\xBB\xBF{\"CompactView\":{\"Height\":1\xC3\x28\xFF\xFE\xED\xA0\x80\"\xF0\x9F\":{}}}";
  const std::string* contents[] = {&random, &nested, &deepView, &hugeString, &badUtf8};
  for (const std::string* content : contents) {
    // Only the first 20 bytes go into the trace, so the huge inputs do not flood the output.
    SCOPED_TRACE(content->substr(0, 20));
    TDisplayObjects config;
    // Only InvalidCastError is allowed to escape; any other exception fails the test.
    try {
      config.LoadFromFile(FileHolding(*content));
    } catch (const InvalidCastError&) {  // "nested" is a list
    }
    EXPECT_EQ(Describe(*config.FCompactViewProps), DescribeDefaults(L"CompactView"));
    EXPECT_EQ(Describe(*config.FFullViewProps), DescribeDefaults(L"FullView"));
  }
}

TEST_F(LayoutFile, EachViewFallsBackOnItsOwn) {
  TDisplayObjects config;
  // The full view here holds an object but no Height and takes its defaults, while the compact
  // view from the same file keeps its Height of 40.
  config.LoadFromFile(FileHolding(R"({"FullView":{"Avatar":{}}, "CompactView":{"Height":40}})"));
  EXPECT_EQ(config.FCompactViewProps->Height, 40);
  EXPECT_EQ(Describe(*config.FFullViewProps), DescribeDefaults(L"FullView"));
}

TEST(LoadFromJSONText, AViewWithOnlyAHeightHoldsSixteenBlankObjectsInKindOrder) {
  TDisplayObjectsInternal expected(L"CompactView");
  expected.Height = 40;
  // A fresh view already holds the sixteen blank objects; only their Index must be set to match a
  // loaded view.
  for (std::int32_t i = 0; i < 16; ++i) expected.GetItem(i).Index = i;
  EXPECT_EQ(LoadedCompactView(R"({"CompactView":{"Height":40}})"), Describe(expected));
}

TEST(LoadFromJSONText, ReadObjectsComeFirstInTextOrderThenTheMissingKinds) {
  TDisplayObjectsInternal view(L"CompactView");
  // Height and Size are not objects; Size is not kept anywhere.
  view.LoadFromJSONText(
      LR"({"CompactView":{"NickName":{"Visible":true}, "Height":36, "Avatar":{"Left":"-3"},
                             "Size":7, "VideoCall":{}}})");
  // The three objects read come first in text order; the thirteen missing kinds follow in
  // ObjectNames order.
  std::vector<std::wstring> expected = {L"NickName", L"Avatar", L"VideoCall"};
  for (const std::wstring_view name : ObjectNames)
    if (name != L"NickName" && name != L"Avatar" && name != L"VideoCall") expected.emplace_back(name);
  EXPECT_EQ(NamesOf(view), expected);
  EXPECT_EQ(view.Height, 36);
  // Kind comes from the name, index from the list position, so PluginsOverlayArea has kind 14 but
  // sits at index 15 as the last kind appended.
  EXPECT_EQ(Describe(view.GetItem(0)), "NickName kind 6 index 0 visible at 0 0 0 0");
  EXPECT_EQ(Describe(view.GetItem(1)), "Avatar kind 0 index 1 at -3 0 0 0");
  EXPECT_EQ(Describe(view.GetItem(2)), "VideoCall kind 15 index 2 at 0 0 0 0");
  EXPECT_EQ(Describe(view.GetItem(15)), "PluginsOverlayArea kind 14 index 15 at 0 0 0 0");
}

// All sixteen names but the one left out, plus the extra members given.
std::string ViewWithKnownObjects(std::wstring_view leftOut, std::string_view extra) {
  // With leftOut empty no name matches, so all sixteen objects are written, each only Visible.
  std::string json = R"({"CompactView":{"Height":20)";
  for (const std::wstring_view name : ObjectNames)
    if (name != leftOut) json += ",\"" + common::WideToUtf8(name) + "\":{\"Visible\":true}";
  return json + std::string(extra) + "}}";
}

TEST(LoadFromJSONText, UnknownNamesAreKeptAsKindZeroAndAFullListIsNotCompleted) {
  TDisplayObjectsInternal view(L"CompactView");
  // Sixteen known objects plus Extra give 17; an unknown name is kept with kind 0 and keeps its
  // Width of 9.
  view.LoadFromJSONText(common::Utf8ToWide(ViewWithKnownObjects(L"", R"(,"Extra":{"Width":9})")));
  ASSERT_EQ(view.Count(), 17);
  EXPECT_EQ(Describe(view.GetItem(16)), "Extra kind 0 index 16 at 0 0 9 0");

  // Fifteen known names plus Extra already make sixteen objects, so the missing Event kind is not
  // added and Extra stays last.
  view.LoadFromJSONText(common::Utf8ToWide(ViewWithKnownObjects(L"Event", R"(,"Extra":{})")));
  ASSERT_EQ(view.Count(), 16);
  EXPECT_EQ(view.FindByName(L"Event"), nullptr);
  EXPECT_EQ(view.GetItem(15).Name, L"Extra");
}

TEST(LoadFromJSONText, RepeatedNamesAllTakeTheFirstMember) {
  TDisplayObjectsInternal view(L"CompactView");
  view.LoadFromJSONText(LR"({"CompactView":{"Height":1,"Avatar":{"Left":"5"},"Avatar":{"Left":"6"}}})");
  // Two Avatar objects plus the fifteen other kinds make 17.
  ASSERT_EQ(view.Count(), 17);  // the fifteen other kinds complete the list
  // Both copies take the values of the first Avatar member, so each has Left 5.
  EXPECT_EQ(Describe(view.GetItem(0)), "Avatar kind 0 index 0 at 5 0 0 0");
  EXPECT_EQ(Describe(view.GetItem(1)), "Avatar kind 0 index 1 at 5 0 0 0");
}

TEST(LoadFromJSONText, AKnownNameHoldingANumberSpoilsOnlyAShortList) {
  // With only two named objects, an Avatar that holds a number sends the whole view back to its
  // defaults.
  EXPECT_EQ(LoadedCompactView(R"({"CompactView":{"Height":1,"NickName":{},"Avatar":5}})"),
            DescribeDefaults(L"CompactView"));

  TDisplayObjectsInternal view(L"CompactView");
  // Fifteen known objects plus Extra make sixteen, so the numeric Avatar is skipped and Height 20
  // is kept.
  view.LoadFromJSONText(common::Utf8ToWide(ViewWithKnownObjects(L"Avatar", R"(,"Extra":{},"Avatar":5)")));
  EXPECT_EQ(view.Height, 20);
  EXPECT_EQ(view.Count(), 16);
  EXPECT_EQ(view.FindByName(L"Avatar"), nullptr);
}

using Expectation = void (*)(TDisplayObject&);
// A null expectation marks a case where the whole view must equal the defaults.
constexpr Expectation kFallsBack = nullptr;

TEST(LoadFromJSONText, ReadingObjectValues) {
  const struct {
    std::string_view members;
    Expectation expect;  // applied to a blank "Avatar"; kFallsBack: the view takes its defaults
  } cases[] = {
      {R"("Left":"-0")", [](TDisplayObject& o) { o.Coords.LeftFromRight = true; }},
      {R"("Left":"0")", [](TDisplayObject&) {}},
      {R"("Left":7)", [](TDisplayObject& o) { o.Coords.Left = 7; }},
      {R"("Left":7.5)", [](TDisplayObject&) {}},
      {R"("Left":-7)", [](TDisplayObject& o) { o.Coords = {.LeftFromRight = true, .Left = 7}; }},
      {R"("Left":"$10")", [](TDisplayObject& o) { o.Coords.Left = 16; }},
      {R"("Left":" +12")", [](TDisplayObject& o) { o.Coords.Left = 12; }},
      {R"("Left":"12abc")", [](TDisplayObject&) {}},
      {R"("Left":2147483648)", [](TDisplayObject&) {}},
      // A magnitude that does not fit is clamped, never left negative.
      {R"("Left":-2147483648)",
       [](TDisplayObject& o) { o.Coords = {.LeftFromRight = true, .Left = kMaxInt}; }},
      {R"("Left":"-2147483648")",
       [](TDisplayObject& o) { o.Coords = {.LeftFromRight = true, .Left = kMaxInt}; }},
      {R"("Left":"$80000000")",
       [](TDisplayObject& o) { o.Coords = {.LeftFromRight = true, .Left = kMaxInt}; }},
      {R"("Height":"-2147483648%")",
       [](TDisplayObject& o) { o.Coords = {.HeightPercent = true, .Height = kMaxInt}; }},
      {R"("Top":true)", [](TDisplayObject&) {}},
      {R"("Top":"-5%")",
       [](TDisplayObject& o) { o.Coords = {.TopPercent = true, .TopFromBottom = true, .Top = 5}; }},
      {R"("Top":"%12")", [](TDisplayObject& o) { o.Coords.TopPercent = true; }},
      {R"("Width":"-20")", [](TDisplayObject& o) { o.Coords.Width = 20; }},
      {R"("Width":"76%","Height":16.0)",
       [](TDisplayObject& o) { o.Coords = {.WidthPercent = true, .Width = 76, .Height = 16}; }},
      {R"("PushArea":5)",
       [](TDisplayObject& o) { o.PushArea = {.Left = 5, .Top = 5, .Width = 5, .Height = 5}; }},
      {R"("PushArea":"-3%")",
       [](TDisplayObject& o) { o.PushArea = {true, true, true, true, true, true, 3, 3, 3, 3}; }},
      {R"("PushArea":false)", [](TDisplayObject&) {}},
      {R"("PushArea":{"Left":"-0","Width":60,"Height":20})",
       [](TDisplayObject& o) { o.PushArea = {.LeftFromRight = true, .Width = 60, .Height = 20}; }},
      {R"("Visible":2,"PushBounds":"TrUe","IgnorePushBounds":"1.5","MultiLine":-0.5)",
       [](TDisplayObject& o) { o.Visible = o.PushBounds = o.IgnorePushBounds = o.MultiLine = true; }},
      {R"("Visible":0,"PushBounds":"FALSE","IgnorePushBounds":"0","MultiLine":false)",
       [](TDisplayObject&) {}},
      {R"("Left":null)", kFallsBack},
      {R"("Top":{})", kFallsBack},
      {R"("Width":[])", kFallsBack},
      {R"("PushArea":null)", kFallsBack},
      {R"("PushArea":[5])", kFallsBack},
      {R"("PushArea":{"Top":null})", kFallsBack},
      {R"("Visible":null)", kFallsBack},
      {R"("MultiLine":"yes")", kFallsBack},
      {R"("PushBounds":{})", kFallsBack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.members));
    // Height 1 plus one Avatar that holds only the members under test, so any change shows up on
    // that object.
    const std::string json = R"({"CompactView":{"Height":1,"Avatar":{)" + std::string(c.members) + "}}}";
    TDisplayObjectsInternal view(L"CompactView");
    view.LoadFromJSONText(common::Utf8ToWide(json));
    if (!c.expect) {
      EXPECT_EQ(Describe(view), DescribeDefaults(L"CompactView"));
      continue;
    }
    // A blank object named Avatar, changed only by the fields the case expects reading to set.
    TDisplayObject expected;
    expected.Name = L"Avatar";
    c.expect(expected);
    // A Height of 1 shows that the view was read and did not take its defaults.
    EXPECT_EQ(view.Height, 1);
    EXPECT_EQ(Describe(view.GetItem(0)), Describe(expected));
  }
}

TEST(LoadFromJSONText, ReadingTheViewHeight) {
  const std::optional<std::int32_t> fallsBack;
  const struct {
    std::string_view value;
    std::optional<std::int32_t> height;
  } cases[] = {
      {"36", 36},
      {"36.5", 36},
      {"37.5", 38},
      {"-0.5", 0},
      {"-1.5", -2},
      {"36.6", 37},
      {"true", -1},
      {"false", 0},
      {R"("40")", 40},
      {R"("$10")", 16},
      {R"("TRUE")", 1},
      {R"("False")", 0},
      {"2147483647.4", kMaxInt},
      {"3e9", fallsBack},
      {"null", fallsBack},
      {R"("abc")", fallsBack},
      {R"("36.5")", fallsBack},
      {"[]", fallsBack},
      {"{}", fallsBack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value));
    TDisplayObjectsInternal view(L"FullView");
    view.LoadFromJSONText(common::Utf8ToWide(R"({"FullView":{"Height":)" + std::string(c.value) + "}}"));
    if (c.height) {
      EXPECT_EQ(view.Height, *c.height);
      // A read Height leaves the sixteen blank objects, all of them not visible.
      EXPECT_EQ(view.Count(), 16);
      EXPECT_FALSE(view.GetItem(0).Visible);
    } else {
      EXPECT_EQ(Describe(view), DescribeDefaults(L"FullView"));
    }
  }
}

// UTF-16 bytes with their mark, as another tool writes a layout.
std::string Utf16File(std::wstring_view text) {
  // Writes the mark FF FE, then each 16-bit unit low byte first; a character above 16 bits must be
  // given as its surrogate pair.
  std::string bytes = "\xFF\xFE";
  for (const wchar_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF)};
  return bytes;
}

// Object names of letters beyond ASCII, written as they are by another tool, come
// through an open and a save with every object and each name as it was written.
TEST(CodePageLayoutFile, ObjectsNamedBeyondAsciiAreKeptThroughOpenAndSave) {
  const testing::TempFolder folder;
  // The body runs once for each code page the helper provides, reusing one file.
  testing::ForEachAnsiCodePage([&folder](unsigned codePage) {
    SCOPED_TRACE("code page " + std::to_string(codePage));
    const std::vector<std::wstring> names = {
        L"My\x00A9Icon",                          // a letter of both code pages, not UTF-8 as its byte
        L"caf\x00E9",                             // one code page has it
        L"\x0418\x043A\x043E\x043D\x043A\x0430",  // the other one has these
        L"\x4E2D\x6587 \xD83D\xDE00",             // neither
    };
    std::wstring text = L"{\r\n\"CompactView\":{\"Height\":30";
    for (const std::wstring& name : names) text += L",\r\n\"" + name + L"\":{\"Visible\":true,\"Width\":7}";
    text += L"}}\r\n";
    const std::wstring file = folder.File(L"layout.cfg");
    testing::WriteBytes(file, Utf16File(text));
    TDisplayObjects objects;
    objects.LoadFromFile(file);
    // Saves over the file it was read from, then reads the result again.
    objects.SaveToFile(file);
    TDisplayObjects saved;
    saved.LoadFromFile(file);
    for (const TDisplayObjects* read : {&objects, &saved}) {
      const TDisplayObjectsInternal& view = *read->FCompactViewProps;
      // Four named objects are fewer than sixteen, so all sixteen known kinds are appended after
      // them.
      ASSERT_EQ(view.Count(), 4 + 16);  // and every known kind added
      for (std::size_t i = 0; i < names.size(); ++i) {
        const TDisplayObject& object = view.GetItem(static_cast<std::int32_t>(i));
        EXPECT_EQ(object.Name, names[i]) << i;
        EXPECT_TRUE(object.Visible);
        EXPECT_EQ(object.Coords.Width, 7);
      }
    }
  });
}

TEST_F(LayoutFile, ShowDelimiterIsTrueUnlessTheFileSaysOtherwise) {
  const struct {
    std::string_view document;
    bool showDelimiter;
    const wchar_t* error;  // the variant conversion error's source type
  } cases[] = {
      {R"({"ShowDelimiter":false})", false, nullptr},
      {R"({"ShowDelimiter":0})", false, nullptr},
      {R"({"ShowDelimiter":"FALSE"})", false, nullptr},
      {R"({"ShowDelimiter":"tRuE"})", true, nullptr},
      {R"({})", true, nullptr},
      {R"({"ShowDelimiter":false,"ShowDelimiter":null})", false, nullptr},
      {R"({"ShowDelimiter":null})", true, L"Null"},
      {R"({"ShowDelimiter":"no"})", true, L"String"},
      {R"({"ShowDelimiter":[]})", true, L"List"},
      {R"({"ShowDelimiter":{}})", true, L"Object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.document));
    TDisplayObjects config;
    try {
      config.LoadFromFile(FileHolding(c.document));
      EXPECT_EQ(c.error, nullptr) << "no error";
    } catch (const VariantConversionError& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_EQ(e.Message(),
                L"Could not convert variant of type (" + std::wstring(c.error) + L") into type (Boolean)");
    }
    // After a conversion error ShowDelimiter is true, as when the member is missing.
    EXPECT_EQ(config.ShowDelimiter, c.showDelimiter);
    EXPECT_EQ(Describe(*config.FFullViewProps), DescribeDefaults(L"FullView"));  // both views were read first
  }
}

TEST_F(LayoutFile, AFileThatCannotBeOpenedChangesNothing) {
  TDisplayObjects config;
  config.FCompactViewProps->Height = 7;
  const std::wstring missing = folder_.File(L"missing.cfg");
  try {
    // The error message must quote the file name.
    config.LoadFromFile(missing);
    ADD_FAILURE() << "no error";
  } catch (const common::FileOpenError& e) {
    EXPECT_NE(e.Message().find(L"\"" + missing + L"\""), std::wstring::npos) << e.what();
  }
  // A file that cannot be opened leaves Height 7 and ShowDelimiter false; nothing is reset to
  // defaults.
  EXPECT_EQ(config.FCompactViewProps->Height, 7);
  EXPECT_FALSE(config.ShowDelimiter);
  // Loading a single view from the missing file throws as well.
  EXPECT_THROW(config.FFullViewProps->LoadFromFile(missing), common::FileOpenError);
}

TEST_F(LayoutFile, AFileThatCannotBeCreatedFailsNamingIt) {
  // The parent folder does not exist, so the file cannot be created.
  const std::wstring name = folder_.File(L"no such folder/x.cfg");
  try {
    TDisplayObjects().SaveToFile(name);
    ADD_FAILURE() << "no error";
  } catch (const common::FileCreateError& e) {
    // The message starts with the full file name in quotes.
    const std::wstring prefix = L"Cannot create file \"" + common::FullFileName(name) + L"\". ";
    EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix) << e.what();
  }
}

// A save that fails midway must leave the previous file whole, and no stray file.
TEST_F(LayoutFile, AFailedSaveKeepsThePreviousFile) {
  const std::wstring name = folder_.File(L"kept.cfg");
  TDisplayObjects previous;
  previous.ShowDelimiter = true;
  previous.SaveToFile(name);
  const std::string before = testing::ReadBytes(name);
  TDisplayObjects next;
  // The next configuration differs from the saved one, so a partial write would change the file's
  // bytes.
  next.FCompactViewProps->LoadDefaults();
  next.FFullViewProps->LoadDefaults();

#ifdef _WIN32
  // Another program holds the file open without letting it be replaced.
  const HANDLE holder = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_THROW(next.SaveToFile(name), common::FileCreateError);
  CloseHandle(holder);
#else
  // The disk fills up after the first kilobyte.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(next.SaveToFile(name), common::FileCreateError);
  // The limit and the handler are restored before the checks below, which read and write files
  // again.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
#endif

  EXPECT_TRUE(testing::ReadBytes(name) == before) << "the previous file was changed";
  // Only the original file is left, with no temporary file beside it.
  EXPECT_EQ(folder_.FileNames(), std::vector<std::string>{"kept.cfg"});
  next.SaveToFile(name);  // and once nothing is in the way, the save goes through
  TDisplayObjects reread;
  reread.LoadFromFile(name);
  // The default-constructed next has ShowDelimiter false, which proves the second save replaced
  // the file.
  EXPECT_FALSE(reread.ShowDelimiter);
  EXPECT_EQ(Describe(*reread.FFullViewProps), DescribeDefaults(L"FullView"));
}

}  // namespace
}  // namespace layout
