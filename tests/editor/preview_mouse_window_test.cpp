// The preview's mouse on the editor window with a layout opened on a test skin:
// presses, moves, releases and wheel turns sent to the window's own controls reach the
// handlers bound by the description, select in the object list, set the panel's
// up-downs, write the object and repaint; the points pressed come from where the paint
// passes drew the objects.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "common/text_codec.h"
#include "editor/layout_algorithm.h"
#include "editor/main_form.h"
#include "layout/display_objects.h"
#include "tests/support/window_test_support.h"
#include "ui/application.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// A layout of which only the avatar and the balloon are shown, in both views, the
// balloon drawn over the right part of the avatar: the avatar from 10 to 40 pixels into
// the entry, the balloon from 20 to 50. It is opened as the user opens one, with a
// signed test skin, so the paint passes store where each object is drawn.
class PreviewMouseWindow : public testing::Test {
 protected:
  static constexpr std::int32_t kAvatar = 0;  // kind order in a new view
  static constexpr std::int32_t kBalloon = 1;

  void SetUp() override {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    folder = fs::path(base) / ("preview_mouse_" + std::to_string(GetCurrentProcessId()) + "_" +
                               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    WriteLayout((folder / "layout.cfg").wstring());

    form = std::make_unique<TNimbrelEditorForm>(96);
    ASSERT_NE(form->Handle(), nullptr);
    form->Show();
    paint = form->pbDrawingArea->Handle();
    form->OpenGraphModule = [this](const std::wstring&) {
      return form->LoadGraphModule(std::wstring(TEST_SKINS_DIR) + L"/full/graph.dll");
    };
    // The balloon's preview button starts up, which switches the balloon off.
    form->tbBaloonSign->SetDown(true);
    ASSERT_TRUE(form->OpenFile((folder / "layout.cfg").wstring()));
    ASSERT_EQ(form->FObjects->CurrentView->Count(), layout::kObjectKindCount);
    Locate();
  }
  void TearDown() override {
    form.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  static void WriteLayout(const std::wstring& file) {
    layout::TDisplayObjects objects;
    for (layout::TDisplayObjectsInternal* view :
         {objects.FCompactViewProps.get(), objects.FFullViewProps.get()}) {
      view->Height = 40;
      for (std::int32_t i = 0; i < view->Count(); ++i) view->GetItem(i).Visible = false;
      Place(view->GetItem(kAvatar), 10, 2, 30, 36);
      Place(view->GetItem(kBalloon), 20, 3, 30, 12);
    }
    objects.SaveToFile(file);
  }
  static void Place(layout::TDisplayObject& o, std::int32_t left, std::int32_t top, std::int32_t width,
                    std::int32_t height) {
    o.Visible = true;
    o.Coords = {};
    o.Coords.Left = left;
    o.Coords.Top = top;
    o.Coords.Width = width;
    o.Coords.Height = height;
  }

  int VisibleRows() const {
    RECT client{};
    GetClientRect(form->lbObjects->Handle(), &client);
    const RECT row = form->lbObjects->ItemRect(0);
    return (client.bottom - client.top) / std::max<LONG>(1, row.bottom - row.top);
  }

  const layout::TRect& BoundsOf(std::int32_t position) const {
    return GetObj(*form->FObjects, position).Bounds;
  }

  // The points the tests press on, taken from where the last paint pass drew the objects.
  void Locate() {
    contact = GetContactRect(form->PreviewLayoutInputs());
    const layout::TRect avatar = BoundsOf(kAvatar);
    const layout::TRect balloon = BoundsOf(kBalloon);
    ASSERT_LT(avatar.Left, balloon.Left);
    ASSERT_LT(balloon.Left, avatar.Right);
    ASSERT_LT(avatar.Right, balloon.Right);
    const std::int32_t y = balloon.Top + 2;
    ASSERT_LT(y, avatar.Bottom);
    first = {(avatar.Left + balloon.Left) / 2, y};
    both = {(balloon.Left + avatar.Right) / 2, y};
    secondOnly = {(avatar.Right + balloon.Right) / 2, y};
    empty = {balloon.Right + 20, y};
    ASSERT_LT(empty.X, contact.Right);
  }

  // The middle of the object as last drawn, where no object drawn later covers it.
  TPoint On(std::int32_t position) const {
    const layout::TRect b = BoundsOf(position);
    const TPoint p{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
    for (std::int32_t i = position + 1; i < form->FObjects->Count(); ++i) {
      const layout::TRect o = BoundsOf(i);
      EXPECT_FALSE(GetObj(*form->FObjects, i).Visible && p.X >= o.Left && p.X < o.Right && p.Y >= o.Top &&
                   p.Y < o.Bottom)
          << "covered by " << i;
    }
    return p;
  }

  std::wstring NameAt(std::int32_t position) const { return GetObj(*form->FObjects, position).Name; }

  // A mouse message to the preview with the cursor put where it says.
  void Mouse(UINT message, WPARAM keys, TPoint p) const {
    POINT s{p.X, p.Y};
    ClientToScreen(paint, &s);
    SetCursorPos(s.x, s.y);
    SendMessageW(paint, message, keys, At(p.X, p.Y));
  }
  // A left press and release on p, which selects what is there.
  void Click(TPoint p) const {
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p);
    Mouse(WM_LBUTTONUP, 0, p);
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
    SendMessageW(list, LB_SETTOPINDEX, 1, 0);
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    EXPECT_EQ(top, 1);
    SendMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), MAKELPARAM(s.x, s.y));
    return SendMessageW(list, LB_GETTOPINDEX, 0, 0) == top;
  }

