/*
 * Checks the preview layout rules step by step: where the entry's contact rectangle sits in the
 * paint box, which object kinds each preview toggle switches off, how stored coordinates resolve
 * inside an area, how each position's free area is cut from the contact rectangle or handed on as
 * a predecessor's push area, and whole layout passes. Most tests are tables of hand-traced cases.
 * Values from the ends of the 32-bit range check that results saturate or stay inside their area
 * instead of overflowing. Objects are addressed by list position, and a free area depends on the
 * bounds already stored for earlier positions, so tests set those bounds before asking.
 */
#include "editor/layout_algorithm.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/editor/default_views_fixture.h"

namespace editor {

namespace {

using layout::TDisplayObject;
using layout::TDisplayObjects;
using layout::TObjectCoords;
using layout::TRect;
using testing::LayOutCurrentView;
using testing::MakeCoords;
using testing::MakeDefaultLayout;

// The ends of the 32-bit range, used as paint-box sizes, entry heights, offsets, sizes and area
// edges to probe saturation.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Builds layout inputs for a paint box of the given size, 325 x 450 by default as in the standard
// preview; objects may be null.
TLayoutInputs Preview(const TDisplayObjects* objects, std::int32_t width = 325, std::int32_t height = 450) {
  TLayoutInputs inputs;
  inputs.PaintBoxWidth = width;
  inputs.PaintBoxHeight = height;
  inputs.FObjects = objects;
  return inputs;
}

// ---------------------------------------------------------------- contact rectangle

TEST(GetContactRect, CentresTheEntryInThePaintBox) {
  struct Case {
    std::int32_t Width, Height, EntryHeight;
    TRect Expected;
  };
  // The cases fit top = Height div 2 - (EntryHeight - 2) div 2 and bottom = top + EntryHeight - 2,
  // with left 3 and right Width - 3. For 450 and 36 that is 225 - 17 = 208 and 208 + 34 = 242, so
  // an entry height of 2 gives a zero-high rectangle, 0 an inverted one, and a 0 x 0 box an
  // inverted one too.
  const Case cases[] = {
      {325, 450, 36, {3, 208, 322, 242}}, {325, 450, 52, {3, 200, 322, 250}},
      {325, 450, 2, {3, 225, 322, 225}},  // zero high
      {325, 450, 0, {3, 226, 322, 224}},  // inverted
      {325, 451, 35, {3, 209, 322, 242}}, {0, 0, 36, {3, -17, -3, 17}},
  };
  for (const Case& c : cases) {
    TDisplayObjects objects;
    // TDisplayObjects comes with a current view, and that view's Height is the entry height read
    // here.
    objects.CurrentView->Height = c.EntryHeight;
    EXPECT_EQ(GetContactRect(Preview(&objects, c.Width, c.Height)), c.Expected)
        << c.Width << "x" << c.Height << " entry " << c.EntryHeight;
  }
}

TEST(GetContactRect, FollowsTheCurrentViewAndIsThePaintBoxWithoutConfiguration) {
  auto objects = MakeDefaultLayout();
  // The default compact and full views give the same rectangles as entry heights 36 and 52 in the
  // table above. Without objects the whole paint box is returned.
  EXPECT_EQ(GetContactRect(Preview(objects.get())), (TRect{3, 208, 322, 242}));
  objects->SetCurrentView(objects->FFullViewProps.get());
  EXPECT_EQ(GetContactRect(Preview(objects.get())), (TRect{3, 200, 322, 250}));
  EXPECT_EQ(GetContactRect(Preview(nullptr, 325, 450)), (TRect{0, 0, 325, 450}));
}

TEST(GetContactRect, ExtremeEntryHeightsSaturate) {
  struct Case {
    std::int32_t Width, Height, EntryHeight;
    TRect Expected;
  };
  // For the kMax x kMax box with entry kMax the top is 1073741823 - 1073741822 = 1 and the bottom
  // is 1 + (kMax - 2) = kMax - 1, so no clamping is needed.
  const Case cases[] = {
      // 225 - (2^31 + 1) div 2 still fits, so nothing is clamped.
      {325, 450, kMax, {3, -1073741597, 322, 1073742048}},
      {325, 450, -1, {3, 227, 322, 224}},
      // T0 = 2^31 - 2, and the top T0 + 2 would pass the 32-bit range.
      {kMax, kMax, kMin, {3, kMax, kMax - 3, -2}},
      {kMax, kMax, kMax, {3, 1, kMax - 3, kMax - 1}},
  };
  for (const Case& c : cases) {
    TDisplayObjects objects;
    objects.CurrentView->Height = c.EntryHeight;
    EXPECT_EQ(GetContactRect(Preview(&objects, c.Width, c.Height)), c.Expected) << c.EntryHeight;
  }
}

// ---------------------------------------------------------------- switched-off kinds

TEST(IsHiddenKind, EachButtonSwitchesOffExactlyItsKinds) {
  struct Case {
    TPreviewToggle Toggle;
    std::vector<int> Kinds;
  };
  const Case cases[] = {
      {TPreviewToggle::tbShowAvatar, {0}},
      {TPreviewToggle::tbBaloonSign, {1}},
      {TPreviewToggle::tbXstPicSign, {2, 3}},
      {TPreviewToggle::tbEventSign, {5}},
      {TPreviewToggle::tbPhoneSign, {7}},
      {TPreviewToggle::tbClientSign, {8}},
      {TPreviewToggle::tbSubCounter, {9}},
      {TPreviewToggle::tbAuthSigns, {10, 11}},
      {TPreviewToggle::tbAdditionalIconsSigns, {12}},
      {TPreviewToggle::tbPluginSigns, {14}},
  };
  // Every kind value from 0 to 255 is tried against one raised toggle, so a case fails both when a
  // listed kind stays shown and when any other kind is switched off as well.
  for (const Case& c : cases) {
    TLayoutInputs inputs = Preview(nullptr);
    inputs.SetToggleUp(c.Toggle, true);
    std::vector<int> hidden;
    for (int kind = 0; kind < 256; ++kind) {
      TDisplayObject o;
      o.Kind = static_cast<std::uint8_t>(kind);
      if (IsHiddenKind(inputs, o)) hidden.push_back(kind);
    }
    EXPECT_EQ(hidden, c.Kinds) << "toggle " << static_cast<int>(c.Toggle);
  }
}

TEST(IsHiddenKind, KindsWithoutButtonAreNeverSwitchedOff) {
  TLayoutInputs inputs = Preview(nullptr);
  inputs.TogglesUp.set();
  for (int kind : {4, 6, 13, 15, 16, 255}) {
    TDisplayObject o;
    o.Kind = static_cast<std::uint8_t>(kind);
    o.Visible = true;
    EXPECT_FALSE(IsHiddenKind(inputs, o)) << kind;
    EXPECT_TRUE(IsShownObject(inputs, o)) << kind;
  }
  // A default-built object falls under a toggle: it is hidden with all toggles up, shown with none
  // up, and never shown while invisible. IsShownObject therefore needs both Visible and no raised
  // toggle for the kind.
  TDisplayObject avatar;
  avatar.Visible = true;
  EXPECT_FALSE(IsShownObject(inputs, avatar));
  inputs.TogglesUp.reset();
  EXPECT_TRUE(IsShownObject(inputs, avatar));
  avatar.Visible = false;
  EXPECT_FALSE(IsShownObject(inputs, avatar));
}

// ---------------------------------------------------------------- resolving coordinates

struct ResolveCase {
  const char* What;
  TRect Area;
  const char *Left, *Top, *Width, *Height;
  TRect Expected;
};

TEST(CalcObjectRect, ResolvesCoordinatesInTheFreeArea) {
  const TRect free{0, 0, 200, 100};
  // For the nickname, 76% of the 268-wide area is 203.68, truncated to 203, so 24 + 203 = 227. A
  // far-edge offset counts inward from Right or Bottom ("-5" puts the right edge at 195). A size
  // that does not fit is cut to the area, and when offset plus size pass the far edge the
  // rectangle slides back toward the near edge rather than shrinking.
  const ResolveCase cases[] = {
      {"nickname of the default view", {21, 208, 289, 242}, "3", "2", "76%", "16", {24, 210, 227, 226}},
      {"percent width of the whole area", {3, 208, 322, 242}, "20", "0", "50%", "10", {23, 208, 182, 218}},
      {"percent offsets truncate", {0, 0, 268, 34}, "10%", "50%", "16", "16", {26, 17, 42, 33}},
      {"from the right and bottom", free, "-5", "-5", "10", "10", {185, 85, 195, 95}},
      {"zero from the far edges", free, "-0", "-0", "16", "16", {184, 84, 200, 100}},
      {"percent from the far edges", free, "-10%", "-10%", "10%", "10%", {160, 80, 180, 90}},
      {"percent above 100 acts as 100", free, "0", "0", "250%", "101%", {0, 0, 200, 100}},
      {"size cut to the area", free, "0", "0", "500", "300", {0, 0, 200, 100}},
      {"offset beyond the area ends at the far edge", free, "500", "150%", "10", "10", {190, 90, 200, 100}},
      {"far offset beyond the area stops at the near edge",
       free,
       "-500",
       "-150%",
       "10",
       "10",
       {0, 0, 10, 10}},
      {"full width pushed back to the left edge",
       {3, 208, 322, 242},
       "30",
       "0",
       "100%",
       "10",
       {3, 208, 322, 218}},
      {"zero-wide area", {5, 5, 5, 50}, "2", "2", "16", "16", {5, 7, 5, 23}},
  };
  for (const ResolveCase& c : cases) {
    const TObjectRect r = CalcObjectRect(c.Area, MakeCoords(c.Left, c.Top, c.Width, c.Height));
    EXPECT_EQ(r.Rect, c.Expected) << c.What;
    EXPECT_EQ(r.Width, r.Rect.Right - r.Rect.Left) << c.What;
    EXPECT_EQ(r.Height, r.Rect.Bottom - r.Rect.Top) << c.What;
  }
}

// Resolution does not repair an inverted area: the vertical part keeps Top 226 above Bottom 224,
// so Height comes out as -2, while the horizontal part resolves normally.
TEST(CalcObjectRect, InvertedAreaOfEntryHeightZeroGivesAnInvertedRectangle) {
  const TObjectRect r = CalcObjectRect({3, 226, 322, 224}, MakeCoords("2", "2", "16", "16"));
  EXPECT_EQ(r.Rect, (TRect{5, 226, 21, 224}));
  EXPECT_EQ(r.Width, 16);
  EXPECT_EQ(r.Height, -2);
}

TEST(CalcPushAreaRect, PercentSizesAreTakenOfWhatIsLeftBesideTheOffset) {
  const TRect contact{3, 208, 322, 242};
  // Compared with CalcObjectRect, the 50% row gives 172 instead of 182. After the 20-pixel offset,
  // 299 of the 319 pixels remain, 50% of that is 149, and 23 + 149 = 172. In the last row "-20"
  // puts the right edge at 302, and 50% of the remaining 299 puts the left edge at 153.
  const ResolveCase cases[] = {
      {"default plugin area's push area", contact, "-0", "0", "60", "20", {262, 208, 322, 228}},
      {"percent width beside the offset", contact, "20", "0", "50%", "10", {23, 208, 172, 218}},
      {"full width beside the offset", contact, "30", "0", "100%", "10", {33, 208, 322, 218}},
      {"full height below the offset", contact, "0", "10", "16", "100%", {3, 218, 19, 242}},
      {"percent offset then percent size", contact, "50%", "50%", "50%", "50%", {162, 225, 242, 233}},
      {"from the right with percent size", contact, "-20", "-0", "50%", "50%", {153, 225, 302, 242}},
  };
  for (const ResolveCase& c : cases)
    EXPECT_EQ(CalcPushAreaRect(c.Area, MakeCoords(c.Left, c.Top, c.Width, c.Height)), c.Expected) << c.What;
}

// With values a layout file may hold, a non-empty area always contains the result.
TEST(ResolveCoordinates, StayInsideTheAreaForEveryFlagAndValue) {
  // The areas include the whole 32-bit range and a strip ten pixels wide at its right end. All 64
  // flag combinations and every pair of values go through both resolvers, with left and height
  // paired against top and width so that the magnitudes mix.
  const TRect areas[] = {
      {0, 0, 200, 100}, {3, 208, 322, 242}, {kMin, kMin, kMax, kMax}, {kMax - 10, 0, kMax, 1}};
  const std::int32_t values[] = {0, 1, 99, 100, 101, 4096, kMax};
  for (const TRect& area : areas)
    for (int flags = 0; flags < 64; ++flags)
      for (std::int32_t a : values)
        for (std::int32_t b : values) {
          TObjectCoords c;
          c.LeftPercent = flags & 1;
          c.LeftFromRight = flags & 2;
          c.TopPercent = flags & 4;
          c.TopFromBottom = flags & 8;
          c.WidthPercent = flags & 16;
          c.HeightPercent = flags & 32;
          c.Left = c.Height = a;
          c.Top = c.Width = b;
          for (const TRect& r : {CalcObjectRect(area, c).Rect, CalcPushAreaRect(area, c)}) {
            ASSERT_TRUE(r.Left >= area.Left && r.Right <= area.Right && r.Left <= r.Right)
                << flags << " " << a << " " << b;
            ASSERT_TRUE(r.Top >= area.Top && r.Bottom <= area.Bottom && r.Top <= r.Bottom)
                << flags << " " << a << " " << b;
          }
        }
}

// Counting back kMax from the right edge kMax gives a right edge of 0 and a left edge of kMin + 1,
// exactly kMax wide. The top, kMax down from kMin, is -1. The 50% row starts at -1, but its 100%
// width cannot fit, so it slides back to the whole area. The push area instead takes 100% of the
// 2^31 left beside the offset, which runs from -1 to kMax.
TEST(ResolveCoordinates, ExtremeValuesAreExactWhereTheRectangleFitsAndSaturateWhereNot) {
  const TRect everything{kMin, kMin, kMax, kMax};  // 2^32 - 1 wide: more than 32 bits hold
  TObjectCoords c;
  c.Left = c.Top = c.Width = c.Height = kMax;
  c.LeftFromRight = true;
  TObjectRect r = CalcObjectRect(everything, c);
  EXPECT_EQ(r.Rect, (TRect{kMin + 1, -1, 0, kMax - 1}));
  EXPECT_EQ(r.Width, kMax);

  c = MakeCoords("50%", "0", "100%", "100%");
  r = CalcObjectRect(everything, c);
  EXPECT_EQ(r.Rect, everything);
  EXPECT_EQ(r.Width, kMax);  // the true width 2^32 - 1 saturates
  EXPECT_EQ(r.Height, kMax);
  EXPECT_EQ(CalcPushAreaRect(everything, c), (TRect{-1, kMin, kMax, kMax}));
}

// Stored fields are public; a negative one never comes from a layout file but must
// not make the arithmetic undefined. The near-edge clamp still comes last.
TEST(ResolveCoordinates, NegativeFieldsStayDefined) {
  // The third area is inverted. Only Left and Top are asserted, against the area's near edges.
  const TRect areas[] = {{0, 0, 200, 100}, {kMin, kMin, kMax, kMax}, {10, 10, 0, 0}};
  const std::int32_t values[] = {kMin, -101, -1, 0, kMax};
  for (const TRect& area : areas)
    for (int flags = 0; flags < 64; ++flags)
      for (std::int32_t v : values) {
        TObjectCoords c;
        c.LeftPercent = c.TopPercent = flags & 1;
        c.LeftFromRight = c.TopFromBottom = flags & 2;
        c.WidthPercent = c.HeightPercent = flags & 4;
        c.Left = v;
        c.Top = kMin;
        c.Width = flags & 8 ? v : kMin;
        c.Height = flags & 16 ? v : kMax;
        for (const TRect& r : {CalcObjectRect(area, c).Rect, CalcPushAreaRect(area, c)}) {
          ASSERT_GE(r.Left, area.Left) << flags << " " << v;
          ASSERT_GE(r.Top, area.Top) << flags << " " << v;
        }
      }
}

// ---------------------------------------------------------------- free area

// A new configuration's compact view (kind k at position k, all invisible) in the
// 325 x 450 preview with entry height 36: the contact rectangle is (3, 208, 322, 242).
class FreeArea : public ::testing::Test {
 protected:
  FreeArea() { objects.CurrentView->Height = 36; }

