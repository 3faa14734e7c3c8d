// The preview's mouse on the editor window: presses, moves, releases and wheel turns
// sent to the window's own controls reach the handlers bound by the description, and
// these select in the object list and set the panel's up-downs. The objects' Bounds
// are set here as a paint pass would leave them.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "common/text_codec.h"
#include "editor/layout_algorithm.h"
#include "editor/main_form.h"
#include "ui/application.h"

namespace editor {
namespace {

class Environment : public testing::Environment {
 public:
  void SetUp() override {
    ui::Application.Initialize();
    ui::Application.OnException = [](const std::wstring& message) {
      ADD_FAILURE() << "error shown to the user: " << common::WideToUtf8(message);
    };
  }
};
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new Environment);

// Pumps this thread's messages until `done` holds or `milliseconds` have passed.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (done()) return true;
    const DWORD spent = GetTickCount() - start;
    if (spent >= milliseconds) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent, QS_ALLINPUT);
  }
}

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// The built-in layout's compact view with its first two objects drawn overlapping in
// the entry: the first from 10 to 40 pixels into the entry, the second from 30 to 60.
class PreviewMouseWindow : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TNimbrelEditorForm>(96);
    ASSERT_NE(form->Handle(), nullptr);
    form->Show();
    paint = form->pbDrawingArea->Handle();
    form->FObjects = std::make_unique<layout::TDisplayObjects>();
    form->FObjects->FCompactViewProps->LoadDefaults();
    form->FObjects->FFullViewProps->LoadDefaults();
    layout::TDisplayObjects& objects = *form->FObjects;
    for (std::int32_t i = 0; i < objects.Count(); ++i) form->lbObjects->AddItem(GetObj(objects, i).Name);
    // More rows than the list shows, so that a wheel turn left to it scrolls it.
    for (int i = 0; i < 40; ++i) form->lbObjects->AddItem(L"filler");

    contact = GetContactRect(Inputs());
    Draw(0, {contact.Left + 10, contact.Top + 2, contact.Left + 40, contact.Bottom - 2});
    Draw(1, {contact.Left + 30, contact.Top + 4, contact.Left + 60, contact.Bottom - 4});
    first = {contact.Left + 15, contact.Top + 10};
    both = {contact.Left + 35, contact.Top + 10};
    secondOnly = {contact.Left + 50, contact.Top + 10};
    empty = {contact.Left + 100, contact.Top + 10};

    // The balloon's preview button starts up, which switches the balloon off.
    form->tbBaloonSign->SetDown(true);

    // What showing the object puts into the panel: pixels from the left and the top.
    form->cbLeftRelative->SetChecked(false);
    form->cbTopRelative->SetChecked(false);
    form->cbOffsetFromLeft->SetChecked(false);
    form->cbOffsetFromTop->SetChecked(false);
    form->udLeft->SetPosition(20);
    form->udTop->SetPosition(3);
    form->udWidth->SetPosition(30);
    form->udHeight->SetPosition(12);
  }

  TLayoutInputs Inputs() const {
    TLayoutInputs inputs;
    inputs.PaintBoxWidth = form->pbDrawingArea->Width();
    inputs.PaintBoxHeight = form->pbDrawingArea->Height();
    inputs.FObjects = form->FObjects.get();
    return inputs;
  }

  void Draw(std::int32_t position, layout::TRect bounds) {
    layout::TDisplayObject& o = GetObj(*form->FObjects, position);
    o.Visible = true;
    o.Bounds = bounds;
  }

  std::wstring NameAt(std::int32_t position) const { return GetObj(*form->FObjects, position).Name; }

  // A mouse message to the preview with the cursor put where it says.
  void Mouse(UINT message, WPARAM keys, TPoint p) const {
    POINT s{p.X, p.Y};
    ClientToScreen(paint, &s);
    SetCursorPos(s.x, s.y);
    SendMessageW(paint, message, keys, At(p.X, p.Y));
  }

  // A wheel turn sent to `target`, the control that has the focus, with the cursor at p
  // of the preview. True when the window took it: the object list, which scrolls
  // whenever a turn reaches it, did not move.
  bool Wheel(HWND target, int delta, WORD keys, TPoint p) const {
    POINT s{p.X, p.Y};
    ClientToScreen(paint, &s);
    SetCursorPos(s.x, s.y);
    // The list can scroll either way from here.
    const HWND list = form->lbObjects->Handle();
    SendMessageW(list, LB_SETTOPINDEX, 10, 0);
    SendMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), MAKELPARAM(s.x, s.y));
    return SendMessageW(list, LB_GETTOPINDEX, 0, 0) == 10;
  }

  TPoint Boxes() const { return {form->udLeft->Position(), form->udTop->Position()}; }

  std::unique_ptr<TNimbrelEditorForm> form;
  HWND paint = nullptr;
  layout::TRect contact;
  TPoint first, both, secondOnly, empty;
};

