/*
 * Checks that loading the built-in defaults into either view gives exactly the table in
 * default_layout_table.h. It builds an expected view from the table and compares the Describe text
 * of both. It also checks that each load and the JSON fallback get an untouched copy, and that the
 * embedded resource is UTF-16 with a mark and omits false and zero members. Finally, it checks
 * that copying one default view into the other follows position, and that a missing resource
 * throws and leaves the view as constructed.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/module_resource.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "layout/display_objects.h"
#include "tests/layout/default_layout_table.h"
#include "tests/layout/layout_test_support.h"

namespace layout {
namespace {

using testing::DefaultViewTable;
using testing::Describe;

// An offset or size as the table writes it: "-" for the far edge, "%" for per cent.
void ReadTableMeasure(std::wstring text, std::int32_t& value, bool& percent, bool* fromEdge) {
  // The percent sign is stripped first so the minus test sees the digits. The minus is kept only
  // as the far-edge flag, so "-0" yields 0 with the flag set, which stoi alone would lose; "-18"
  // gives 18 with the flag set.
  percent = text.ends_with(L'%');
  if (percent) text.pop_back();
  const bool negative = text.starts_with(L'-');
  if (fromEdge) *fromEdge = negative;
  value = std::stoi(negative ? text.substr(1) : text);
}

TObjectCoords TableCoords(const wchar_t* left, const wchar_t* top, const wchar_t* width,
                          const wchar_t* height) {
  TObjectCoords c;
  ReadTableMeasure(left, c.Left, c.LeftPercent, &c.LeftFromRight);
  ReadTableMeasure(top, c.Top, c.TopPercent, &c.TopFromBottom);
  // Width and height have no far-edge form, so no flag is asked for.
  ReadTableMeasure(width, c.Width, c.WidthPercent, nullptr);
  ReadTableMeasure(height, c.Height, c.HeightPercent, nullptr);
  return c;
}

std::string ExpectedView(const DefaultViewTable& table) {
  TDisplayObjectsInternal view(table.Name);
  view.Height = table.Height;
  // Each blank object is overwritten in table order with its position as Index and its Kind looked
  // up from its name, so the comparison covers order, numbering and kind as well as flags and
  // measures.
  for (std::size_t i = 0; i < table.Rows.size(); ++i) {
    const auto& row = table.Rows[i];
    TDisplayObject& o = *view.Items[i];
    o.Name = row.Name;
    o.Kind = KindOfName(o.Name);
    o.Index = static_cast<std::int32_t>(i);
    o.Visible = row.Visible;
    o.PushBounds = row.PushBounds;
    o.IgnorePushBounds = row.IgnorePushBounds;
    o.Coords = TableCoords(row.Left, row.Top, row.Width, row.Height);
    // The table fills all four push-area entries or none, so the first alone decides. Without it
    // the blank view's PushArea stays.
    if (row.PushArea[0])
      o.PushArea = TableCoords(row.PushArea[0], row.PushArea[1], row.PushArea[2], row.PushArea[3]);
  }
  return Describe(view);
}

TEST(DefaultLayout, BothViewsHoldTheBuiltInTables) {
  for (const DefaultViewTable* table : {&testing::kDefaultCompactView, &testing::kDefaultFullView}) {
    TDisplayObjectsInternal view(table->Name);
    view.LoadDefaults();
    EXPECT_EQ(Describe(view), ExpectedView(*table));
  }
}

// The built-in views are read once and handed out as copies: what one view does to its
// objects reaches neither the next view loaded nor a layout that falls back to them.
TEST(DefaultLayout, EveryLoadGetsItsOwnCopy) {
  for (const DefaultViewTable* table : {&testing::kDefaultCompactView, &testing::kDefaultFullView}) {
    TDisplayObjectsInternal edited(table->Name);
    edited.LoadDefaults();
    // Each edit touches something the Describe text covers, so any of it reaching a later load
    // would show in the comparison.
    edited.Height = 7;
    edited.GetItem(0).Coords.Left = 99;
    edited.GetItem(0).Locked = true;
    edited.Exchange(0, 1);
    edited.Items.pop_back();

    TDisplayObjectsInternal next(table->Name);
    next.LoadDefaults();
    EXPECT_EQ(Describe(next), ExpectedView(*table));
    TDisplayObjects fallback;
    // Text that is not a layout makes the configuration fall back to the built-in views, which
    // must also be free of the edits above.
    fallback.LoadFromJSONText(L"not a layout");
    EXPECT_EQ(Describe(table->Name == std::wstring_view(L"FullView") ? *fallback.FFullViewProps
                                                                     : *fallback.FCompactViewProps),
              ExpectedView(*table));
  }
  // A view the built-in text does not hold is left new and empty, every time.
  for (int time = 0; time < 2; ++time) {
    TDisplayObjectsInternal other(L"OtherView");
    other.LoadDefaults();
    EXPECT_EQ(other.Height, 0);
    EXPECT_EQ(other.Count(), 16);
    // Emptying the view before the second round shows nothing from the first round carries over to
    // a new view of the same name.
    other.Items.clear();
  }
}

TEST(DefaultLayout, TheResourceIsUtf16WithMarkAndLeavesOutFalseAndZeroMembers) {
  const auto bytes = common::FindModuleResource(L"DEFAULTS", L"#101");
  ASSERT_TRUE(bytes);
  ASSERT_GT(bytes->size(), 2u);
  EXPECT_EQ((*bytes)[0], 0xFF);
  EXPECT_EQ((*bytes)[1], 0xFE);
  std::wstring raw;
  // Rebuilds the text from the little-endian byte pairs after the mark; a lone trailing byte is
  // dropped by the loop bound.
  for (std::size_t i = 2; i + 1 < bytes->size(); i += 2)
    raw.push_back(static_cast<wchar_t>((*bytes)[i] | (*bytes)[i + 1] << 8));
  EXPECT_EQ(common::DecodeText(*bytes), raw) << "only CR LF line breaks, one after the last line";
  const std::string text = common::WideToUtf8(raw);
  // No "false", no colon followed by 0 and no quoted "0" means false flags and zero numbers are
  // left out rather than written.
  EXPECT_EQ(text.find("false"), std::string::npos);
  EXPECT_EQ(text.find(":0"), std::string::npos);
  EXPECT_EQ(text.find("\"0\""), std::string::npos);
  EXPECT_EQ(text.find("MultiLine"), std::string::npos);
  EXPECT_NE(text.find("\"ShowDelimiter\":true"), std::string::npos);
}

TEST(DefaultLayout, NeverSetsTheDelimiterFlag) {
  TDisplayObjects config;
  config.FCompactViewProps->LoadDefaults();
  config.FFullViewProps->LoadDefaults();
  // The resource text holds ShowDelimiter true, yet loading both views' defaults leaves the
  // configuration's flag false.
  EXPECT_FALSE(config.ShowDelimiter);
}

// The two default views list their objects in different orders: the copy goes by
// position and leaves the lock flags where they stood.
TEST(DefaultLayout, CopyingOneViewIntoTheOtherTakesItsOrder) {
  TDisplayObjectsInternal full(L"FullView"), compact(L"CompactView");
  full.LoadDefaults();
  compact.LoadDefaults();
  compact.GetItem(2).Locked = true;  // on "Avatar", third in the compact view
  TDisplayObjects::CopyViewProps(full, compact);
  // Height and names come from the full view, while the lock set on position 2 stays there
  // although Status now occupies it.
  EXPECT_EQ(compact.Height, 52);
  EXPECT_EQ(compact.GetItem(2).Name, L"Status");
  for (std::int32_t i = 0; i < 16; ++i)
    EXPECT_EQ(Describe(compact.GetItem(i)), Describe(full.GetItem(i)) + (i == 2 ? " locked" : ""));
}

TEST(LoadFromResource, ReadsTheNamedResourceAndFailsForAMissingOne) {
  TDisplayObjectsInternal view(L"FullView");
  view.LoadFromResource(L"#101");
  EXPECT_EQ(Describe(view), ExpectedView(testing::kDefaultFullView));

  TDisplayObjectsInternal untouched(L"FullView");
  try {
    untouched.LoadFromResource(L"#102");
    ADD_FAILURE() << "no error";
  } catch (const ResourceNotFoundError& e) {
    EXPECT_EQ(e.Message(), L"Resource #102 not found");
  }
  // The failed load must leave the view equal to a freshly constructed one.
  EXPECT_EQ(Describe(untouched), Describe(TDisplayObjectsInternal(L"FullView")));
}

}  // namespace
}  // namespace layout
