/*
 * Turns mouse positions on the preview into object hits, offset conversions, drag steps, wheel
 * steps and hint changes, with no window involved. ObjectIndexAt is the one hit test: IsObjectAt,
 * WheelStepAt and HintChangeAt all go through it, so they agree on what lies under a point. A drag
 * is driven in order: Press decides whether it runs, Start records the cursor and the boxes'
 * values in pixels, each move passes StepDue and StaysOn before Step, and Release ends it. Step
 * writes only through TOffsetBoxes.
 */
#include "editor/preview_mouse.h"

#include <algorithm>
#include <limits>

#include "ui/form_text.h"

namespace editor {
namespace {

using layout::TDisplayObject;
using layout::TRect;

// Products and sums of 32-bit values are exact in 64 bits; only the result is clamped.
using Wide = std::int64_t;

// An up-down takes only the low 16 bits of what it is given: a larger value has to
// reach it as the 16-bit end it lies beyond, never wrapped.
std::int32_t To16Bits(std::int32_t value) {
  // For example, 40000 reaches the box as 32767 and -40000 as -32768.
  return std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                  std::numeric_limits<std::int16_t>::max());
}

std::int32_t WidthOf(const TRect& R) { return Saturate(Wide{R.Right} - R.Left); }
std::int32_t HeightOf(const TRect& R) { return Saturate(Wide{R.Bottom} - R.Top); }

std::int32_t ToPixels(std::int32_t percent, std::int32_t size) {
  // The product is taken in 64 bits, then truncated toward zero: 33 percent of 250 gives 8250 /
  // 100 = 82, and -33 gives -82.
  return Saturate(Wide{percent} * size / 100);
}

// Callers pass only a positive size. The round trip loses: 82 pixels of 250 gives 8200 / 250 = 32,
// not 33, which is why Step starts from the press values.
std::int32_t ToPercent(std::int32_t pixels, std::int32_t size) { return Saturate(Wide{pixels} * 100 / size); }

// The offset moved by the cursor's way; from the far edge it moves the other way, so
// the object follows the cursor whichever edge it is measured from.
std::int32_t Moved(std::int32_t start, std::int32_t startCursor, std::int32_t cursor, bool fromFarEdge) {
  const Wide way = Wide{cursor} - startCursor;
  // Start 100 with the cursor 15 further right gives 115, or 85 when measured from the far edge.
  return Saturate(fromFarEdge ? start - way : start + way);
}

}  // namespace

bool IsPointInside(const TRect& R, TPoint P) {
  return R.Left <= P.X && P.X < R.Right && R.Top <= P.Y && P.Y < R.Bottom;
}

std::int32_t ObjectIndexAt(const TLayoutInputs& inputs, TPoint P, std::vector<std::wstring>* Names) {
  std::int32_t result = -1;
  if (Names) Names->clear();
  if (inputs.FObjects == nullptr) return -1;
  // A Bounds reaching outside the contact rectangle hits nothing there.
  if (!IsPointInside(GetContactRect(inputs), P)) return -1;
  for (std::int32_t i = 0; i < inputs.FObjects->Count(); ++i) {
    const TDisplayObject& o = GetObj(*inputs.FObjects, i);
    if (!IsShownObject(inputs, o) || !IsPointInside(o.Bounds, P)) continue;
    if (Names) Names->push_back(o.Name);
    result = i;  // the later one is drawn over the earlier
  }
  return result;
}

bool IsObjectAt(const TLayoutInputs& inputs, TPoint P, std::wstring_view Name) {
  if (Name.empty()) return false;
  std::vector<std::wstring> names;
  ObjectIndexAt(inputs, P, &names);
  return std::any_of(names.begin(), names.end(),
                     [Name](const std::wstring& n) { return ui::SameName(n, Name); });
}

void PercentToPixels(TPoint& Offset, std::int32_t Width, std::int32_t Height, TPercentAxes Percent) {
  if (Percent.X) Offset.X = ToPixels(Offset.X, Width);
  if (Percent.Y) Offset.Y = ToPixels(Offset.Y, Height);
}