TEST_F(PreviewMouseWindow, ALeftPressSelectsTheObjectOnTopAndItsDragSetsTheOffsetBoxes) {
  form->lbObjects->SetItemIndex(5);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, both);
  EXPECT_EQ(form->lbObjects->ItemIndex(), 1);
  EXPECT_TRUE(form->FDrag.Dragging);

  Mouse(WM_MOUSEMOVE, MK_LBUTTON, {both.X + 7, both.Y + 4});
  EXPECT_EQ(Boxes(), (TPoint{27, 7}));
  EXPECT_EQ(form->leLeftOffset->Text(), L"27");
  EXPECT_EQ(form->leTop->Text(), L"7");
  // The preview keeps the mouse: the drag goes on outside it, from the press.
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, {both.X - 15, -30});
  EXPECT_EQ(Boxes(), (TPoint{5, 0}));
  Mouse(WM_LBUTTONUP, 0, {both.X - 15, -30});
  EXPECT_FALSE(form->FDrag.Dragging);
  Mouse(WM_MOUSEMOVE, 0, {both.X + 40, both.Y});
  EXPECT_EQ(Boxes(), (TPoint{5, 0}));
}

TEST_F(PreviewMouseWindow, OtherPressesSelectWithoutDraggingAndEndADrag) {
  const struct {
    UINT Message;
    WPARAM Keys;
    const char* Name;
  } presses[] = {
      {WM_RBUTTONDOWN, MK_RBUTTON, "right"},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, "Ctrl+left"},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, "Shift+left"},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, "double click"},
      {WM_MBUTTONDOWN, MK_MBUTTON, "middle"},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(press.Name);
    form->lbObjects->SetItemIndex(1);
    form->FDrag.Dragging = true;
    Mouse(press.Message, press.Keys, first);
    EXPECT_EQ(form->lbObjects->ItemIndex(), 0);
    EXPECT_FALSE(form->FDrag.Dragging);
    Mouse(WM_MOUSEMOVE, press.Keys, {first.X + 9, first.Y + 9});
    EXPECT_EQ(Boxes(), (TPoint{20, 3}));
    SendMessageW(paint, WM_LBUTTONUP, 0, At(first.X, first.Y));
    SendMessageW(paint, WM_RBUTTONUP, 0, At(first.X, first.Y));
    SendMessageW(paint, WM_MBUTTONUP, 0, At(first.X, first.Y));
  }

  // Outside the entry, on empty space in it, and with nothing open nothing is selected.
  for (const TPoint p : {TPoint{first.X, contact.Top - 1}, empty, TPoint{1, first.Y}}) {
    form->lbObjects->SetItemIndex(3);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p);
    EXPECT_EQ(form->lbObjects->ItemIndex(), 3);
    EXPECT_FALSE(form->FDrag.Dragging);
    Mouse(WM_LBUTTONUP, 0, p);
  }
  // A kind switched off by its preview button is not hit.
  form->tbBaloonSign->SetDown(false);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, both);
  EXPECT_EQ(form->lbObjects->ItemIndex(), 0);
  Mouse(WM_LBUTTONUP, 0, both);

  form->lbObjects->SetItemIndex(3);
  form->FObjects.reset();
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, first);
  EXPECT_EQ(form->lbObjects->ItemIndex(), 3);
  EXPECT_FALSE(form->FDrag.Dragging);
  Mouse(WM_LBUTTONUP, 0, first);
}

