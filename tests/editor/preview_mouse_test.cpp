#include "editor/preview_mouse.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "ui/geometry.h"

namespace editor {

void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

namespace {

using layout::TDisplayObject;
using layout::TDisplayObjects;
using layout::TRect;
using Action = THintChange::TAction;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// A 325 x 450 preview whose entry of height 36 spans x 3..322 and y 208..242, with the
// avatar (position 0) and the balloon (position 1) drawn overlapping from x 40 to 50.
class PreviewMouse : public ::testing::Test {
 protected:
  PreviewMouse() {
    objects.CurrentView->Height = 36;
    Draw(0, {10, 210, 50, 240});
    Draw(1, {40, 215, 80, 235});
    inputs.PaintBoxWidth = 325;
    inputs.PaintBoxHeight = 450;
    inputs.FObjects = &objects;
  }
  TDisplayObject& Draw(std::int32_t position, TRect bounds) {
    TDisplayObject& o = GetObj(objects, position);
    o.Visible = true;
    o.Bounds = bounds;
    return o;
  }

  TDisplayObjects objects;
  TLayoutInputs inputs;
};

TEST_F(PreviewMouse, HitTestFindsTheTopMostShownObjectInsideHalfOpenBounds) {
  GetObj(objects, 2).Bounds = {20, 220, 30, 230};  // stored but not visible
  const struct {
    TPoint P;
    std::int32_t Expected;
    std::vector<std::wstring> Names;
  } cases[] = {
      {{10, 210}, 0, {L"Avatar"}},                      // the top-left corner belongs to it
      {{49, 239}, 0, {L"Avatar"}},                      // the last pixel inside
      {{45, 220}, 1, {L"Avatar", L"Birthday Baloon"}},  // the later object is drawn on top
      {{50, 220}, 1, {L"Birthday Baloon"}},             // the avatar's right edge is outside it
      {{20, 240}, -1, {}},                              // the avatar's bottom edge
      {{25, 225}, 0, {L"Avatar"}},                      // the invisible object under it is not hit
      {{100, 225}, -1, {}},                             // empty space in the entry
  };
  for (const auto& c : cases) {
    std::vector<std::wstring> names{L"left over"};
    EXPECT_EQ(ObjectIndexAt(inputs, c.P, &names), c.Expected) << c.P.X << "," << c.P.Y;
    EXPECT_EQ(names, c.Names) << c.P.X << "," << c.P.Y;
    EXPECT_EQ(ObjectIndexAt(inputs, c.P), c.Expected);
  }
}

TEST_F(PreviewMouse, HitTestSeesNothingOutsideTheEntryOrWhenSwitchedOffOrWithNothingOpen) {
  Draw(6, {0, 100, 325, 300});  // Bounds beyond the entry, as a stale or wide object may hold
  EXPECT_EQ(ObjectIndexAt(inputs, {100, 220}), 6);
  EXPECT_EQ(ObjectIndexAt(inputs, {100, 207}), -1);  // above the entry: another sample contact
  EXPECT_EQ(ObjectIndexAt(inputs, {100, 242}), -1);
  EXPECT_EQ(ObjectIndexAt(inputs, {2, 220}), -1);
  EXPECT_EQ(ObjectIndexAt(inputs, {322, 220}), -1);

  inputs.SetToggleUp(TPreviewToggle::tbBaloonSign, true);  // the balloon's button is up
  EXPECT_EQ(ObjectIndexAt(inputs, {45, 220}), 6);
  inputs.SetToggleUp(TPreviewToggle::tbBaloonSign, false);
  GetObj(objects, 6).Visible = false;
  EXPECT_EQ(ObjectIndexAt(inputs, {45, 220}), 1);

  inputs.FObjects = nullptr;
  std::vector<std::wstring> names{L"left over"};
  EXPECT_EQ(ObjectIndexAt(inputs, {45, 220}, &names), -1);
  EXPECT_TRUE(names.empty());
}

TEST_F(PreviewMouse, ANameIsAtAPointWhenAnyShownObjectThereHasIt) {
  EXPECT_TRUE(IsObjectAt(inputs, {45, 220}, L"Avatar"));  // covered by the balloon
  EXPECT_TRUE(IsObjectAt(inputs, {45, 220}, L"BIRTHDAY baloon"));
  EXPECT_FALSE(IsObjectAt(inputs, {60, 220}, L"Avatar"));
  EXPECT_FALSE(IsObjectAt(inputs, {45, 220}, L"Birthday"));
  EXPECT_FALSE(IsObjectAt(inputs, {45, 220}, L""));
  GetObj(objects, 1).Name.clear();
  EXPECT_FALSE(IsObjectAt(inputs, {60, 220}, L""));  // even where an object has no name
}

TEST(PercentAndPixels, ConvertOnlyThePercentAxesAndTruncate) {
  const struct {
    TPoint In;
    std::int32_t Width, Height;
    TPercentAxes Percent;
    TPoint Pixels;    // PercentToPixels(In)
    TPoint Percents;  // PixelsToPercent(In)
  } cases[] = {
      {{10, 50}, 268, 30, {true, false}, {26, 50}, {3, 50}},
      {{53, 26}, 268, 268, {true, true}, {142, 69}, {19, 9}},
      {{-53, 7}, 268, 30, {true, true}, {-142, 2}, {-19, 23}},  // toward zero on both sides
      {{150, 5}, 200, 10, {false, false}, {150, 5}, {150, 5}},
      // Nothing is limited to 100 percent; the layout does that.
      {{1000, 1000}, 100, 10, {true, true}, {1000, 100}, {1000, 10000}},
      // No size: pixels stay, there is no percentage of nothing.
      {{53, 26}, 0, -2, {true, true}, {0, 0}, {53, 26}},
      // Beyond 32 bits the results stop at its ends.
      {{1000, -1000}, kMax, kMax, {true, true}, {kMax, kMin}, {0, 0}},
      {{kMax, kMin}, 1, 1, {true, true}, {21474836, -21474836}, {kMax, kMin}},
  };
  for (const auto& c : cases) {
    TPoint p = c.In;
    PercentToPixels(p, c.Width, c.Height, c.Percent);
    EXPECT_EQ(p, c.Pixels) << c.In.X << "," << c.In.Y << " in " << c.Width << "x" << c.Height;
    p = c.In;
    PixelsToPercent(p, c.Width, c.Height, c.Percent);
    EXPECT_EQ(p, c.Percents) << c.In.X << "," << c.In.Y << " in " << c.Width << "x" << c.Height;
  }
}

// The X and Y up-downs of the panel: 16-bit positions kept within 0 to 1000.
class Boxes : public TOffsetBoxes {
 public:
  explicit Boxes(TPoint start) : positions_{Position(start.X), Position(start.Y)} {}
  TPoint Positions() const override { return positions_; }
  void SetX(std::int32_t value) override {
    positions_.X = Position(value);
    ++sets;
  }
  void SetY(std::int32_t value) override {
    positions_.Y = Position(value);
    ++sets;
  }
  int sets = 0;

