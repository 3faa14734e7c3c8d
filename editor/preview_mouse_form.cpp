// The preview's mouse on the editor window: a press selects the object under the
// cursor, a drag with the left button moves it, the wheel sizes it, and the hint names
// it. Objects change only through the panel's up-downs, whose change events apply the
// panel to the selected object and repaint.
#include "editor/main_form.h"
#include "editor/preview_mouse.h"

namespace editor {
namespace {

// The object's own X and Y boxes, also while the push-area page is shown.
class TPanelOffsetBoxes : public TOffsetBoxes {
 public:
  TPanelOffsetBoxes(ui::TUpDown& x, ui::TUpDown& y) : x_(x), y_(y) {}
  TPoint Positions() const override { return {x_.Position(), y_.Position()}; }
  void SetX(std::int32_t value) override { x_.SetPosition(value); }
  void SetY(std::int32_t value) override { y_.SetPosition(value); }

 private:
  ui::TUpDown& x_;
  ui::TUpDown& y_;
};

TPoint CursorOnScreen() {
  POINT c{};
  GetCursorPos(&c);
  return {c.x, c.y};
}

}  // namespace

void TNimbrelEditorForm::FormKeyDown(ui::TObject*, std::uint16_t&, ui::TShiftState) {}

void TNimbrelEditorForm::pbDrawingAreaMouseDown(ui::TObject*, ui::TMouseButton, ui::TShiftState Shift, int X,
                                                int Y) {
  std::int32_t hit = -1;
  if (FObjects) {
    hit = ObjectIndexAt(PreviewLayoutInputs(), {X, Y});
    if (hit >= 0) {
      lbObjects->SetItemIndex(hit);
      // Shows the object in the panel and repaints, as a pick in the list does.
      lbObjectsMouseDown(this, ui::TMouseButton::mbLeft, ui::ssCtrl, -1, -1);
    }
  }
  if (FDrag.Press(Shift, hit)) {
    FDrag.DragObject = SelectedObject();
    const layout::TRect free = CalcFreeArea(PreviewLayoutInputs(), *FObjects, lbObjects->ItemIndex());
    FDrag.Start(CursorOnScreen(), free, {cbLeftRelative->Checked(), cbTopRelative->Checked()},
                TPanelOffsetBoxes(*udLeft, *udTop));
  }
}

void TNimbrelEditorForm::pbDrawingAreaMouseMove(ui::TObject*, ui::TShiftState Shift, int X, int Y) {
  const TPoint cursor = CursorOnScreen();
  // A key may have moved the selection during the drag: the drag then ends rather than
  // move the object now selected.
  if (FDrag.StepDue(cursor) && FDrag.StaysOn(SelectedObject())) {
    const layout::TRect free = CalcFreeArea(PreviewLayoutInputs(), *FObjects, lbObjects->ItemIndex());
    const TOffsetAxes axes{{cbLeftRelative->Checked(), cbTopRelative->Checked()},
                           cbOffsetFromLeft->Checked(),
                           cbOffsetFromTop->Checked()};
    TPanelOffsetBoxes boxes(*udLeft, *udTop);
    if (FDrag.Step(cursor, free, axes, boxes)) RepaintPreview();
  }

  const THintChange hint = HintChangeAt(PreviewLayoutInputs(), {X, Y}, Shift, pbDrawingArea->Hint());
  switch (hint.Action) {
    case THintChange::TAction::Keep:
      break;
    case THintChange::TAction::Show:
      pbDrawingArea->SetHint(hint.Text);
      pbDrawingArea->ActivateHint();
      break;
    case THintChange::TAction::Clear:
      pbDrawingArea->SetHint(L"");
      pbDrawingArea->CancelHint();
      break;
  }
}

void TNimbrelEditorForm::pbDrawingAreaMouseUp(ui::TObject*, ui::TMouseButton, ui::TShiftState, int, int) {
  FDrag.Release();
}

void TNimbrelEditorForm::FormMouseWheel(ui::TObject*, ui::TShiftState Shift, int WheelDelta, POINT MousePos,
                                        bool& Handled) {
  POINT p = MousePos;
  ScreenToClient(pbDrawingArea->Handle(), &p);
  const auto step = WheelStepAt(PreviewLayoutInputs(), {p.x, p.y}, lbObjects->ItemIndex(),
                                Shift.Contains(ui::ssShift), WheelDelta);
  if (!step) return;  // left to the focused control
  Handled = true;
  ui::TUpDown& box = step->Height ? *udHeight : *udWidth;
  box.SetPosition(box.Position() + step->Delta);
  ApplyObjectProps();
}

}  // namespace editor
