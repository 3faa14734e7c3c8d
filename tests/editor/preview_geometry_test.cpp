// The preview's drawing arithmetic: aspect fit, gradient lines, the cells of icon pairs
// and cell areas, the start of a wrapped text and the delimiter line.
#include "editor/preview_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>

namespace editor {
namespace {

using layout::TRect;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr TRect kEverywhere{kMin, kMin, kMax, kMax};
constexpr TVisibleSpan kAllLines{kMin, kMax};

std::vector<TGradientLine> AllLines(std::int32_t size, std::span<const TColorValue> stops) {
  return GradientLines(size, stops, kAllLines);
}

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
  const auto lines = AllLines(36, stops);
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines.front(), (TGradientLine{0, stops[0]}));
  EXPECT_EQ(lines.back(), (TGradientLine{35, stops[1]}));
  // Row k at t = k / 35, each channel cut toward zero.
  EXPECT_EQ(lines[17],
            (TGradientLine{17, RGBValue(192 + 63 * 17 / 35, 217 + 38 * 17 / 35, 244 + 11 * 17 / 35)}));
  EXPECT_EQ(AllLines(1, stops), (std::vector<TGradientLine>{{0, stops[0]}}));
  EXPECT_TRUE(AllLines(0, stops).empty());
  EXPECT_TRUE(AllLines(-3, stops).empty());
  EXPECT_TRUE(AllLines(10, std::span(stops, 1)).empty());
}

TEST(GradientLines, ThreeStopsShareTheLineBetweenSegments) {
  const TColorValue stops[] = {RGBValue(0, 0, 0), RGBValue(200, 100, 40), RGBValue(0, 0, 0)};
  const auto lines = AllLines(7, stops);  // Seg 4: 3.5 rounded to even
  std::vector<std::int64_t> positions;
  for (const auto& l : lines) positions.push_back(l.Position);
  EXPECT_EQ(positions, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 4, 5, 6}));
  EXPECT_EQ(lines[4].Color, stops[1]);
  EXPECT_EQ(lines[5].Color, stops[1]);
  EXPECT_EQ(lines[7].Color, stops[2]);
  // 5 lines over 2 segments: Seg 2 (2.5 to even).
  EXPECT_EQ(AllLines(5, stops).size(), 3u + 3u);
}

TEST(GradientLines, OnlyTheVisibleLinesAreMadeAndThoseAsInTheWhole) {
  const TColorValue stops[] = {RGBValue(0, 0, 0), RGBValue(200, 100, 40), RGBValue(10, 250, 0)};
  const auto whole = AllLines(40, stops);
  for (const TVisibleSpan visible : {TVisibleSpan{10, 20}, TVisibleSpan{-5, 3}, TVisibleSpan{19, 21},
                                     TVisibleSpan{38, 90}, TVisibleSpan{50, 60}}) {
    std::vector<TGradientLine> expected;
    std::copy_if(whole.begin(), whole.end(), std::back_inserter(expected), [&](const TGradientLine& l) {
      return l.Position >= visible.From && l.Position < visible.To;
    });
    EXPECT_EQ(GradientLines(40, stops, visible), expected) << visible.From << ".." << visible.To;
  }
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
    EXPECT_EQ(CellAreaCells(c.kind, c.r, false, false, c.multiLine, kEverywhere).size(), c.count)
        << int(c.kind) << " " << c.r.Right << "x" << c.r.Bottom << " " << c.multiLine;
  }
  // 200 x 40, multi-line: all ten in the first row, each image 1 in from its cell.
  const auto sub = CellAreaCells(13, {5, 7, 205, 47}, false, false, true, kEverywhere);
  EXPECT_EQ(sub.front(), (TCell{6, 8, 14}));
  EXPECT_EQ(sub.back(), (TCell{5 + 9 * 18 + 1, 8, 14}));
  // Plugins alternate their two images by column; from the right and bottom.
  EXPECT_EQ(CellAreaCells(14, {0, 0, 36, 24}, true, true, true, kEverywhere),
            (std::vector<TCell>{{24, 12, 0}, {12, 12, 1}, {0, 12, 0}, {24, 0, 0}, {12, 0, 1}, {0, 0, 0}}));
}