  // GetObj indexes the current view by list position; Free(16) below shows that it throws
  // layout::ListIndexError past the end.
  TDisplayObject& At(std::int32_t position) { return GetObj(objects, position); }
  // Makes the object at a position a shown pusher with the given bounds, as though an earlier pass
  // had placed it. Its kind, and so the toggles, still decide whether it counts.
  TDisplayObject& Pusher(std::int32_t position, TRect bounds) {
    TDisplayObject& o = At(position);
    o.Visible = o.PushBounds = true;
    o.Bounds = bounds;
    return o;
  }
  static void HandOn(TDisplayObject& o, const char* left, const char* top, const char* width,
                     const char* height) {
    o.PushArea = MakeCoords(left, top, width, height);
  }
  // A free area depends on the inputs' toggles and on the bounds stored for earlier positions, and
  // tests change both between calls.
  TRect Free(std::int32_t position) { return CalcFreeArea(inputs, objects, position); }

  TDisplayObjects objects;
  // Declared after objects, so it is initialised after them and points at this fixture's list.
  TLayoutInputs inputs = Preview(&objects);
  const TRect contact{3, 208, 322, 242};
  const TRect pushArea{262, 208, 322, 228};  // "-0", "0", "60", "20" resolved in the contact
};

// Object 2 gets object 1's push area even though object 1's bounds would otherwise cut the contact
// rectangle. Ignoring pushed bounds overrides both the hand-over and the cuts, and position 16 is
// past the sixteen objects.
TEST_F(FreeArea, FirstObjectAndObjectsIgnoringPushedBoundsGetTheContactRectangle) {
  Pusher(0, {3, 208, 100, 242});
  Pusher(1, {100, 208, 200, 242});
  HandOn(At(1), "-0", "0", "60", "20");
  EXPECT_EQ(Free(0), contact);
  At(2).IgnorePushBounds = true;
  EXPECT_EQ(Free(2), contact);
  At(2).IgnorePushBounds = false;
  EXPECT_EQ(Free(2), pushArea);
  At(3).IgnorePushBounds = true;
  EXPECT_EQ(Free(3), contact);
  EXPECT_THROW(Free(16), layout::ListIndexError);
}

TEST_F(FreeArea, PredecessorsThatAreNotShownOrDoNotPushCutNothing) {
  struct Case {
    const char* What;
    bool Visible, PushBounds, AvatarButtonUp;
  };
  const Case cases[] = {
      {"does not push its bounds", true, false, false},
      {"invisible", false, true, false},
      {"switched off", true, true, true},
  };
  // The avatar is kind 0, so raising its toggle switches it off while it stays visible and
  // pushing. Position 5 checks a farther successor as well as the next one.
  for (const Case& c : cases) {
    TDisplayObject& avatar = At(0);
    avatar.Visible = c.Visible;
    avatar.PushBounds = c.PushBounds;
    avatar.Bounds = {3, 208, 100, 242};
    HandOn(avatar, "-0", "0", "60", "20");
    inputs.SetToggleUp(TPreviewToggle::tbShowAvatar, c.AvatarButtonUp);
    EXPECT_EQ(Free(1), contact) << c.What;
    EXPECT_EQ(Free(5), contact) << c.What;
  }
}

// A zero rectangle lies outside the contact rectangle, so an object not yet placed cuts nothing.
TEST_F(FreeArea, ZeroedBoundsCutNothingUntilTheNextPass) {
  Pusher(0, {});
  EXPECT_EQ(Free(1), contact);
}

TEST_F(FreeArea, NearestShownPredecessorHandsOnItsPushArea) {
  // Earlier rectangles inside the push area are not cut from it.
  Pusher(0, {270, 210, 300, 220});
  Pusher(1, {3, 208, 200, 242});
  HandOn(At(1), "-0", "0", "60", "20");
  EXPECT_EQ(Free(2), pushArea);

  // An invisible and a switched-off object in between are passed over.
  At(3).Bounds = {0, 0, 400, 400};
  At(4).Kind = 0;  // switched off with the avatar button below
  At(4).Visible = true;
  inputs.SetToggleUp(TPreviewToggle::tbShowAvatar, true);
  EXPECT_EQ(Free(5), pushArea);

  // A shown object in between takes the hand-over away: the rectangles are cut instead.
  At(4).Kind = 4;
  At(4).PushBounds = true;
  At(4).Bounds = {300, 208, 322, 242};
  // Object 0 is now switched off by the avatar toggle raised above, so only objects 1 and 4 cut.
  // Object 1 leaves the strip from 200 to 322, and object 4 takes 300 to 322 off it.
  EXPECT_EQ(Free(5), (TRect{200, 208, 300, 242}));
}

TEST_F(FreeArea, PushAreaIsHandedOnOnlyByAPresentAreaWithPushedBounds) {
  struct Case {
    const char* What;
    bool PushBounds;
    const char *Left, *Top, *Width, *Height;
    TRect Expected;
  };
  // A push area counts as present only when its stored Width exceeds Left and its Height exceeds
  // Top, compared as raw numbers. Otherwise the avatar's bounds cut the contact rectangle, leaving
  // 100 to 322. In the flags row the right edge is 322 - 31 = 291, 60% of the 288 remaining is
  // 172, and so the left edge is 119.
  const Case cases[] = {
      {"present", true, "-0", "0", "60", "20", {262, 208, 322, 228}},
      {"without pushed bounds", false, "-0", "0", "60", "20", {3, 208, 322, 242}},
      {"width not beyond left", true, "10", "0", "5", "20", {100, 208, 322, 242}},
      {"height not beyond top", true, "0", "20", "60", "20", {100, 208, 322, 242}},
      {"flags play no part in presence", true, "-10%", "-0%", "60%", "20%", {119, 236, 291, 242}},
  };
  for (const Case& c : cases) {
    TDisplayObject& avatar = Pusher(0, {3, 208, 100, 242});
    avatar.PushBounds = c.PushBounds;
    HandOn(avatar, c.Left, c.Top, c.Width, c.Height);
    EXPECT_EQ(Free(1), c.Expected) << c.What;
  }
}

// With nothing shown at positions 1 to A - 1, the first object is the nearest shown
// predecessor and hands on its push area as it would to the object right after it.
TEST_F(FreeArea, FirstObjectHandsOnItsPushAreaOverHiddenObjects) {
  TDisplayObject& avatar = Pusher(0, {3, 208, 100, 242});
  HandOn(avatar, "-0", "0", "60", "20");
  At(1).Visible = true;
  // Object 1 is visible but switched off by its toggle, and object 2 is invisible, so neither
  // takes the hand-over away.
  inputs.SetToggleUp(TPreviewToggle::tbBaloonSign, true);
  EXPECT_EQ(Free(1), pushArea);
  EXPECT_EQ(Free(3), pushArea);
  // With the avatar switched off no shown predecessor remains, so position 3 gets the whole
  // contact rectangle.
  inputs.SetToggleUp(TPreviewToggle::tbShowAvatar, true);
  EXPECT_EQ(Free(3), contact);
}

TEST_F(FreeArea, LargestStripWinsAndEqualAreasGoToTheEarlierStrip) {
  // A 100 x 50 contact rectangle: (3, 200, 103, 250).
  inputs = Preview(&objects, 106, 450);
  objects.CurrentView->Height = 52;
  struct Case {
    const char* What;
    TRect Bounds;
    TRect Expected;
  };
  // Strips are tried left, right, top, bottom, and a later strip replaces the best one only if its
  // area is strictly larger. In the first row both side strips are 40 x 50 = 2000, so the left one
  // stays. In the second row the right strip, 20 x 50, and the top strip, 100 x 10, tie at 1000.
  const Case cases[] = {
      {"left beats an equal right", {43, 200, 63, 250}, {3, 200, 43, 250}},
      {"right beats an equal top", {3, 210, 83, 250}, {83, 200, 103, 250}},
      {"top beats an equal bottom", {3, 220, 103, 230}, {3, 200, 103, 220}},
      {"a strictly larger bottom wins", {3, 210, 103, 230}, {3, 230, 103, 250}},
      {"a rectangle covering the area leaves it zero wide", {0, 0, 400, 400}, {3, 200, 3, 250}},
      {"only the part inside the area counts", {-100, -100, 50, 1000}, {50, 200, 103, 250}},
      {"a rectangle outside cuts nothing", {103, 200, 200, 250}, {3, 200, 103, 250}},
  };
  for (const Case& c : cases) {
    Pusher(0, c.Bounds);
    EXPECT_EQ(Free(1), c.Expected) << c.What;
  }
}

TEST_F(FreeArea, StripsAboveAndBelowNarrowerThanTheKindsMinimumCountAsOnePixel) {
  // Contact (3, 2, 15, 42): 12 wide, 40 high; the earlier object covers (7, 12, 15, 22).
  inputs = Preview(&objects, 18, 44);
  objects.CurrentView->Height = 42;
  Pusher(0, {7, 12, 15, 22});
  for (int kind = 0; kind < layout::kObjectKindCount; ++kind) {
    At(1).Kind = static_cast<std::uint8_t>(kind);
    // Kinds 3, 6 and 15 have a minimum strip size of 8 and all others 16. The 12-wide strip below
    // is at least 8 but under 16, so its width counts as one pixel only for the 16 kinds.
    const bool text = kind == 3 || kind == 6 || kind == 15;
    EXPECT_EQ(MinimumStripSize(At(1).Kind), text ? 8 : 16) << kind;
    // Icons: left 4 x 40 beats bottom 1 x 20. Texts: bottom 12 x 20 beats left 160.
    EXPECT_EQ(Free(1), (text ? TRect{3, 22, 15, 42} : TRect{3, 2, 7, 42})) << kind;
  }
}

TEST_F(FreeArea, EveryPushingPredecessorCutsInListOrderWhateverItsOwnFlags) {
  // Object 0 ignores pushed bounds and has kind 10, yet with the auth toggle not raised it is
  // shown and still cuts the positions after it. Its own flag decides only its own free area.
  TDisplayObject& first = Pusher(0, {3, 208, 50, 242});
  first.IgnorePushBounds = true;
  At(0).Kind = 10;
  Pusher(2, {300, 208, 322, 242});
  EXPECT_EQ(Free(1), (TRect{50, 208, 322, 242}));
  EXPECT_EQ(Free(3), (TRect{50, 208, 300, 242}));
}

TEST_F(FreeArea, HugeStripsCompareByTheirTrueArea) {
  // Contact (3, 1, 2^31 - 4, 2^31 - 2); the strip right of a thin column is far
  // larger than 32 bits, the one left of it small.
  inputs = Preview(&objects, kMax, kMax);
  objects.CurrentView->Height = kMax;
  ASSERT_EQ(GetContactRect(inputs), (TRect{3, 1, kMax - 3, kMax - 1}));
  // Left of the column at 1000 lies a strip 997 wide, and right of it one nearly kMax wide, so
  // comparing true products picks the right. Moving the column near the right end flips the
  // choice, and the 100% push area then covers the whole contact rectangle.
  Pusher(0, {1000, kMin, 1001, kMax});
  EXPECT_EQ(Free(1), (TRect{1001, 1, kMax - 3, kMax - 1}));
  Pusher(0, {kMax - 1001, 1, kMax - 1000, kMax});
  EXPECT_EQ(Free(1), (TRect{3, 1, kMax - 1001, kMax - 1}));
  HandOn(At(0), "0", "0", "100%", "100%");
  EXPECT_EQ(Free(1), (TRect{3, 1, kMax - 3, kMax - 1}));
}

// ---------------------------------------------------------------- whole views

TEST_F(FreeArea, AWalkInListOrderGivesWhatEachPositionGivesAlone) {
  // A long view of every mixture of flags, kinds (both strip sizes), push areas and
  // hidden kinds, placed as a paint pass places it.
  auto& items = objects.CurrentView->Items;
  // A fixed seed builds the same 400-object view on every run, and the default sixteen objects
  // stay at its start.
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  while (items.size() < 400) {
    auto o = std::make_unique<TDisplayObject>();
    o->Kind = static_cast<std::uint8_t>(next(layout::kObjectKindCount));
    o->Visible = next(4) != 0;
    o->PushBounds = next(2) != 0;
    o->IgnorePushBounds = next(6) == 0;
    o->Coords = MakeCoords(next(2) ? "5" : "-3", next(2) ? "2" : "40%", next(2) ? "20" : "30%", "16");
    if (next(5) == 0) o->PushArea = MakeCoords("0", "0", "200", "30");
    items.push_back(std::move(o));
  }
  inputs.SetToggleUp(TPreviewToggle::tbShowAvatar, true);
  // Bounds are written between the walk's calls, as in a pass, so each answer must reflect the
  // objects placed so far. CalcFreeArea recomputes from scratch and serves as the reference.
  TFreeAreaWalk walk(inputs, objects);
  for (std::int32_t i = 0; i < objects.Count(); ++i) {
    const TRect free = walk.FreeArea(i);
    ASSERT_EQ(free, Free(i)) << "at " << i;
    // Only shown objects get bounds, as in a pass; the others keep what they had.
    if (IsShownObject(inputs, At(i))) At(i).Bounds = CalcObjectRect(free, At(i).Coords).Rect;
    // The selected object's marks ask for the next one's area once it is placed.
    if (i % 7 == 3 && i + 1 < objects.Count()) {
      // The same position is asked for here and again at the next step with nothing placed in
      // between, so repeated queries must agree.
      EXPECT_EQ(walk.FreeArea(i + 1), Free(i + 1)) << "after " << i;
    }
  }
  EXPECT_EQ(walk.FreeArea(10), Free(10));  // out of order: worked out afresh
}

TEST(LayoutPass, DefaultCompactViewInTheStandardPreview) {
  auto objects = MakeDefaultLayout();
  TLayoutInputs inputs = Preview(objects.get());
  inputs.SetToggleUp(TPreviewToggle::tbBaloonSign, true);
  inputs.SetToggleUp(TPreviewToggle::tbPluginSigns, true);
  LayOutCurrentView(inputs, *objects);

  // Position 2 gets the strip right of StatusPic, 21 to 322. The avatar at 289 leaves 21 to 289
  // for the nickname, whose bounds match the nickname row resolved earlier, and position 4 gets
  // the whole contact rectangle again. Switched-off objects keep zero bounds.
  auto bounds = [&](const wchar_t* name) { return objects->CurrentView->FindByName(name)->Bounds; };
  EXPECT_EQ(bounds(L"StatusPic"), (TRect{5, 210, 21, 226}));
  EXPECT_EQ(bounds(L"Birthday Baloon"), TRect{});  // switched off: never placed
  EXPECT_EQ(CalcFreeArea(inputs, *objects, 2), (TRect{21, 208, 322, 242}));
  EXPECT_EQ(bounds(L"Avatar"), (TRect{289, 209, 321, 241}));
  EXPECT_EQ(CalcFreeArea(inputs, *objects, 3), (TRect{21, 208, 289, 242}));
  EXPECT_EQ(bounds(L"NickName"), (TRect{24, 210, 227, 226}));
  EXPECT_EQ(CalcFreeArea(inputs, *objects, 4), (TRect{3, 208, 322, 242}));
  EXPECT_EQ(bounds(L"AutorizIcon"), (TRect{305, 208, 321, 224}));
  EXPECT_EQ(bounds(L"ClientTypeIcon"), (TRect{272, 209, 288, 225}));
  EXPECT_EQ(bounds(L"PluginsOverlayArea"), TRect{});
}

// A whole pass with entry heights, offsets and sizes from the ends of the 32-bit range
// (the sanitizer build checks that no step overflows): every object lands inside the
// contact rectangle, or nowhere when that is empty. Negative offsets and sizes never
// come from a file (it holds magnitudes); they give empty rectangles at the near edges.
TEST(LayoutPass, ExtremeHeightsOffsetsAndSizesStayInsideTheEntry) {
  const std::int32_t values[] = {0, 1, -1, kMax, kMin + 1, kMin};
  for (const std::int32_t height : values) {
    for (const std::int32_t value : values) {
      for (int flags = 0; flags < 4; ++flags) {
        auto objects = MakeDefaultLayout();
        objects->CurrentView->Height = height;
        // Every object is shown and pushes. Its push area copies its coordinates with zero
        // offsets, so the push area is present whenever the value is positive.
        for (auto& o : objects->CurrentView->Items) {
          o->Visible = o->PushBounds = true;
          o->Coords.Left = o->Coords.Top = o->Coords.Width = o->Coords.Height = value;
          o->Coords.LeftPercent = o->Coords.HeightPercent = flags & 1;
          o->Coords.LeftFromRight = o->Coords.TopFromBottom = flags & 2;
          o->PushArea = o->Coords;
          o->PushArea.Left = o->PushArea.Top = 0;
        }
        const TLayoutInputs inputs = Preview(objects.get());
        LayOutCurrentView(inputs, *objects);
        const TRect contact = GetContactRect(inputs);
        // An empty contact rectangle leaves no room, so every object's bounds must be empty,
        // whatever the values.
        const bool empty = contact.Right <= contact.Left || contact.Bottom <= contact.Top;
        for (std::int32_t i = 0; i < objects->Count(); ++i) {
          const TRect r = GetObj(*objects, i).Bounds;
          const TRect free = CalcFreeArea(inputs, *objects, i);
          if (empty) {
            ASSERT_TRUE(r.Right <= r.Left || r.Bottom <= r.Top) << height << " " << value << " " << flags;
            continue;
          }
          if (value < 0) {
            ASSERT_TRUE(r.Left >= contact.Left && r.Top >= contact.Top &&
                        (r.Right <= r.Left || r.Bottom <= r.Top))
                << height << " " << value << " " << flags << " object " << i;
          } else {
            ASSERT_TRUE(r.Left >= contact.Left && r.Right <= contact.Right && r.Left <= r.Right &&
                        r.Top >= contact.Top && r.Bottom <= contact.Bottom && r.Top <= r.Bottom)
                << height << " " << value << " " << flags << " object " << i;
          }
          // Free areas must stay within the contact rectangle whether they come from cuts or from
          // a handed-on push area.
          ASSERT_TRUE(free.Left >= contact.Left && free.Right <= contact.Right && free.Top >= contact.Top &&
                      free.Bottom <= contact.Bottom)
              << height << " " << value << " " << flags << " object " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace editor
