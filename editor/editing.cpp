// Editing the open layout from the property panel and the tool buttons beside the list:
// the panel written into the selected object, lock, delimiter, the zero-size question,
// moving objects, copying the other view and loading the built-in defaults. The Save
// button's enabled state is the layout's modified state.
#include <windows.h>

#include "editor/main_form.h"

namespace editor {

namespace {

void ReadCoords(layout::TObjectCoords& c, const ui::TCheckBox& leftPercent, const ui::TCheckBox& fromRight,
                const ui::TCheckBox& topPercent, const ui::TCheckBox& fromBottom,
                const ui::TCheckBox& widthPercent, const ui::TCheckBox& heightPercent,
                const ui::TUpDown& left, const ui::TUpDown& top, const ui::TUpDown& width,
                const ui::TUpDown& height) {
  c.LeftPercent = leftPercent.Checked();
  c.LeftFromRight = fromRight.Checked();
  c.TopPercent = topPercent.Checked();
  c.TopFromBottom = fromBottom.Checked();
  c.WidthPercent = widthPercent.Checked();
  c.HeightPercent = heightPercent.Checked();
  c.Left = left.Position();
  c.Top = top.Position();
  c.Width = width.Position();
  c.Height = height.Position();
}

}  // namespace

void TNimbrelEditorForm::ApplyObjectProps() {
  if (FUpdating || !FObjects) return;
  FObjects->ShowDelimiter = cbShowDelim->Checked();
  // Nothing is written for a selection the view no longer holds.
  if (layout::TDisplayObject* const selected = SelectedObject()) {
    if (selected != FShownObject) {
      // The panel still shows another object (the selection moved under it): it shows
      // the selected one now, and neither object takes the other's values.
      ShowObjectProps();
    } else {
      WritePanel(*selected);
    }
  }
  tbSave->SetEnabled(true);
  RepaintPreview();
  RepaintChangedRows();  // the rows show the new numbers and flags
  UpdateWindow(pcCoords->Handle());
}

void TNimbrelEditorForm::WritePanel(layout::TDisplayObject& o) {
  // The entry height belongs to the view: a lock on the object does not keep it.
  FObjects->CurrentView->Height = udContactHeight->Position();
  if (o.Locked) {
    FillObjectList(IsCompactView());  // shows the stored values again
    return;
  }
  const bool editable = !cbFixed->Checked();
  tsCoords->SetEnabled(editable);
  tsPushBounds->SetEnabled(editable);
  gbBools->SetEnabled(editable);
  o.Visible = cbVisible->Checked();
  o.PushBounds = cbPushBoundaries->Checked();
  o.IgnorePushBounds = cbIgnorePushedBoundaries->Checked();
  o.MultiLine = cbMultLine->Checked();
  ReadCoords(o.Coords, *cbLeftRelative, *cbOffsetFromLeft, *cbTopRelative, *cbOffsetFromTop, *cbWidthRelative,
             *cbHeightRelative, *udLeft, *udTop, *udWidth, *udHeight);
  ReadCoords(o.PushArea, *cbPushRelative, *cbPushOffsetFromLeft, *cbPushTopRelative, *cbPushOffsetFromTop,
             *cbPushWidthRelative, *cbPushHeightRelative, *udPushLeft, *udPushTop, *udPushWidth,
             *udPushHeight);
  o.Bounds = {};  // the next paint stores where the object is drawn now
}

void TNimbrelEditorForm::leContactHeightChange(ui::TObject*) { ApplyObjectProps(); }

void TNimbrelEditorForm::cbShowDelimClick(ui::TObject*) { ApplyObjectProps(); }

void TNimbrelEditorForm::chFullFixedClick(ui::TObject*) {
  layout::TDisplayObject* const selected = SelectedObject();
  if (!selected) return;
  selected->Locked = cbFixed->Checked();
  ApplyObjectProps();
}

void TNimbrelEditorForm::cbVisibleClick(ui::TObject* Sender) {
  if (IsCompactView() && (udWidth->Position() == 0 || udHeight->Position() == 0) &&
      AskUser(L"Width or/and Height of item is Zero\r\nReset to default value ?", MB_YESNO) == IDYES) {
    udWidth->SetPosition(16);
    udHeight->SetPosition(16);
    if (FUpdating) {
      // Called while the panel is being filled: the new size is written all the same.
      FUpdating = false;
      struct TGuardBack {
        bool& flag;
        ~TGuardBack() { flag = true; }
      } back{FUpdating};
      ApplyObjectProps();
    } else {
      ApplyObjectProps();
    }
  }
  leContactHeightChange(Sender);
}

void TNimbrelEditorForm::MoveSelectedObject(int By) {
  const int from = lbObjects->ItemIndex(), to = from + By;
  if (FObjects && from >= 0 && to >= 0 && from < FObjects->Count() && to < FObjects->Count()) {
    FObjects->CurrentView->Exchange(from, to);
    // The selection moves with the object, which the panel goes on showing; only the two
    // rows are drawn again.
    lbObjects->ExchangeItems(from, to);
    tbSave->SetEnabled(true);
  }
  RepaintPreview();
}

void TNimbrelEditorForm::tbMoveUpClick(ui::TObject*) { MoveSelectedObject(-1); }

void TNimbrelEditorForm::tbMoveDownClick(ui::TObject*) { MoveSelectedObject(1); }

void TNimbrelEditorForm::tbFullCopyClick(ui::TObject*) {
  if (!FObjects) return;
  layout::TDisplayObjectsInternal& full = *FObjects->FFullViewProps;
  layout::TDisplayObjectsInternal& compact = *FObjects->FCompactViewProps;
  const bool compactShown = IsCompactView();
  const layout::TDisplayObjectsInternal& source = compactShown ? full : compact;
  layout::TDisplayObjectsInternal& dest = compactShown ? compact : full;
  // Views of different sizes are not copied; a copy that happened is a change to save.
  if (source.Count() == dest.Count()) {
    layout::TDisplayObjects::CopyViewProps(source, dest);
    tbSave->SetEnabled(true);
  }
  FillObjectList(IsCompactView());
  RepaintPreview();
}

void TNimbrelEditorForm::ToolButton2Click(ui::TObject* Sender) {
  if (!FObjects && ConfirmUser(L"Configuration is null. Create new ?") == IDYES) tbNewClick(Sender);
  if (!FObjects) return;
  FObjects->CurrentView->LoadDefaults();
  tbSave->SetEnabled(true);  // the view shown was replaced: closing must ask
  FillObjectList(IsCompactView());
  RepaintPreview();
}

}  // namespace editor