  TPoint Boxes() const { return {form->udLeft->Position(), form->udTop->Position()}; }
  layout::TObjectCoords Stored(std::int32_t position) const {
    return GetObj(*form->FObjects, position).Coords;
  }

  fs::path folder;
  std::unique_ptr<TNimbrelEditorForm> form;
  HWND paint = nullptr;
  layout::TRect contact;
  TPoint first, both, secondOnly, empty;
};

TEST_F(PreviewMouseWindow, ALeftPressSelectsTheObjectOnTopAndItsDragSetsTheOffsetBoxes) {
  form->lbObjects->SetItemIndex(5);
  const layout::TRect before = BoundsOf(kBalloon);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, both);
  EXPECT_EQ(form->lbObjects->ItemIndex(), kBalloon);
  EXPECT_TRUE(form->FDrag.Dragging);
  EXPECT_EQ(Boxes(), (TPoint{20, 3}));  // the panel shows the object picked
  EXPECT_FALSE(form->tbSave->Enabled());

  Mouse(WM_MOUSEMOVE, MK_LBUTTON, {both.X + 7, both.Y + 4});
  EXPECT_EQ(Boxes(), (TPoint{27, 7}));
  EXPECT_EQ(form->leLeftOffset->Text(), L"27");
  EXPECT_EQ(form->leTop->Text(), L"7");
  EXPECT_EQ(Stored(kBalloon).Left, 27);
  EXPECT_EQ(Stored(kBalloon).Top, 7);
  // The repaint has drawn it where the cursor took it.
  EXPECT_EQ(BoundsOf(kBalloon).Left, before.Left + 7);
  EXPECT_EQ(BoundsOf(kBalloon).Top, before.Top + 4);
  EXPECT_TRUE(form->tbSave->Enabled());
  // The preview keeps the mouse: the drag goes on outside it, from the press.
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, {both.X - 15, -30});
  EXPECT_EQ(Boxes(), (TPoint{5, 0}));
  Mouse(WM_LBUTTONUP, 0, {both.X - 15, -30});
  EXPECT_FALSE(form->FDrag.Dragging);
  Mouse(WM_MOUSEMOVE, 0, {both.X + 40, both.Y});
  EXPECT_EQ(Boxes(), (TPoint{5, 0}));
  EXPECT_EQ(Stored(kBalloon).Left, 5);
  // The avatar was not touched.
  EXPECT_EQ(Stored(kAvatar).Left, 10);
  EXPECT_EQ(Stored(kAvatar).Top, 2);
}

TEST_F(PreviewMouseWindow, AKeyThatMovesTheSelectionDuringADragEndsItAndMovesNoOtherObject) {
  form->lbObjects->SetFocus();
  const HWND list = form->lbObjects->Handle();
  // A key as the keyboard queues it for the focused list, through the program's loop.
  auto key = [&](UINT message, UINT vk) {
    PostMessageW(list, message, vk, static_cast<LPARAM>(message == WM_KEYUP ? 1 | 3u << 30 : 1u));
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (form->DialogKey(m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  };
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, first);
  ASSERT_EQ(form->lbObjects->ItemIndex(), kAvatar);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, {first.X + 10, first.Y});
  key(WM_KEYDOWN, VK_DOWN);
  key(WM_KEYUP, VK_DOWN);
  EXPECT_EQ(form->lbObjects->ItemIndex(), kBalloon);
  EXPECT_EQ(Boxes(), (TPoint{20, 3}));  // the panel shows the object now selected
  for (const int way : {20, 30, -40}) Mouse(WM_MOUSEMOVE, MK_LBUTTON, {first.X + way, first.Y + 5});
  Mouse(WM_LBUTTONUP, 0, {first.X - 40, first.Y + 5});
  EXPECT_EQ(Boxes(), (TPoint{20, 3}));

  form->tbSave->Click();
  layout::TDisplayObjects saved;
  saved.LoadFromFile((folder / "layout.cfg").wstring());
  const layout::TObjectCoords avatar = saved.FFullViewProps->GetItem(kAvatar).Coords;
  const layout::TObjectCoords balloon = saved.FFullViewProps->GetItem(kBalloon).Coords;
  EXPECT_EQ((TPoint{avatar.Left, avatar.Top}), (TPoint{20, 2}));  // the 10 pixels before the key
  EXPECT_EQ((TPoint{balloon.Left, balloon.Top}), (TPoint{20, 3}));
}