 private:
  static std::int32_t Position(std::int32_t value) { return ui::UpDownPosition(value, 0, 1000); }
  TPoint positions_;
};

constexpr TPoint kPress{500, 300};  // screen pixels

TEST(Drag, OnlyTheLeftButtonAloneOnAShownObjectDrags) {
  const struct {
    ui::TShiftState Shift;
    std::int32_t Hit;
    bool Drags;
  } cases[] = {
      {ui::ssLeft, 0, true},
      {ui::ssLeft, 7, true},
      {ui::ssLeft, -1, false},
      {ui::ssRight, 0, false},
      {ui::ssMiddle, 0, false},
      {ui::ssLeft | ui::ssCtrl, 0, false},
      {ui::ssLeft | ui::ssShift, 0, false},
      {ui::ssLeft | ui::ssAlt, 0, false},
      {ui::ssLeft | ui::ssRight, 0, false},
      {ui::ssLeft | ui::ssDouble, 0, false},
      {{}, 0, false},
  };
  for (const auto& c : cases) {
    TDragState drag;
    drag.Dragging = true;  // a drag still running: every press decides anew
    EXPECT_EQ(drag.Press(c.Shift, c.Hit), c.Drags) << int{c.Shift.Bits()} << " on " << c.Hit;
    EXPECT_EQ(drag.Dragging, c.Drags);
    EXPECT_EQ(drag.StepDue({kPress.X + 1, kPress.Y}), c.Drags);
  }
}

TEST(Drag, PercentOffsetsFollowTheCursorFromTheStartOfTheDrag) {
  const TRect free{3, 208, 271, 242};  // 268 x 34
  Boxes boxes({10, 4});
  TDragState drag;
  ASSERT_TRUE(drag.Press(ui::ssLeft, 0));
  drag.Start(kPress, free, {true, false}, boxes);
  EXPECT_EQ(drag.DragStartOffset, (TPoint{26, 4}));
  EXPECT_EQ(drag.DragLastCursor, kPress);
  const TOffsetAxes axes{{true, false}, false, false};

  EXPECT_FALSE(drag.StepDue(kPress));
  ASSERT_TRUE(drag.StepDue({kPress.X + 27, kPress.Y}));
  EXPECT_TRUE(drag.Step({kPress.X + 27, kPress.Y}, free, axes, boxes));  // 53 pixels
  EXPECT_EQ(boxes.Positions(), (TPoint{19, 4}));
  EXPECT_EQ(drag.DragLastCursor, (TPoint{kPress.X + 27, kPress.Y}));
  EXPECT_FALSE(drag.StepDue({kPress.X + 27, kPress.Y}));

  EXPECT_TRUE(drag.Step(kPress, free, axes, boxes));  // back to 26 pixels
  EXPECT_EQ(boxes.Positions(), (TPoint{9, 4}));       // not 10: the percentage is truncated
  EXPECT_TRUE(drag.Step({kPress.X + 3, kPress.Y + 2}, free, axes, boxes));
  EXPECT_EQ(boxes.Positions(), (TPoint{10, 6}));  // 29 pixels and 4 + 2 pixels

  drag.Release();
  EXPECT_FALSE(drag.StepDue({kPress.X + 50, kPress.Y}));
}

TEST(Drag, OffsetsFromTheFarEdgeMoveAgainstTheCursor) {
  const TRect free{3, 208, 322, 242};
  const struct {
    bool XFromRight, YFromBottom;
    TPoint Cursor;
    TPoint Expected;
  } cases[] = {
      {true, false, {kPress.X + 10, kPress.Y}, {90, 50}},   // 10 to the right lowers X from the right
      {false, false, {kPress.X, kPress.Y - 5}, {100, 45}},  // 5 up lowers Y from the top
      {false, true, {kPress.X, kPress.Y - 5}, {100, 55}},
      {false, false, {kPress.X + 10, kPress.Y + 5}, {110, 55}},
      {true, true, {kPress.X - 10, kPress.Y + 5}, {110, 45}},
  };
  for (const auto& c : cases) {
    Boxes boxes({100, 50});
    TDragState drag;
    drag.Press(ui::ssLeft, 3);
    drag.Start(kPress, free, {}, boxes);
    EXPECT_TRUE(drag.Step(c.Cursor, free, {{}, c.XFromRight, c.YFromBottom}, boxes));
    EXPECT_EQ(boxes.Positions(), c.Expected) << c.XFromRight << c.YFromBottom;
  }
}

TEST(Drag, ValuesStopAtTheBoxesEndsAndAStepThatChangesNothingSaysSo) {
  const TRect free{3, 208, 322, 242};
  Boxes boxes({5, 1000});
  TDragState drag;
  drag.Press(ui::ssLeft, 0);
  drag.Start(kPress, free, {}, boxes);
  EXPECT_TRUE(drag.Step({kPress.X - 8, kPress.Y + 1}, free, {}, boxes));  // past the left edge
  EXPECT_EQ(boxes.Positions(), (TPoint{0, 1000}));
  EXPECT_FALSE(drag.Step({kPress.X - 20, kPress.Y + 9}, free, {}, boxes));  // no repaint needed
  EXPECT_EQ(boxes.sets, 4);                                                 // set all the same
  EXPECT_TRUE(drag.Step({kPress.X - 4, kPress.Y + 9}, free, {}, boxes));
  EXPECT_EQ(boxes.Positions(), (TPoint{1, 1000}));
}

TEST(Drag, FarDragsInPercentDoNotWrapThrough16Bits) {
  // One pixel of a 1-pixel-wide area is 100 percent: 656 pixels are 65600 percent,
  // whose low 16 bits alone would read 64, and -655 pixels would read 36.
  const TRect free{3, 208, 4, 209};
  const struct {
    TPoint Cursor;
    TPoint Expected;
  } cases[] = {
      {{kPress.X + 656, kPress.Y + 656}, {1000, 1000}},
      {{kPress.X - 655, kPress.Y - 655}, {0, 0}},
  };
  for (const auto& c : cases) {
    Boxes boxes({0, 0});
    TDragState drag;
    drag.Press(ui::ssLeft, 0);
    drag.Start(kPress, free, {true, true}, boxes);
    drag.Step(c.Cursor, free, {{true, true}, false, false}, boxes);
    EXPECT_EQ(boxes.Positions(), c.Expected) << c.Cursor.X - kPress.X;
  }
}

TEST(Drag, APercentAxisWithoutSizeKeepsItsValueWhileTheOtherMoves) {
  const struct {
    TRect Free;
    TPoint Expected;
  } cases[] = {
      {{3, 208, 3, 242}, {40, 14}},    // no width: X stays, Y moves from 10 to 5 of 34 pixels
      {{3, 225, 322, 225}, {42, 30}},  // entry height 2: no height; X from 127 to 137 of 319
      {{3, 226, 322, 224}, {42, 30}},  // entry height 0: inverted
  };
  for (const auto& c : cases) {
    Boxes boxes({40, 30});
    TDragState drag;
    drag.Press(ui::ssLeft, 0);
    drag.Start(kPress, c.Free, {true, true}, boxes);
    drag.Step({kPress.X + 10, kPress.Y - 5}, c.Free, {{true, true}, false, false}, boxes);
    EXPECT_EQ(boxes.Positions(), c.Expected)
        << c.Free.Right - c.Free.Left << "x" << c.Free.Bottom - c.Free.Top;
  }
}

TEST_F(PreviewMouse, TheWheelSizesTheSelectedObjectWhereverItIsUnderTheCursor) {
  const struct {
    TPoint P;
    std::int32_t Selection;
    bool Shift;
    std::int32_t Delta;
    std::optional<TWheelStep> Expected;
  } cases[] = {
      {{20, 220}, 0, false, 120, TWheelStep{false, 1}},
      {{20, 220}, 0, true, 120, TWheelStep{true, 1}},
      {{20, 220}, 0, false, -240, TWheelStep{false, -1}},
      {{20, 220}, 0, true, 0, TWheelStep{true, 0}},
      {{45, 220}, 0, false, 120, TWheelStep{false, 1}},  // the balloon drawn over it does not matter
      {{45, 220}, 1, false, -1, TWheelStep{false, -1}},
      {{60, 220}, 0, false, 120, std::nullopt},  // over another object
      {{100, 220}, 0, false, 120, std::nullopt},
      {{20, 220}, -1, false, 120, std::nullopt},
      {{-1, 220}, 0, false, 120, std::nullopt},  // outside the paint box
      {{325, 220}, 0, false, 120, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto step = WheelStepAt(inputs, c.P, c.Selection, c.Shift, c.Delta);
    SCOPED_TRACE(std::to_string(c.P.X) + " selection " + std::to_string(c.Selection));
    ASSERT_EQ(step.has_value(), c.Expected.has_value());
    if (step) {
      EXPECT_EQ(step->Height, c.Expected->Height);
      EXPECT_EQ(step->Delta, c.Expected->Delta);
    }
  }
  inputs.PaintBoxWidth = 15;  // the object reaches beyond a narrower paint box
  EXPECT_FALSE(WheelStepAt(inputs, {20, 220}, 0, false, 120));
  inputs.FObjects = nullptr;
  EXPECT_FALSE(WheelStepAt(inputs, {12, 220}, 0, false, 120));
}

TEST_F(PreviewMouse, TheHintNamesTheObjectUnderTheIdleCursor) {
  const struct {
    TPoint P;
    ui::TShiftState Shift;
    std::wstring Shown;
    Action Expected;
    std::wstring Text;
  } cases[] = {
      {{20, 220}, {}, L"", Action::Show, L"Avatar"},
      {{45, 220}, {}, L"Avatar", Action::Show, L"Birthday Baloon"},  // the object on top
      {{20, 220}, {}, L"Avatar", Action::Keep, L""},
      {{20, 220}, {}, L"avatar", Action::Show, L"Avatar"},  // exactly as stored
      {{100, 220}, {}, L"Avatar", Action::Clear, L""},
      {{20, 220}, ui::ssLeft, L"Avatar", Action::Clear, L""},
      {{20, 220}, ui::ssShift, L"", Action::Clear, L""},
      {{20, 220}, ui::ssCtrl, L"", Action::Clear, L""},
      {{20, 220}, ui::ssAlt, L"", Action::Clear, L""},
  };
  for (const auto& c : cases) {
    const THintChange change = HintChangeAt(inputs, c.P, c.Shift, c.Shown);
    EXPECT_EQ(change.Action, c.Expected) << c.P.X << " shift " << int{c.Shift.Bits()};
    EXPECT_EQ(change.Text, c.Text);
  }
  inputs.FObjects = nullptr;
  EXPECT_EQ(HintChangeAt(inputs, {20, 220}, {}, L"Avatar").Action, Action::Clear);
}

}  // namespace
}  // namespace editor