TEST(CellAreaCells, PluginCellsAreMadeOnlyWhereTheyCanBeSeen) {
  const TRect area{0, 0, 60, 120};  // 5 x 10 plugin cells
  const TRect box{13, 30, 40, 50};
  for (int flags = 0; flags < 4; ++flags) {
    const bool fromRight = flags & 1, fromBottom = flags & 2;
    std::vector<TCell> expected;
    for (const TCell& cell : CellAreaCells(14, area, fromRight, fromBottom, true, kEverywhere)) {
      if (cell.X < box.Right && cell.X + 12 > box.Left && cell.Y < box.Bottom && cell.Y + 12 > box.Top)
        expected.push_back(cell);
    }
    EXPECT_EQ(CellAreaCells(14, area, fromRight, fromBottom, true, box), expected) << flags;
    EXPECT_EQ(expected.size(), 3u * 3u) << flags;
  }
  // The ten sub-contact cells are the first ten wherever the box lies.
  EXPECT_EQ(CellAreaCells(13, {0, 0, 36, 200}, false, false, true, {0, 150, 36, 160}).size(), 10u);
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

// Entry heights, offsets and sizes from the whole 32-bit range: every result is defined
// (the sanitizer build checks the arithmetic), and what is made one per line or cell is
// made only for what a 626 x 450 paint box shows.
TEST(PreviewGeometry, ExtremeValuesStayDefinedAndFollowThePaintBox) {
  const std::int32_t values[] = {0, 1, -1, kMax, kMin + 1, kMin};
  const TRect box{0, 0, 626, 450};
  const TColorValue stops[] = {RGBValue(192, 217, 244), RGBValue(255, 255, 255)};
  for (const std::int32_t a : values) {
    for (const std::int32_t b : values) {
      // A gradient of a lines starting b rows from the box's top.
      const TVisibleSpan rows{std::int64_t{box.Top} - b, std::int64_t{box.Bottom} - b};
      const auto lines = GradientLines(a, stops, rows);
      ASSERT_LE(lines.size(), 450u) << a << " " << b;
      for (const TGradientLine& line : lines) {
        ASSERT_TRUE(line.Position >= rows.From && line.Position < rows.To && line.Position < a)
            << a << " " << b;
      }
      if (a > 1 && rows.From >= 0 && rows.From < a) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().Position, rows.From) << a << " " << b;
      }

      for (const TRect& r :
           {TRect{3, a, 623, b}, TRect{a, 3, b, 447}, TRect{a, a, b, b}, TRect{a, b, b, a}}) {
        for (int flags = 0; flags < 8; ++flags) {
          const bool fromRight = flags & 1, fromBottom = flags & 2, multiLine = flags & 4;
          for (const std::uint8_t kind : {std::uint8_t{13}, std::uint8_t{14}}) {
            const auto cells = CellAreaCells(kind, r, fromRight, fromBottom, multiLine, box);
            ASSERT_LE(cells.size(), 54u * 39u) << a << " " << b << " " << flags;
            for (const TCell& cell : cells) ASSERT_TRUE(cell.X >= r.Left && cell.Y >= r.Top) << a << " " << b;
          }
          for (const TCell& cell : IconPairCells(r, fromRight, fromBottom, multiLine)) {
            ASSERT_TRUE(cell.X >= r.Left && cell.X <= std::int64_t{r.Right} - 16) << a << " " << b;
            ASSERT_TRUE(cell.Y >= r.Top && cell.Y <= std::int64_t{r.Bottom} - 16) << a << " " << b;
          }
        }
        const TRect fitted = FitRect(r, 16, 9);
        EXPECT_TRUE(fitted.Left <= fitted.Right && fitted.Top <= fitted.Bottom) << a << " " << b;
        const std::int32_t top = MultiLineTextTop(r, a);
        EXPECT_TRUE(top >= r.Top || r.Bottom < r.Top) << a << " " << b;
        const TRect held = HeldToPaintBox(r, box.Right, box.Bottom);
        EXPECT_TRUE(held.Left >= -1 && held.Right <= 627 && held.Top >= -1 && held.Bottom <= 451);
      }
      const TDelimiterLine line = DelimiterLine({a, a, b, b}, std::int64_t{2} * a);
      EXPECT_EQ(line.Y, std::int64_t{b} + 2 * std::int64_t{a} + 1);
      EXPECT_EQ(EntryReachesPaintBox({3, a, 623, b}, std::int64_t{-2} * b, 450),
                std::max<std::int64_t>(std::int64_t{a} - 2 * std::int64_t{b}, 0) <
                    std::min<std::int64_t>(-std::int64_t{b}, 450))
          << a << " " << b;
    }
  }
}