void PixelsToPercent(TPoint& Offset, std::int32_t Width, std::int32_t Height, TPercentAxes Percent) {
  // With no size the value stays in pixels; Step relies on this and then leaves the box alone.
  if (Percent.X && Width > 0) Offset.X = ToPercent(Offset.X, Width);
  if (Percent.Y && Height > 0) Offset.Y = ToPercent(Offset.Y, Height);
}

bool IsDragPress(ui::TShiftState Shift) { return Shift == ui::ssLeft; }

bool TDragState::Press(ui::TShiftState Shift, std::int32_t Hit) {
  Dragging = IsDragPress(Shift) && Hit >= 0;
  return Dragging;
}

void TDragState::Start(TPoint Cursor, const TRect& Free, TPercentAxes Percent, const TOffsetBoxes& Boxes) {
  DragStartCursor = Cursor;
  DragLastCursor = Cursor;
  DragStartOffset = Boxes.Positions();
  // Step adds cursor pixels to these, so percent axes are turned into pixels once here.
  PercentToPixels(DragStartOffset, WidthOf(Free), HeightOf(Free), Percent);
}

// Repeated move events at the same position make no step.
bool TDragState::StepDue(TPoint Cursor) const { return Dragging && Cursor != DragLastCursor; }

bool TDragState::StaysOn(const TDisplayObject* Selected) {
  // Compared by pointer; DragObject is set by the caller after Press.
  if (Selected != DragObject) Dragging = false;
  return Dragging;
}

bool TDragState::Step(TPoint Cursor, const TRect& Free, TOffsetAxes Axes, TOffsetBoxes& Boxes) {
  const std::int32_t w = WidthOf(Free), h = HeightOf(Free);
  TPoint next{Moved(DragStartOffset.X, DragStartCursor.X, Cursor.X, Axes.XFromRight),
              Moved(DragStartOffset.Y, DragStartCursor.Y, Cursor.Y, Axes.YFromBottom)};
  PixelsToPercent(next, w, h, Axes.Percent);
  const bool xKept = Axes.Percent.X && w <= 0;
  const bool yKept = Axes.Percent.Y && h <= 0;

  // Compared afterwards, so a box that clamps to its range and stays unchanged causes no repaint.
  const TPoint before = Boxes.Positions();
  if (!xKept) Boxes.SetX(To16Bits(next.X));
  if (!yKept) Boxes.SetY(To16Bits(next.Y));
  DragLastCursor = Cursor;
  return Boxes.Positions() != before;
}

std::optional<TWheelStep> WheelStepAt(const TLayoutInputs& inputs, TPoint P, std::int32_t Selection,
                                      bool ShiftKey, std::int32_t WheelDelta) {
  const TRect preview{0, 0, inputs.PaintBoxWidth, inputs.PaintBoxHeight};
  if (!IsPointInside(preview, P)) return std::nullopt;
  if (inputs.FObjects == nullptr || Selection < 0) return std::nullopt;
  // The selected object counts even where another is drawn over it at P.
  if (!IsObjectAt(inputs, P, GetObj(*inputs.FObjects, Selection).Name)) return std::nullopt;
  // Only the sign is kept: a delta of 240 and one of 120 both move the box by one.
  return TWheelStep{ShiftKey, (WheelDelta > 0) - (WheelDelta < 0)};
}

THintChange HintChangeAt(const TLayoutInputs& inputs, TPoint P, ui::TShiftState Shift,
                         std::wstring_view Shown) {
  using enum THintChange::TAction;
  if (!Shift.Empty() || inputs.FObjects == nullptr) return {Clear, {}};
  const std::int32_t i = ObjectIndexAt(inputs, P);
  if (i < 0) return {Clear, {}};
  const std::wstring& name = GetObj(*inputs.FObjects, i).Name;
  // The exact same name keeps the hint, so it is not reactivated on every move over one object.
  if (name == Shown) return {Keep, {}};
  return {Show, name};
}

}  // namespace editor
