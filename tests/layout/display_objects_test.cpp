/*
 * Tests the display-object model, in which a configuration owns a compact and a full view of
 * sixteen objects each and points its current view at one of them. The tests cover the blank
 * starting state, lookup by name, and swapping with renumbering. They also cover range checks and
 * their messages, position-by-position copying between views, the push-area test and the mapping
 * from name to kind.
 */
#include "layout/display_objects.h"

#include <gtest/gtest.h>

namespace layout {
namespace {

// Names in list order, used to show that a refused or self exchange leaves the order as it was.
std::vector<std::wstring> NamesOf(const TDisplayObjectsInternal& view) {
  std::vector<std::wstring> names;
  for (const auto& o : view.Items) names.push_back(o->Name);
  return names;
}

TEST(TDisplayObjects, NewConfigurationHoldsSixteenBlankObjectsPerView) {
  TDisplayObjects config;
  EXPECT_FALSE(config.ShowDelimiter);
  EXPECT_EQ(config.CurrentView, config.FCompactViewProps.get());
  EXPECT_EQ(config.Count(), 16);
  for (const TDisplayObjectsInternal* view : {config.FCompactViewProps.get(), config.FFullViewProps.get()}) {
    EXPECT_EQ(view->Height, 0);
    ASSERT_EQ(view->Count(), 16);
    for (int k = 0; k < 16; ++k) {
      const TDisplayObject& o = view->GetItem(k);
      EXPECT_EQ(o.Name, ObjectNames[k]);
      // Object k takes ObjectNames[k] and kind k, yet every Index is 0: a new view is not numbered
      // until an exchange renumbers it.
      EXPECT_EQ(o.Kind, k);
      EXPECT_FALSE(o.Visible || o.PushBounds || o.IgnorePushBounds || o.MultiLine || o.Locked);
      EXPECT_EQ(o.Coords, TObjectCoords{});
      EXPECT_EQ(o.PushArea, TObjectCoords{});
      EXPECT_EQ(o.Bounds, TRect{});
      EXPECT_EQ(o.Index, 0);
    }
  }
  EXPECT_EQ(config.FCompactViewProps->Name, L"CompactView");
  EXPECT_EQ(config.FFullViewProps->Name, L"FullView");
}

TEST(TDisplayObjectsInternal, FindByNameIsCaseSensitive) {
  TDisplayObjectsInternal view(L"FullView");
  EXPECT_EQ(view.FindByName(L"avatar"), nullptr);
  ASSERT_NE(view.FindByName(L"Avatar"), nullptr);
  EXPECT_EQ(view.FindByName(L"Avatar")->Kind, 0);
  // Lookup is by exact case; a new full view holds Avatar as kind 0 at the front and VideoCall at
  // position 15.
  EXPECT_EQ(view.FindByName(L"VideoCall"), &view.GetItem(15));
}

TEST(TDisplayObjectsInternal, ExchangeSwapsAndRenumbers) {
  TDisplayObjectsInternal view(L"FullView");
  TDisplayObject* avatar = &view.GetItem(0);
  // The objects themselves change places, each keeping its Kind, and then every Index is set to
  // its new position.
  view.Exchange(0, 15);
  EXPECT_EQ(view.GetItem(0).Name, L"VideoCall");
  EXPECT_EQ(view.GetItem(0).Kind, 15);
  EXPECT_EQ(&view.GetItem(15), avatar);  // objects move, they are not copied
  for (int i = 0; i < 16; ++i) EXPECT_EQ(view.GetItem(i).Index, i);

  const auto before = NamesOf(view);
  view.Exchange(3, 3);
  EXPECT_EQ(NamesOf(view), before);
}

TEST(TDisplayObjectsInternal, PositionsOutsideTheListFailWithTheListIndexError) {
  TDisplayObjectsInternal view(L"CompactView");
  const struct {
    std::int32_t position;
    const wchar_t* message;
  } cases[] = {{16, L"List index out of bounds (16)"}, {-1, L"List index out of bounds (-1)"}};
  for (const auto& c : cases) {
    try {
      view.GetItem(c.position);
      ADD_FAILURE() << "no error for " << c.position;
    } catch (const ListIndexError& e) {
      // The message carries the rejected position in parentheses, for 16 and for -1 alike.
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // Exchange checks both positions before it changes anything.
  const auto before = NamesOf(view);
  EXPECT_THROW(view.Exchange(0, 16), ListIndexError);
  EXPECT_THROW(view.Exchange(-1, 0), ListIndexError);
  EXPECT_EQ(NamesOf(view), before);
  // Index 0 still reading 0 shows no renumbering happened either.
  EXPECT_EQ(view.GetItem(0).Index, 0);
  TDisplayObjects config;
  // The configuration's own GetItem checks the range the same way.
  EXPECT_THROW(config.GetItem(16), ListIndexError);
}

TEST(TDisplayObjects, SetCurrentViewAcceptsOnlyItsOwnViews) {
  TDisplayObjects config;
  config.SetCurrentView(config.FFullViewProps.get());
  EXPECT_EQ(config.CurrentView, config.FFullViewProps.get());

  TDisplayObjectsInternal stranger(L"FullView");
  try {
    // A view with a valid name but not owned by the configuration is refused with a LayoutError,
    // and the current view stays the full view set above.
    config.SetCurrentView(&stranger);
    ADD_FAILURE() << "a foreign view was accepted";
  } catch (const LayoutError& e) {
    EXPECT_EQ(e.Message(),
              L"\x043C\x043E\x0436\x043D\x043E \x0443\x043A\x0430\x0437\x0430\x0442\x044C \x0442\x043E\x043B"
              L"\x044C\x043A\x043E FFullViewProps \x0438\x043B\x0438 FCompactViewProps");
  }
  EXPECT_EQ(config.CurrentView, config.FFullViewProps.get());
}

TEST(TDisplayObjects, CopyViewPropsCopiesByPositionButKeepsLockedAndIndex) {
  TDisplayObjects config;
  TDisplayObjectsInternal& source = *config.FFullViewProps;
  TDisplayObjectsInternal& dest = *config.FCompactViewProps;
  source.Height = 40;
  source.Exchange(0, 6);  // NickName first, Avatar at 6
  TDisplayObject& first = source.GetItem(0);
  first.Visible = first.PushBounds = first.IgnorePushBounds = first.MultiLine = true;
  first.Coords = {true, true, false, true, false, true, 1, 2, 3, 4};
  first.PushArea = {false, false, true, false, true, false, 5, 6, 70, 80};
  first.Bounds = {1, 2, 3, 4};
  first.Locked = true;
  // The destination's lock at position 1 must survive the copy, and the source's lock at position
  // 0 must not travel with the object.
  dest.GetItem(1).Locked = true;

  TDisplayObjects::CopyViewProps(source, dest);
  EXPECT_EQ(dest.Height, 40);
  EXPECT_EQ(NamesOf(dest), NamesOf(source));
  const TDisplayObject& copied = dest.GetItem(0);
  // Kind 6 belongs to the object swapped to the front of the source, so Kind is copied along with
  // the name.
  EXPECT_EQ(copied.Kind, 6);
  EXPECT_TRUE(copied.Visible && copied.PushBounds && copied.IgnorePushBounds && copied.MultiLine);
  EXPECT_EQ(copied.Coords, first.Coords);
  EXPECT_EQ(copied.PushArea, first.PushArea);
  EXPECT_EQ(copied.Bounds, first.Bounds);
  EXPECT_FALSE(copied.Locked);         // stays with the position
  EXPECT_TRUE(dest.GetItem(1).Locked);
  EXPECT_EQ(copied.Index, 0);          // dest was never renumbered
  // Position 6 keeps Index 0 although the source object there was renumbered to 6.
  EXPECT_EQ(dest.GetItem(6).Index, 0);
}

TEST(TDisplayObjects, CopyViewPropsBetweenViewsOfDifferentSizesChangesNothing) {
  TDisplayObjectsInternal source(L"FullView");
  // A seventeenth object makes the sizes differ, so neither Height nor the first object of the
  // destination changes.
  source.Items.push_back(std::make_unique<TDisplayObject>());
  source.Height = 99;
  source.GetItem(0).Visible = true;
  TDisplayObjectsInternal dest(L"CompactView");
  TDisplayObjects::CopyViewProps(source, dest);
  EXPECT_EQ(dest.Height, 0);
  EXPECT_FALSE(dest.GetItem(0).Visible);
}

TEST(IsPushAreaPresent, NeedsWidthAboveLeftAndHeightAboveTop) {
  const struct {
    TObjectCoords area;
    bool present;
  } cases[] = {
      {{.Left = 0, .Top = 0, .Width = 60, .Height = 20}, true},
      {{.Left = 10, .Top = 0, .Width = 5, .Height = 100}, false},
      {{}, false},
      {{.Left = 0, .Top = 0, .Width = 60, .Height = 0}, false},
      {{.Left = 5, .Top = 5, .Width = 6, .Height = 6}, true},
      {{.Left = 5, .Top = 5, .Width = 5, .Height = 6}, false},
      {{true, true, true, true, true, true, 0, 0, 60, 20}, true},
      {{true, true, true, true, true, true, 10, 0, 5, 20}, false},
  };
  // Present only when Width exceeds Left and Height exceeds Top, whatever the percent and edge
  // flags: 6 against 5 passes, while 5 against 5, 5 against 10 and a zero height fail.
  for (const auto& c : cases) {
    EXPECT_EQ(IsPushAreaPresent(c.area), c.present)
        << c.area.Left << "," << c.area.Top << "," << c.area.Width << "," << c.area.Height;
  }
}

TEST(KindOfName, UnknownNamesAreKindZero) {
  EXPECT_EQ(KindOfName(L"VideoCall"), 15);
  // Only the listed spelling "Birthday Baloon" gives kind 1; "Birthday Balloon" is unknown and
  // falls to 0, the same kind as Avatar.
  EXPECT_EQ(KindOfName(L"Birthday Baloon"), 1);
  EXPECT_EQ(KindOfName(L"Birthday Balloon"), 0);
}

}  // namespace
}  // namespace layout