TEST_F(PreviewMouseWindow, AWheelTurnWhileAPressOnTheListMovesItsSelectionWritesNoObjectIntoAnother) {
  // A press on the avatar's row dragged down onto the balloon's: the list moves its
  // selection along, and tells only at the release.
  const HWND list = form->lbObjects->Handle();
  auto row = [&](int r) {
    const RECT rect = form->lbObjects->ItemRect(r);
    return MAKELPARAM(30, (rect.top + rect.bottom) / 2);
  };
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, row(kAvatar));
  SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, row(kBalloon));
  ASSERT_EQ(form->lbObjects->ItemIndex(), kBalloon);
  POINT s{secondOnly.X, secondOnly.Y};  // on the balloon only
  ClientToScreen(paint, &s);
  SetCursorPos(s.x, s.y);
  SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(s.x, s.y));
  SendMessageW(list, WM_LBUTTONUP, 0, row(kBalloon));
  EXPECT_EQ(Boxes(), (TPoint{20, 3}));  // the panel shows the balloon

  form->tbSave->Click();
  layout::TDisplayObjects saved;
  saved.LoadFromFile((folder / "layout.cfg").wstring());
  for (const auto& [position, left, top, width, height] :
       {std::tuple{kAvatar, 10, 2, 30, 36}, std::tuple{kBalloon, 20, 3, 30, 12}}) {
    const layout::TObjectCoords c = saved.FFullViewProps->GetItem(position).Coords;
    EXPECT_EQ((std::tuple{c.Left, c.Top, c.Width, c.Height}), (std::tuple{left, top, width, height}))
        << NameAt(position);
  }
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
    form->lbObjects->SetItemIndex(kBalloon);
    form->FDrag.Dragging = true;
    Mouse(press.Message, press.Keys, first);
    EXPECT_EQ(form->lbObjects->ItemIndex(), kAvatar);
    EXPECT_EQ(Boxes(), (TPoint{10, 2}));
    EXPECT_FALSE(form->FDrag.Dragging);
    Mouse(WM_MOUSEMOVE, press.Keys, {first.X + 9, first.Y + 9});
    EXPECT_EQ(Boxes(), (TPoint{10, 2}));
    EXPECT_EQ(Stored(kAvatar).Left, 10);
    SendMessageW(paint, WM_LBUTTONUP, 0, At(first.X, first.Y));
    SendMessageW(paint, WM_RBUTTONUP, 0, At(first.X, first.Y));
    SendMessageW(paint, WM_MBUTTONUP, 0, At(first.X, first.Y));
  }

  // Outside the entry, on empty space in it and on the objects' right and left edges
  // (half-open) nothing is selected.
  const layout::TRect avatar = BoundsOf(kAvatar);
  const layout::TRect balloon = BoundsOf(kBalloon);
  for (const TPoint p : {TPoint{first.X, contact.Top - 1}, TPoint{first.X, contact.Bottom}, empty,
                         TPoint{balloon.Right, both.Y}, TPoint{avatar.Left - 1, first.Y}}) {
    SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
    form->lbObjects->SetItemIndex(3);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p);
    EXPECT_EQ(form->lbObjects->ItemIndex(), 3);
    EXPECT_FALSE(form->FDrag.Dragging);
    Mouse(WM_LBUTTONUP, 0, p);
  }
  // A kind switched off by its preview button is not hit.
  form->tbBaloonSign->SetDown(false);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, both);
  EXPECT_EQ(form->lbObjects->ItemIndex(), kAvatar);
  Mouse(WM_LBUTTONUP, 0, both);

  // With nothing open nothing is selected.
  form->lbObjects->SetItemIndex(3);
  form->FObjects.reset();
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, first);
  EXPECT_EQ(form->lbObjects->ItemIndex(), 3);
  EXPECT_FALSE(form->FDrag.Dragging);
  Mouse(WM_LBUTTONUP, 0, first);
}

