#pragma once
// What the mouse does on the preview, without the window: which object lies under a
// point, the conversion of offsets between percent and pixels of a free area, the
// drag of the selected object and the wheel step that sizes it.
//
// The preview changes an object only through the property panel's X and Y boxes
// (TOffsetBoxes here), so the drag computes box values and leaves writing the object
// to the panel. Every drag step starts again from the values at the press, so rounding
// in percent mode does not add up over many steps.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/layout_algorithm.h"
#include "layout/display_objects.h"
#include "ui/input.h"

namespace editor {

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

// Half-open: Left <= X < Right and Top <= Y < Bottom.
bool IsPointInside(const layout::TRect& R, TPoint P);

// The position in the current view of the top-most shown object whose last drawn
// Bounds hold P, or -1; none outside the contact rectangle or with no configuration
// open. When Names is given it receives the names of all shown objects under P, in
// list order.
std::int32_t ObjectIndexAt(const TLayoutInputs& inputs, TPoint P, std::vector<std::wstring>* Names = nullptr);

// Whether an object named Name (letter case aside) is among the shown objects under
// P, also where a later object is drawn over it.
bool IsObjectAt(const TLayoutInputs& inputs, TPoint P, std::wstring_view Name);

// Which of the two offsets are percentages of the free area (cbLeftRelative and
// cbTopRelative).
struct TPercentAxes {
  bool X = false;
  bool Y = false;
};

// Offsets in percent of a Width x Height free area turned into pixels, and back.
// Divisions truncate toward zero; results beyond 32 bits stop at its ends. An axis
// that is not in percent is left alone, and so is one whose free area has no size
// (there is no percentage of nothing).
void PercentToPixels(TPoint& Offset, std::int32_t Width, std::int32_t Height, TPercentAxes Percent);
void PixelsToPercent(TPoint& Offset, std::int32_t Width, std::int32_t Height, TPercentAxes Percent);

// How the selected object's X and Y are measured: in percent or pixels
// (cbLeftRelative, cbTopRelative), from the left/top or from the right/bottom
// (cbOffsetFromLeft, cbOffsetFromTop, which read "offset from right/bottom").
struct TOffsetAxes {
  TPercentAxes Percent;
  bool XFromRight = false;
  bool YFromBottom = false;
};

// The panel's X and Y up-down boxes. Setting a box applies the panel to the selected
// object; a box keeps its value within its own range.
class TOffsetBoxes {
 public:
  virtual ~TOffsetBoxes() = default;
  virtual TPoint Positions() const = 0;
  virtual void SetX(std::int32_t value) = 0;
  virtual void SetY(std::int32_t value) = 0;
};

// Only the left button alone, with no key held and not the second press of a double
// click, drags.
bool IsDragPress(ui::TShiftState Shift);

// The state of a drag with the left button; cursor positions in screen pixels.
struct TDragState {
  bool Dragging = false;
  TPoint DragStartCursor;
  TPoint DragLastCursor;
  TPoint DragStartOffset;  // the boxes' values at the press, in pixels of the free area
  // The object the press selected, which the drag moves. The steps set the panel's
  // boxes, which write whatever object is selected; so a drag ends once the selection
  // is another object.
  const layout::TDisplayObject* DragObject = nullptr;

  // Every press sets Dragging anew and returns it: a drag press on a shown object (Hit
  // at least 0) drags, so any other press ends a drag that was running.
  bool Press(ui::TShiftState Shift, std::int32_t Hit);
  // Records the start of the drag that Press began: the cursor and the boxes' values
  // in pixels of the selected object's free area.
  void Start(TPoint Cursor, const layout::TRect& Free, TPercentAxes Percent, const TOffsetBoxes& Boxes);
  // Whether a move to Cursor makes a drag step: while dragging, once per new position.
  bool StepDue(TPoint Cursor) const;
  // Ends the drag when Selected is not DragObject; whether the drag goes on.
  bool StaysOn(const layout::TDisplayObject* Selected);
  // Moves the object by the cursor's way from the press, sets X and then Y, and tells
  // whether either box now holds another value than before. Along a percent axis
  // whose free area has no size the box keeps its value. Values reach the boxes
  // clamped to 16 bits, so that a far drag stops at a box's end instead of wrapping.
  bool Step(TPoint Cursor, const layout::TRect& Free, TOffsetAxes Axes, TOffsetBoxes& Boxes);
  void Release() { Dragging = false; }
};

// A wheel turn over the preview that sizes the selected object: the box (udWidth, or
// udHeight with the Shift key) moves by Delta.
struct TWheelStep {
  bool Height = false;
  std::int32_t Delta = 0;
};

// The step for a wheel turn at P (preview coordinates), or none when the turn is not
// for the preview: P outside the paint box, nothing open, nothing selected, or the
// selected object not under P.
std::optional<TWheelStep> WheelStepAt(const TLayoutInputs& inputs, TPoint P, std::int32_t Selection,
                                      bool ShiftKey, std::int32_t WheelDelta);

// What a mouse move does to the preview's hint, which names the object under the
// cursor; the hint is cleared while a button or a key is held.
struct THintChange {
  enum class TAction { Keep, Show, Clear };
  TAction Action = TAction::Keep;
  std::wstring Text;  // for Show
};
THintChange HintChangeAt(const TLayoutInputs& inputs, TPoint P, ui::TShiftState Shift,
                         std::wstring_view Shown);

}  // namespace editor
