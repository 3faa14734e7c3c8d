// The preview's drawing arithmetic: aspect fit, gradient lines, the cells of icon pairs
// and cell areas, the start of a wrapped text and the delimiter line.
#include "editor/preview_geometry.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

using layout::TRect;

TEST(FitRect, FitsAndCentresByTruncatingArithmetic) {
  const struct {
    TRect rect;
    int w, h;
    TRect expected;
  } cases[] = {
      {{0, 0, 30, 30}, 100, 50, {0, 7, 30, 22}},
      {{0, 0, 30, 30}, 50, 100, {7, 0, 22, 30}},
      {{0, 0, 31, 30}, 100, 50, {0, 7, 31, 22}},
      {{0, 0, 16, 16}, 16, 16, {0, 0, 16, 16}},
      {{5, 6, 25, 16}, 0, 10, {5, 6, 25, 16}},
      {{5, 6, 25, 16}, 10, -1, {5, 6, 25, 16}},
      // 10 / (10/3 as a double) lies just below 3 in extended precision.
      {{0, 0, 10, 3}, 10, 3, {0, 0, 10, 2}},
      // A box wider than the rectangle allows: limited by the height instead.
      {{0, 0, 40, 10}, 2, 1, {10, 0, 30, 10}},
      {{0, 0, 10, 40}, 1, 2, {0, 10, 10, 30}},
      // An inverted rectangle is measured by its absolute size from its Left and Top.
      {{20, 20, 0, 0}, 1, 1, {20, 20, 40, 40}},
  };
  for (const auto& c : cases) {
    const TRect r = FitRect(c.rect, c.w, c.h);
    EXPECT_EQ(r, c.expected) << c.rect.Left << "," << c.rect.Top << "," << c.rect.Right << ","
                             << c.rect.Bottom << " box " << c.w << "x" << c.h << " gave " << r.Left << ","
                             << r.Top << "," << r.Right << "," << r.Bottom;
  }
}

TEST(GradientLines, TwoStopsRunFromTheFirstToTheLastRow) {
  const TColorValue stops[] = {RGBValue(192, 217, 244), RGBValue(255, 255, 255)};
  const auto lines = GradientLines(36, stops);
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines.front(), (TGradientLine{0, stops[0]}));
  EXPECT_EQ(lines.back(), (TGradientLine{35, stops[1]}));
  // Row k at t = k / 35, each channel cut toward zero.
  EXPECT_EQ(lines[17],
            (TGradientLine{17, RGBValue(192 + 63 * 17 / 35, 217 + 38 * 17 / 35, 244 + 11 * 17 / 35)}));
  EXPECT_EQ(GradientLines(1, stops), (std::vector<TGradientLine>{{0, stops[0]}}));
  EXPECT_TRUE(GradientLines(0, stops).empty());
  EXPECT_TRUE(GradientLines(-3, stops).empty());
  EXPECT_TRUE(GradientLines(10, std::span(stops, 1)).empty());
}

TEST(GradientLines, ThreeStopsShareTheLineBetweenSegments) {
  const TColorValue stops[] = {RGBValue(0, 0, 0), RGBValue(200, 100, 40), RGBValue(0, 0, 0)};
  const auto lines = GradientLines(7, stops);  // Seg 4: 3.5 rounded to even
  std::vector<std::int32_t> positions;
  for (const auto& l : lines) positions.push_back(l.Position);
  EXPECT_EQ(positions, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 4, 5, 6}));
  EXPECT_EQ(lines[4].Color, stops[1]);
  EXPECT_EQ(lines[5].Color, stops[1]);
  EXPECT_EQ(lines[7].Color, stops[2]);
  // 5 lines over 2 segments: Seg 2 (2.5 to even).
  EXPECT_EQ(GradientLines(5, stops).size(), 3u + 3u);
}

TEST(IconPairCells, PlacesTheSecondBesideOrBelowTheFirst) {
  const TRect tall{10, 20, 30, 60};  // 20 x 40
  EXPECT_EQ(IconPairCells(tall, false, false, true), (std::vector<TCell>{{10, 20, 0}, {10, 36, 1}}));
  EXPECT_EQ(IconPairCells(tall, false, false, false), (std::vector<TCell>{{10, 20, 0}}));
  const TRect wide{0, 0, 40, 16};
  EXPECT_EQ(IconPairCells(wide, true, true, false), (std::vector<TCell>{{24, 0, 0}, {8, 0, 1}}));
  EXPECT_EQ(IconPairCells(wide, false, false, false), (std::vector<TCell>{{0, 0, 0}, {16, 0, 1}}));
  // From the right and bottom, wrapping upward.
  EXPECT_EQ(IconPairCells({0, 0, 20, 40}, true, true, true), (std::vector<TCell>{{4, 24, 0}, {4, 8, 1}}));
  EXPECT_TRUE(IconPairCells({0, 0, 15, 40}, false, false, true).empty());
  EXPECT_TRUE(IconPairCells({0, 0, 40, 15}, false, false, true).empty());
}

TEST(CellAreaCells, CountsAndPlacesTheCells) {
  const struct {
    std::uint8_t kind;
    TRect r;
    bool multiLine;
    std::size_t count;
  } cases[] = {
      {13, {0, 0, 200, 18}, false, 10}, {13, {0, 0, 30, 18}, false, 1},   {13, {0, 0, 200, 17}, false, 0},
      {13, {0, 0, 200, 40}, true, 10},  {13, {0, 0, 36, 90}, true, 10},   {13, {0, 0, 17, 90}, true, 0},
      {14, {0, 0, 36, 24}, true, 6},    {14, {0, 0, 200, 12}, false, 16}, {14, {0, 0, 11, 12}, false, 0},
      {5, {0, 0, 200, 200}, true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellAreaCells(c.kind, c.r, false, false, c.multiLine).size(), c.count)
        << int(c.kind) << " " << c.r.Right << "x" << c.r.Bottom << " " << c.multiLine;
  }
  // 200 x 40, multi-line: all ten in the first row, each image 1 in from its cell.
  const auto sub = CellAreaCells(13, {5, 7, 205, 47}, false, false, true);
  EXPECT_EQ(sub.front(), (TCell{6, 8, 14}));
  EXPECT_EQ(sub.back(), (TCell{5 + 9 * 18 + 1, 8, 14}));
  // Plugins alternate their two images by column; from the right and bottom.
  EXPECT_EQ(CellAreaCells(14, {0, 0, 36, 24}, true, true, true),
            (std::vector<TCell>{{24, 12, 0}, {12, 12, 1}, {0, 12, 0}, {24, 0, 0}, {12, 0, 1}, {0, 0, 0}}));
}

TEST(MultiLineTextTop, CentresAShorterTextOnly) {
  EXPECT_EQ(MultiLineTextTop({0, 100, 50, 140}, 26), 107);
  EXPECT_EQ(MultiLineTextTop({0, 100, 50, 140}, 40), 100);
  EXPECT_EQ(MultiLineTextTop({0, 100, 50, 140}, 60), 100);
  EXPECT_EQ(MultiLineTextTop({0, 100, 50, 141}, 27), 107);  // 20 - 13
}

TEST(DelimiterLine, LiesOnTheFirstRowOfTheNextEntrySlot) {
  const TRect contact{3, 208, 322, 242};  // 325 x 450, entry height 36
  EXPECT_EQ(DelimiterLine(contact, -72), (TDelimiterLine{13, 312, 171}));
  EXPECT_EQ(DelimiterLine(contact, 36), (TDelimiterLine{13, 312, 279}));
}

}  // namespace
}  // namespace editor