TEST_F(PreviewMouseWindow, TheDragReadsHowTheOffsetsAreMeasured) {
  // The avatar, first in the view, has the whole entry as its free area.
  const layout::TRect free = CalcFreeArea(form->PreviewLayoutInputs(), *form->FObjects, kAvatar);
  const std::int32_t width = free.Right - free.Left;
  const std::int32_t height = free.Bottom - free.Top;
  Click(first);
  ASSERT_EQ(form->lbObjects->ItemIndex(), kAvatar);
  // X 20 pixels counted from the right, Y 50 percent, as the user sets them in the panel.
  form->cbOffsetFromLeft->SetChecked(true);  // "offset from right"
  form->cbTopRelative->SetChecked(true);
  form->udLeft->SetPosition(20);
  form->udTop->SetPosition(50);
  form->ApplyObjectProps();
  ASSERT_TRUE(Stored(kAvatar).LeftFromRight);
  ASSERT_TRUE(Stored(kAvatar).TopPercent);
  const std::int32_t top = 50 * height / 100;
  TPoint p = On(kAvatar);

  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p);
  ASSERT_EQ(form->lbObjects->ItemIndex(), kAvatar);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, {p.X + 10, p.Y - 5});
  EXPECT_EQ(Boxes(), (TPoint{10, (top - 5) * 100 / height}));
  Mouse(WM_LBUTTONUP, 0, {p.X + 10, p.Y - 5});

  form->cbOffsetFromLeft->SetChecked(false);
  form->cbLeftRelative->SetChecked(true);
  form->udLeft->SetPosition(10);
  form->ApplyObjectProps();
  p = On(kAvatar);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p);
  ASSERT_EQ(form->lbObjects->ItemIndex(), kAvatar);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, {p.X + 27, p.Y});
  EXPECT_EQ(form->udLeft->Position(), (10 * width / 100 + 27) * 100 / width);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, p);
  EXPECT_EQ(form->udLeft->Position(), 10 * width / 100 * 100 / width);
  Mouse(WM_LBUTTONUP, 0, p);
  EXPECT_EQ(Stored(kAvatar).Left, 10 * width / 100 * 100 / width);
}

TEST_F(PreviewMouseWindow, TheHintNamesTheObjectUnderTheIdleCursor) {
  const HWND tip = form->HintWindow();
  Mouse(WM_MOUSEMOVE, 0, first);
  EXPECT_EQ(form->pbDrawingArea->Hint(), NameAt(kAvatar));
  // Windows shows it at once; Wine 8 knows no TTM_POPUP and shows it after the
  // tooltip's usual delay.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 3000));
  Mouse(WM_MOUSEMOVE, 0, both);
  EXPECT_EQ(form->pbDrawingArea->Hint(), L"Birthday Baloon");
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
  // A lower window shows fewer rows than the view has, so that a turn left to the list
  // scrolls it.
  RECT r{};
  GetWindowRect(form->Handle(), &r);
  SetWindowPos(form->Handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top - 250,
               SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_GT(SendMessageW(form->lbObjects->Handle(), LB_GETCOUNT, 0, 0), VisibleRows() + 2);
  form->RepaintPreview();
  Locate();
  Click(first);
  ASSERT_EQ(form->lbObjects->ItemIndex(), kAvatar);
  const HWND list = form->lbObjects->Handle();
  form->lbObjects->SetFocus();
  ASSERT_EQ(GetFocus(), list);
  const std::int32_t drawnWidth = BoundsOf(kAvatar).Right - BoundsOf(kAvatar).Left;
  const std::int32_t drawnHeight = BoundsOf(kAvatar).Bottom - BoundsOf(kAvatar).Top;

  EXPECT_TRUE(Wheel(list, WHEEL_DELTA, 0, first));
  EXPECT_EQ(form->udWidth->Position(), 31);
  EXPECT_EQ(form->leWidth->Text(), L"31");
  EXPECT_EQ(Stored(kAvatar).Width, 31);
  EXPECT_EQ(BoundsOf(kAvatar).Right - BoundsOf(kAvatar).Left, drawnWidth + 1);
  EXPECT_TRUE(Wheel(list, -2 * WHEEL_DELTA, MK_SHIFT, both));  // also under the object drawn over it
  EXPECT_EQ(form->udHeight->Position(), 35);
  EXPECT_EQ(form->udWidth->Position(), 31);
  EXPECT_EQ(BoundsOf(kAvatar).Bottom - BoundsOf(kAvatar).Top, drawnHeight - 1);  // one step per turn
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

  Click(first);
  form->udWidth->SetPosition(1000);
  EXPECT_TRUE(Wheel(list, WHEEL_DELTA, 0, first));
  EXPECT_EQ(form->udWidth->Position(), 1000);
  form->udHeight->SetPosition(1000);
  EXPECT_TRUE(Wheel(list, WHEEL_DELTA, MK_SHIFT, first));
  EXPECT_EQ(form->udHeight->Position(), 1000);
  EXPECT_EQ(Stored(kAvatar).Height, 1000);
}

}  // namespace
}  // namespace editor
