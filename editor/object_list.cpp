// The object list and the property panel: the view switch, the list filled from the
// current view, the owner-drawn rows with their flag cells and hints, the list's keys,
// and the panel filled from the selected object.
#include <windows.h>

#include <string>

#include "editor/main_form.h"
#include "editor/object_rows.h"
#include "ui/picture.h"

namespace editor {

namespace {

// Sets the updating guard for a scope and then clears it (`restore` false) or gives it
// back the value it had, also when an exception passes.
class TUpdatingScope {
 public:
  TUpdatingScope(bool& flag, bool restore) : flag_(flag), previous_(restore ? flag : false) { flag_ = true; }
  ~TUpdatingScope() { flag_ = previous_; }
  TUpdatingScope(const TUpdatingScope&) = delete;
  TUpdatingScope& operator=(const TUpdatingScope&) = delete;

 private:
  bool& flag_;
  bool previous_;
};

bool SameObjectName(std::wstring_view a, std::wstring_view b) {
  return CompareStringW(LOCALE_USER_DEFAULT, 0, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

void DrawRowText(HDC dc, int x, int y, const std::wstring& text) {
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

int TextWidth(HDC dc, const std::wstring& text) {
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  return extent.cx;
}

// Draws a picture with its transparency over the row's own pixels: the square is copied
// from the row, the picture blended onto the copy, and the copy put back.
void DrawOverRow(HDC dc, ui::TBitmap32& square, const ui::TAlphaImage* picture, int x, int y) {
  const int size = square.Width();
  BitBlt(square.Canvas(), 0, 0, size, size, dc, x, y, SRCCOPY);
  if (picture) picture->Draw(square.Canvas(), RECT{0, 0, size, size});
  BitBlt(dc, x, y, size, size, square.Canvas(), 0, 0, SRCCOPY);
}

// The row of the list under a point, only when it stands for an object of the view.
int ObjectRowAt(const ui::TListBox& list, const layout::TDisplayObjects& objects, int x, int y) {
  const int row = list.ItemAtPos(POINT{x, y});
  return row >= 0 && row < objects.Count() ? row : -1;
}

bool IsNavigationKey(std::uint16_t key) { return key >= VK_PRIOR && key <= VK_DOWN; }

}  // namespace

bool TNimbrelEditorForm::IsCompactView() const { return rbCompact->Checked(); }

void TNimbrelEditorForm::pcConfigsChange(ui::TObject*) {
  if (!Objects() || FUpdating) return;
  FillObjectList(IsCompactView());
  RepaintPreview();
}

void TNimbrelEditorForm::FillObjectList(bool Compact) {
  if (!Objects()) return;
  // Down to the end: the delimiter box and the panel are filled under the guard too.
  TUpdatingScope updating(FUpdating, false);
  {
    lbObjects->BeginUpdate();
    struct TEndUpdate {
      ui::TListBox* list;
      ~TEndUpdate() { list->EndUpdate(); }
    } endUpdate{lbObjects};

    std::wstring selectedName;
    const int selected = lbObjects->ItemIndex();
    if (selected >= 0 && selected < Objects()->Count()) selectedName = Objects()->GetItem(selected).Name;

    Objects()->SetCurrentView(Compact ? Objects()->FCompactViewProps.get() : Objects()->FFullViewProps.get());
    // The rows hold nothing of their own, so the list is given their number at once.
    lbObjects->Clear();
    FShownObject = nullptr;  // until the panel is filled again below
    lbObjects->SetCount(Objects()->Count());
    FDrawnRows.clear();  // every row is drawn again
    if (lbObjects->Count() > 0)
      lbObjects->SetItemIndex(PositionOfName(*Objects()->CurrentView, selectedName, SameObjectName));
  }
  cbShowDelim->SetChecked(Objects()->ShowDelimiter);
  ShowObjectProps();
}

layout::TDisplayObject* TNimbrelEditorForm::SelectedObject() {
  const int selected = lbObjects->ItemIndex();
  if (!Objects() || selected < 0 || selected >= Objects()->Count()) return nullptr;
  return &Objects()->GetItem(selected);
}

void TNimbrelEditorForm::ShowObjectProps() {
  layout::TDisplayObject* const shown = SelectedObject();
  if (!shown) return;
  TUpdatingScope updating(FUpdating, true);
  // Before the controls: the Visible box's handler may apply the panel into this object
  // while it is being filled.
  FShownObject = shown;
  const layout::TDisplayObjectsInternal& view = *Objects()->CurrentView;
  const layout::TDisplayObject& o = *shown;
  const layout::TObjectCoords& c = o.Coords;
  const layout::TObjectCoords& push = o.PushArea;

  udContactHeight->SetPosition(view.Height);
  cbFixed->SetChecked(o.Locked);
  tsCoords->SetEnabled(!o.Locked);
  tsPushBounds->SetEnabled(!o.Locked);
  gbBools->SetEnabled(!o.Locked);
  cbOffsetFromLeft->SetChecked(c.LeftFromRight);
  cbOffsetFromTop->SetChecked(c.TopFromBottom);
  cbLeftRelative->SetChecked(c.LeftPercent);
  cbTopRelative->SetChecked(c.TopPercent);
  cbWidthRelative->SetChecked(c.WidthPercent);
  cbHeightRelative->SetChecked(c.HeightPercent);
  cbMultLine->SetChecked(o.MultiLine);
  udLeft->SetPosition(c.Left);
  udTop->SetPosition(c.Top);
  udWidth->SetPosition(c.Width);
  udHeight->SetPosition(c.Height);
  udPushLeft->SetPosition(push.Left);
  udPushTop->SetPosition(push.Top);
  udPushWidth->SetPosition(push.Width);
  udPushHeight->SetPosition(push.Height);
  cbPushOffsetFromLeft->SetChecked(push.LeftFromRight);
  cbPushOffsetFromTop->SetChecked(push.TopFromBottom);
  cbPushRelative->SetChecked(push.LeftPercent);
  cbPushTopRelative->SetChecked(push.TopPercent);
  cbPushWidthRelative->SetChecked(push.WidthPercent);
  cbPushHeightRelative->SetChecked(push.HeightPercent);
  cbPushBoundaries->SetChecked(o.PushBounds);
  cbIgnorePushedBoundaries->SetChecked(o.IgnorePushBounds);
  // Last: its handler may ask about a zero size and apply the panel, which by now shows
  // this object everywhere else.
  cbVisible->SetChecked(o.Visible);
}

// The stored 16 pixels, scaled with the window's text like every size of the window: the
// rows stay as tall as their text at every pixels per inch.
void TNimbrelEditorForm::lbObjectsMeasureItem(ui::TObject*, int, int& Height) {
  Height = lbObjects->ItemHeight();
}

void TNimbrelEditorForm::lbObjectsDrawItem(ui::TObject*, int Index, RECT Rect, ui::TOwnerDrawState State) {
  FDrawnRows.erase(Index);  // known again only once the whole row is drawn
  if (!Objects() || Index < 0 || Index >= Objects()->Count()) return;
  HDC dc = lbObjects->Canvas();
  const TRowLook look = RowLook(Objects()->GetItem(Index));
  const int h = Rect.bottom - Rect.top;
  const int cells = FlagCellsLeft(Rect.right, h);

  FillRect(dc, &Rect, GetSysColorBrush(State.Selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkColor(dc, GetSysColor(State.Selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(State.Selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkMode(dc, OPAQUE);

  const auto scaled = [h](int pixels) { return RowScaled(pixels, h); };
  const int textTop = Rect.top + scaled(1);
  const std::wstring caption(KindCaptions.at(look.Kind));
  DrawRowText(dc, Rect.left + scaled(20), textTop, caption);
  const int sizeWidth = TextWidth(dc, look.Size);
  DrawRowText(dc, SizeTextRight(cells, h) - sizeWidth, textTop, look.Size);
  DrawRowText(dc, PositionTextRight(cells, sizeWidth, h) - TextWidth(dc, look.Position), textTop,
              look.Position);

  // The squares and the premultiplied pictures are made once and kept.
  DrawOverRow(dc, FRenderer->WorkImage(h, h), FRenderer->RowIconImage(RowIcon(look.Kind)),
              Rect.left + scaled(2), Rect.top);
  const int cellPicture = FlagPictureSize(h);
  ui::TBitmap32& cellSquare = FRenderer->WorkImage(cellPicture, cellPicture);
  for (int cell = 0; cell < kFlagCellCount; ++cell) {
    const int top = Rect.top + FlagPictureTop(cell, h);
    const ui::TPicture& picture =
        ilList->Picture(FlagCellPicture(cell, look.Flags[static_cast<std::size_t>(cell)]));
    DrawOverRow(dc, cellSquare, picture.Empty() ? nullptr : &FRenderer->AlphaImage(picture), cells + cell * h,
                top);
  }
  // Known only when the whole row was painted, not a part that was uncovered.
  RECT clip{};
  GetClipBox(dc, &clip);
  if (clip.left <= Rect.left && clip.top <= Rect.top && clip.right >= Rect.right &&
      clip.bottom >= Rect.bottom)
    FDrawnRows.insert_or_assign(Index, look);
}

void TNimbrelEditorForm::RepaintChangedRows() {
  lbObjects->RedrawItems([this](int row) {
    if (!Objects() || row >= Objects()->Count()) return false;
    const auto drawn = FDrawnRows.find(row);
    return drawn == FDrawnRows.end() || drawn->second != RowLook(Objects()->GetItem(row));
  });
}

void TNimbrelEditorForm::lbObjectsMouseDown(ui::TObject*, ui::TMouseButton, ui::TShiftState Shift, int X,
                                            int Y) {
  if (Shift == ui::ssLeft && Objects()) {
    const int row = ObjectRowAt(*lbObjects, *Objects(), X, Y);
    if (row >= 0) {
      const RECT r = lbObjects->ItemRect(row);
      InvalidateRect(lbObjects->Handle(), &r, TRUE);
      const int cell = FlagCellAt(X, r.right, r.bottom - r.top);
      // A press on a cell counts as a change even where a lock kept the flag.
      if (PressFlagCell(Objects()->GetItem(row), cell)) FDocument.SetModified(true);
    }
  }
  ShowObjectProps();
  RepaintPreview();
}

void TNimbrelEditorForm::lbObjectsMouseMove(ui::TObject*, ui::TShiftState Shift, int X, int Y) {
  std::wstring hint;
  if (Shift.Empty() && Objects()) {
    const int row = ObjectRowAt(*lbObjects, *Objects(), X, Y);
    if (row >= 0) {
      const RECT r = lbObjects->ItemRect(row);
      const ui::TCheckBox* boxes[kFlagCellCount] = {cbVisible, cbPushBoundaries, cbIgnorePushedBoundaries,
                                                    cbMultLine, cbFixed};
      const int cell = FlagCellAt(X, r.right, r.bottom - r.top);
      if (cell >= 0 && cell < kFlagCellCount) hint = boxes[cell]->Caption();
    }
  }
  if (hint.empty()) {
    lbObjects->SetHint(L"");
    lbObjects->CancelHint();
  } else if (hint != lbObjects->Hint()) {
    lbObjects->SetHint(hint);
    lbObjects->ActivateHint();
  }
}

void TNimbrelEditorForm::lbObjectsKeyDown(ui::TObject* Sender, std::uint16_t& Key, ui::TShiftState Shift) {
  if (Shift.Empty() && Key >= '1' && Key <= '5') {
    // A press dragged along the list moves its selection without a word: the keys act
    // on the object selected, shown first.
    lbObjectsClick(Sender);
    ui::TCheckBox* boxes[kFlagCellCount] = {cbVisible, cbPushBoundaries, cbIgnorePushedBoundaries, cbMultLine,
                                            cbFixed};
    const int cell = Key - '1';
    if (cell == kLockCell || !cbFixed->Checked()) boxes[cell]->SetChecked(!boxes[cell]->Checked());
    Key = 0;
  } else if (Shift == ui::ssCtrl && (Key == VK_UP || Key == VK_DOWN)) {
    (Key == VK_UP ? tbMoveUp : tbMoveDown)->Click();
    Key = 0;
  }
}

void TNimbrelEditorForm::lbObjectsClick(ui::TObject*) {
  // The list moves its selection on a key press, before the key's release: the panel
  // follows at once, so that a key pressed meanwhile (a flag key with Down still held)
  // acts on the object now selected.
  if (SelectedObject() != FShownObject) ShowObjectProps();
}

void TNimbrelEditorForm::lbObjectsKeyUp(ui::TObject*, std::uint16_t& Key, ui::TShiftState) {
  // Every key that can move the selection refreshes, whatever the modifiers: the panel
  // must show the selected object before the next edit writes the panel into it.
  if (IsNavigationKey(Key)) {
    ShowObjectProps();
    RepaintPreview();
  }
}

}  // namespace editor
