#include "ui/geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace ui {
namespace {

TEST(MulDivRound, RoundsHalvesAwayFromZero) {
  const struct {
    std::int32_t a, b, c, expected;
  } cases[] = {
      {-11, 144, 96, -17}, {11, 144, 96, 17}, {-11, 120, 96, -14}, {7, 1, 2, 4},
      {-7, 1, 2, -4},      {5, 1, 3, 2},      {0, 5, 3, 0},        {9, 5, 0, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
  }
}

TEST(ScaleBounds, ScalesEdgesSoNeighboursStayTouching) {
  // An edit and the up-down right of it, scaled by 3/2.
  const TBounds edit{52, 14, 65, 21}, upDown{117, 14, 15, 21};
  const TBounds e = ScaleBounds(edit, 3, 2), u = ScaleBounds(upDown, 3, 2);
  EXPECT_EQ(e, (TBounds{78, 21, 98, 32}));
  EXPECT_EQ(e.Right(), u.Left);
  EXPECT_EQ(ScaleBounds(edit, 13, 13), edit);
  EXPECT_EQ(ScaleConstraints({111, 360, 626, 0}, 20, 13), (TSizeConstraints{171, 554, 963, 0}));
}

TEST(ArrangeChildren, StacksAlignedChildrenAndStopsTheClientAtItsMaximum) {
  // The editor's right half: tool bar at the top, paint box in the middle (at most 626
  // wide), options panel and second tool bar at the bottom.
  const std::vector<TLayoutChild> children = {
      {{0, 548, 325, 24}, TAlign::alBottom, {}, {}, true},
      {{0, 0, 325, 26}, TAlign::alTop, {}, {}, true},
      {{0, 26, 325, 450}, TAlign::alClient, {}, {111, 0, 626, 0}, true},
      {{0, 476, 325, 72}, TAlign::alBottom, {}, {}, true},
  };
  const TSize design{325, 572};
  auto at = [&](TSize client) { return ArrangeChildren(children, design, client); };

  EXPECT_EQ(at(design),
            (std::vector<TBounds>{{0, 548, 325, 24}, {0, 0, 325, 26}, {0, 26, 325, 450}, {0, 476, 325, 72}}));
  EXPECT_EQ(at({900, 700}),
            (std::vector<TBounds>{{0, 676, 900, 24}, {0, 0, 900, 26}, {0, 26, 626, 578}, {0, 604, 900, 72}}));
  EXPECT_EQ(at({50, 572})[2], (TBounds{0, 26, 111, 450}));  // the minimum holds even where space lacks
}

TEST(ArrangeChildren, LeftAndClientSplitTheWidth) {
  const std::vector<TLayoutChild> children = {
      {{0, 0, 325, 572}, TAlign::alClient, {}, {}, true},
      {{0, 0, 462, 572}, TAlign::alLeft, {}, {}, true},
      {{0, 0, 50, 10}, TAlign::alRight, {}, {}, false},  // hidden: takes no space
  };
  const auto places = ArrangeChildren(children, {787, 572}, {1000, 600});
  EXPECT_EQ(places[1], (TBounds{0, 0, 462, 600}));
  EXPECT_EQ(places[0], (TBounds{462, 0, 538, 600}));
}

TEST(ArrangeChildren, InsetsKeepBevelsFree) {
  const std::vector<TLayoutChild> children = {{{1, 1, 98, 20}, TAlign::alTop, {}, {}, true}};
  EXPECT_EQ(ArrangeChildren(children, {100, 100}, {200, 100}, {1, 1, 1, 1})[0], (TBounds{1, 1, 198, 20}));
}

TEST(ArrangeChildren, AnchorsFollowTheParentsGrowth) {
  const TSize design{462, 572}, grown{462 + 40, 572 + 128}, shrunk{400, 500};
  const struct {
    TBounds place;
    TAnchors anchors;
    TBounds grownPlace;
    TBounds shrunkPlace;
  } cases[] = {
      // left, top: stays
      {{4, 4, 272, 60}, {true, true, false, false}, {4, 4, 272, 60}, {4, 4, 272, 60}},
      // all four sides: stretches both ways
      {{4, 70, 429, 293}, {true, true, true, true}, {4, 70, 469, 421}, {4, 70, 367, 221}},
      // left, bottom: moves down with the bottom edge
      {{8, 374, 378, 17}, {true, false, false, true}, {8, 502, 378, 17}, {8, 302, 378, 17}},
      // top, right, bottom: moves right, stretches down
      {{435, 70, 24, 293}, {false, true, true, true}, {475, 70, 24, 421}, {373, 70, 24, 221}},
      // no side: keeps its centre at the same proportion
      {{221, 276, 20, 20}, {false, false, false, false}, {241, 340, 20, 20}, {190, 240, 20, 20}},
      // too small to stretch back: never negative
      {{4, 4, 30, 30}, {true, true, true, false}, {4, 4, 70, 30}, {4, 4, 0, 30}},
  };
  for (const auto& c : cases) {
    const std::vector<TLayoutChild> one = {{c.place, TAlign::alNone, c.anchors, {}, true}};
    EXPECT_EQ(ArrangeChildren(one, design, grown)[0], c.grownPlace) << c.place.Left << "," << c.place.Top;
    EXPECT_EQ(ArrangeChildren(one, design, shrunk)[0], c.shrunkPlace) << c.place.Left << "," << c.place.Top;
  }
  const std::vector<TLayoutChild> small = {
      {{4, 4, 30, 30}, TAlign::alNone, {true, true, true, false}, {}, true}};
  EXPECT_EQ(ArrangeChildren(small, {100, 100}, {50, 100})[0].Width, 0);
}

TEST(UpDownPosition, TakesTheLow16BitsSignedThenClamps) {
  const struct {
    std::int32_t value;
    std::int16_t min, max, expected;
  } cases[] = {
      {5, 0, 300, 5},       {0, 0, 300, 0},        {300, 0, 300, 300},      {-1, 0, 300, 0},
      {301, 0, 300, 300},   {1000, 0, 1000, 1000}, {65536 + 7, 0, 1000, 7}, {70000, 0, 1000, 1000},
      {0x8000, 0, 1000, 0}, {0xFFFF, 0, 1000, 0},  {-5, -10, 10, -5},       {20, 10, -10, 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpDownPosition(c.value, c.min, c.max), c.expected)
        << c.value << " in " << c.min << ".." << c.max;
  }
}

}  // namespace
}  // namespace ui