TEST(PreviewGeometry, HeldToPaintBoxKeepsWhatLiesInsideTheBox) {
  EXPECT_EQ(HeldToPaintBox({3, 208, 322, 242}, 325, 450), (TRect{3, 208, 322, 242}));
  EXPECT_EQ(HeldToPaintBox({-1, -1, 326, 451}, 325, 450), (TRect{-1, -1, 326, 451}));
  EXPECT_EQ(HeldToPaintBox({kMin, kMax, kMax, kMin}, 325, 450), (TRect{-1, 451, 326, -1}));
}

TEST(PreviewGeometry, AnEntryReachesThePaintBoxWhenAnyOfItsRowsLiesInside) {
  const TRect contact{3, 208, 322, 242};
  EXPECT_TRUE(EntryReachesPaintBox(contact, -72, 450));
  EXPECT_TRUE(EntryReachesPaintBox(contact, -241, 450));  // its last row is row 0
  EXPECT_FALSE(EntryReachesPaintBox(contact, -242, 450));
  EXPECT_TRUE(EntryReachesPaintBox(contact, 241, 450));  // its first row is row 449
  EXPECT_FALSE(EntryReachesPaintBox(contact, 242, 450));
  EXPECT_FALSE(EntryReachesPaintBox({3, 226, 322, 224}, 0, 450));  // inverted: no rows
}

// The copies laid out on a box of pixels, after one tile at the top left, give every
// pixel the tile pixel one copy per tile would, in a number of copies that grows with
// the logarithm of the tiles and copying at most twice the box.
TEST(BackgroundTileCopies, LayTheTileOverTheWholeBoxInFewCopies) {
  const struct {
    std::int32_t width, height, tileWidth, tileHeight;
  } cases[] = {
      {325, 450, 20, 10}, {626, 450, 1, 1}, {325, 450, 3, 2}, {626, 450, 24, 24}, {10, 10, 20, 30},
      {20, 10, 20, 10},   {21, 11, 20, 10}, {1, 1, 1, 1},     {7, 1, 2, 5},       {1, 9, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.width << "x" << c.height << " tile " << c.tileWidth << "x" << c.tileHeight);
    // Pixel values: 1 + the index in the tile; 0 where nothing is laid.
    std::vector<int> box(static_cast<std::size_t>(c.width) * c.height, 0);
    auto at = [&](std::int32_t x, std::int32_t y) -> int& {
      return box[static_cast<std::size_t>(y) * c.width + x];
    };
    for (std::int32_t y = 0; y < std::min(c.tileHeight, c.height); ++y)
      for (std::int32_t x = 0; x < std::min(c.tileWidth, c.width); ++x) at(x, y) = 1 + y * c.tileWidth + x;
    const std::vector<TTileCopy> copies = BackgroundTileCopies(c.width, c.height, c.tileWidth, c.tileHeight);
    std::int64_t copied = 0;
    for (const TTileCopy& copy : copies) {
      ASSERT_GT(copy.Width, 0);
      ASSERT_GT(copy.Height, 0);
      ASSERT_LE(copy.X + copy.Width, c.width);
      ASSERT_LE(copy.Y + copy.Height, c.height);
      // The block copied from and the place copied to do not overlap.
      ASSERT_TRUE(copy.X >= copy.Width || copy.Y >= copy.Height);
      for (std::int32_t y = 0; y < copy.Height; ++y)
        for (std::int32_t x = 0; x < copy.Width; ++x) at(copy.X + x, copy.Y + y) = at(x, y);
      copied += std::int64_t{copy.Width} * copy.Height;
    }
    int wrong = 0;
    for (std::int32_t y = 0; y < c.height; ++y)
      for (std::int32_t x = 0; x < c.width; ++x)
        wrong += at(x, y) != 1 + (y % c.tileHeight) * c.tileWidth + x % c.tileWidth;
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(copied, 2 * std::int64_t{c.width} * c.height);
    EXPECT_LE(copies.size(), std::bit_width(static_cast<unsigned>(c.width)) +
                                 std::bit_width(static_cast<unsigned>(c.height)));
  }
  EXPECT_TRUE(BackgroundTileCopies(0, 450, 1, 1).empty());
  EXPECT_TRUE(BackgroundTileCopies(325, 450, 0, 10).empty());
}

}  // namespace
}  // namespace editor