TEST_F(PreviewMouseWindow, TheDragReadsHowTheOffsetsAreMeasured) {
  const layout::TRect free = CalcFreeArea(Inputs(), *form->FObjects, 0);
  const std::int32_t width = free.Right - free.Left;
  form->cbOffsetFromLeft->SetChecked(true);  // "offset from right"
  form->cbTopRelative->SetChecked(true);
  form->udTop->SetPosition(50);
  const std::int32_t top = 50 * (free.Bottom - free.Top) / 100;

  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, first);
  ASSERT_EQ(form->lbObjects->ItemIndex(), 0);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, {first.X + 10, first.Y - 5});
  EXPECT_EQ(Boxes(), (TPoint{10, (top - 5) * 100 / (free.Bottom - free.Top)}));
  Mouse(WM_LBUTTONUP, 0, {first.X + 10, first.Y - 5});

  form->cbOffsetFromLeft->SetChecked(false);
  form->cbLeftRelative->SetChecked(true);
  form->udLeft->SetPosition(10);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, first);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, {first.X + 27, first.Y});
  EXPECT_EQ(form->udLeft->Position(), (10 * width / 100 + 27) * 100 / width);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, first);
  EXPECT_EQ(form->udLeft->Position(), 10 * width / 100 * 100 / width);
  Mouse(WM_LBUTTONUP, 0, first);
}

TEST_F(PreviewMouseWindow, TheHintNamesTheObjectUnderTheIdleCursor) {
  const HWND tip = form->HintWindow();
  Mouse(WM_MOUSEMOVE, 0, first);
  EXPECT_EQ(form->pbDrawingArea->Hint(), NameAt(0));
  // Windows shows it at once; Wine 8 knows no TTM_POPUP and shows it after the
  // tooltip's usual delay.
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 3000));
  Mouse(WM_MOUSEMOVE, 0, both);
  EXPECT_EQ(form->pbDrawingArea->Hint(), NameAt(1));
  Mouse(WM_MOUSEMOVE, 0, empty);
  EXPECT_EQ(form->pbDrawingArea->Hint(), L"");
  EXPECT_FALSE(IsWindowVisible(tip));
  Mouse(WM_MOUSEMOVE, 0, first);
  Mouse(WM_MOUSEMOVE, MK_SHIFT, first);
  EXPECT_EQ(form->pbDrawingArea->Hint(), L"");
  Mouse(WM_MOUSEMOVE, 0, first);
  Mouse(WM_MOUSEMOVE, MK_RBUTTON, first);
  EXPECT_EQ(form->pbDrawingArea->Hint(), L"");
  Mouse(WM_MOUSEMOVE, 0, first);
  form->FObjects.reset();
  Mouse(WM_MOUSEMOVE, 0, first);
  EXPECT_EQ(form->pbDrawingArea->Hint(), L"");
}

TEST_F(PreviewMouseWindow, TheWindowTakesTheWheelOverTheSelectedObjectBeforeTheFocusedControl) {
  form->lbObjects->SetItemIndex(0);
  const HWND list = form->lbObjects->Handle();
  form->lbObjects->SetFocus();
  ASSERT_EQ(GetFocus(), list);

  EXPECT_TRUE(Wheel(list, WHEEL_DELTA, 0, first));
  EXPECT_EQ(form->udWidth->Position(), 31);
  EXPECT_EQ(form->leWidth->Text(), L"31");
  EXPECT_TRUE(Wheel(list, -2 * WHEEL_DELTA, MK_SHIFT, both));  // also under the object drawn over it
  EXPECT_EQ(form->udHeight->Position(), 11);
  EXPECT_EQ(form->udWidth->Position(), 31);
  EXPECT_TRUE(Wheel(form->leWidth->Handle(), -WHEEL_DELTA, 0, first));
  EXPECT_EQ(form->udWidth->Position(), 30);

  // Turns not meant for the preview reach the focused list, which scrolls.
  for (const TPoint p : {secondOnly, empty, TPoint{-5, first.Y}}) {
    EXPECT_FALSE(Wheel(list, -WHEEL_DELTA, 0, p)) << p.X;
    EXPECT_EQ(form->udWidth->Position(), 30);
  }
  form->lbObjects->SetItemIndex(-1);
  EXPECT_FALSE(Wheel(list, -WHEEL_DELTA, 0, first));
  EXPECT_EQ(form->udWidth->Position(), 30);

  form->lbObjects->SetItemIndex(0);
  form->udWidth->SetPosition(1000);
  EXPECT_TRUE(Wheel(list, WHEEL_DELTA, 0, first));
  EXPECT_EQ(form->udWidth->Position(), 1000);
  form->udHeight->SetPosition(0);
  EXPECT_TRUE(Wheel(list, -WHEEL_DELTA, MK_SHIFT, first));
  EXPECT_EQ(form->udHeight->Position(), 0);
}

}  // namespace
}  // namespace editor
