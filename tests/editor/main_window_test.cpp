// The editor's main window built from each of its stored descriptions, compared control
// by control with the expected table; its minimum size, its resizing, its scaling at
// another pixels per inch, and the window language the program's hook chooses.
#include <gtest/gtest.h>
#include <windows.h>
// These need windows.h before them.
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/command_line.h"
#include "common/text_codec.h"
#include "editor/form_resource_hook.h"
#include "editor/main_form.h"
#include "editor/window_language.h"
#include "main_window_controls.inc"
#include "tests/support/form_controls.h"
#include "tests/support/window_test_support.h"
#include "ui/application.h"
#include "ui/resources.h"

namespace editor {
namespace {

using namespace main_window_expect;
using testsupport::Control;

// The description the test hook reads; empty: the built-in one by the ordinary path.
std::string g_description;

// Answers only for the resource name "TNimbrelEditorForm", and only while a description is chosen.
// In every other case, and when the module holds no RT_RCDATA resource of the chosen name, it
// returns false without touching the form. On success the form is filled from that resource's
// text, so Build can load "EN" or "RU" in place of the built-in description.
bool ReadNamedDescription(const std::string& resourceName, HMODULE module, ui::TForm& form) {
  if (resourceName != "TNimbrelEditorForm" || g_description.empty()) return false;
  const auto text = ui::FindResourceBytes(module, common::AnsiToWide(g_description), RT_RCDATA);
  if (!text) return false;
  ui::ReadComponentFromText(*text, form);
  return true;
}

// Installs the hook only for the form's construction and removes it straight after, so forms built
// later, including those of other tests, see no hook. The handle check is non-fatal, so a form
// without a handle is still returned and its own test reports the further failures.
std::unique_ptr<TNimbrelEditorForm> Build(const std::string& description, std::int32_t ppi = 96) {
  // "TNIMBRELEDITORFORM" maps to an empty choice, which makes the hook decline; "RU" stays "RU"
  // and is read from the resource of that name.
  g_description = description == "TNIMBRELEDITORFORM" ? "" : description;
  ui::ReadComponentResourceHook = &ReadNamedDescription;
  auto form = std::make_unique<TNimbrelEditorForm>(ppi);
  ui::ReadComponentResourceHook = nullptr;
  EXPECT_NE(form->Handle(), nullptr);
  return form;
}

// The buffer holds the reported length plus the terminating null GetWindowTextW writes. Resizing
// to the count it returns drops the null and any surplus, so an empty caption gives an empty
// string.
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A window's place in its parent's client area, read from the system.
ui::TBounds PlaceOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  // The RECT's two corners are mapped as two POINTs from screen coordinates (the null source
  // window) into the parent's client coordinates.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Tool buttons are addressed through their tool bar's window together with their command Id, as
// the TB_ messages below do.
HWND ToolBarOf(const ui::TToolButton& b) { return b.ToolBar()->Handle(); }

// The parameter names the description to build: "TNIMBRELEDITORFORM" takes the built-in one
// through the ordinary path, while "EN" and "RU" are read by the test hook.
class MainWindowFromEachDescription : public testing::TestWithParam<const char*> {};

// Each row of kControls is found by name and checked for class, parent, place, text, start state
// and range. Each row of kHints is then checked for the hint it shows.
TEST_P(MainWindowFromEachDescription, HoldsEveryControlOfTheTable) {
  const std::string description = GetParam();
  // Only "RU" switches to the Russian texts and places; the other two parameters are checked
  // against the English columns.
  const bool russian = description == "RU";
  auto form = Build(description);
  EXPECT_EQ(form->Name(), L"NimbrelEditorForm");
  EXPECT_EQ(TextOf(form->Handle()), L"Nimbrel Editor");

  for (const TExpectedControl& row : kControls) {
    SCOPED_TRACE(common::WideToUtf8(row.Name));
    ui::TComponent* c = form->FindComponent(row.Name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClassName(), row.ClassName);
    ASSERT_NE(c->ParentComponent(), nullptr);
    EXPECT_EQ(c->ParentComponent()->Name(), row.Parent);

    // The table's place is the default. For Russian, an entry of the same name in kRussianPlaces
    // replaces it, and a control without one keeps the table's place.
    ui::TBounds expected{row.Left, row.Top, row.Width, row.Height};
    if (russian) {
      for (const TExpectedPlace& p : kRussianPlaces) {
        if (std::wstring_view(p.Name) == row.Name) expected = {p.Left, p.Top, p.Width, p.Height};
      }
    }
    // As written, whatever the system's code page.
    const std::wstring text = russian ? row.RussianText : row.EnglishText;
    const std::wstring start = row.Start;
    auto* control = dynamic_cast<ui::TControl*>(c);
    auto* button = dynamic_cast<ui::TToolButton*>(c);

    // A Left of -1 marks a row with no place to check, and hidden buttons are not checked for
    // place either.
    if (row.Left != -1 && start != L"hidden") {
      if (control) {
        // Window controls are compared by the place the system reports; buttons, below, by the
        // bounds the object holds.
        EXPECT_EQ(PlaceOf(control->Handle()), expected);
      }
      if (button) {
        // A tool bar that is not flat keeps the system's border of 2 pixels above its
        // first row of buttons.
        if (!(GetWindowLongPtrW(ToolBarOf(*button), GWL_STYLE) & TBSTYLE_FLAT)) expected.Top += 2;
        EXPECT_EQ(button->BoundsRect(), expected);
      }
    }

    // For a labeled edit the row's text belongs to the label, and the Start column holds the
    // edit's own text.
    if (auto* edit = dynamic_cast<ui::TLabeledEdit*>(c)) {
      EXPECT_EQ(TextOf(edit->LabelHandle()), text);
      EXPECT_EQ(TextOf(edit->Handle()), start);
      // The label sits at the edit's left.
      const ui::TBounds label = PlaceOf(edit->LabelHandle()), box = PlaceOf(edit->Handle());
      // Three pixels separate the label's right edge from the box. The label must also span the
      // box's middle: a box at top 24 and 21 high has its middle at 34.
      EXPECT_EQ(label.Right() + 3, box.Left);
      EXPECT_LE(label.Top, box.Top + box.Height / 2);
      EXPECT_GE(label.Bottom(), box.Top + box.Height / 2);
    } else if (auto* page = dynamic_cast<ui::TTabSheet*>(c)) {
      wchar_t caption[128] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption;
      item.cchTextMax = 128;
      // The sheet's caption is read from the tab at the sheet's position among the page control's
      // pages.
      const auto* pages = page->PageControl();
      int index = 0;
      while (pages->Pages(index) != page) ++index;
      SendMessageW(pages->Handle(), TCM_GETITEMW, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&item));
      EXPECT_EQ(std::wstring(caption), text);
    } else if (control && !dynamic_cast<ui::TUpDown*>(c) && !dynamic_cast<ui::TColorBox*>(c) &&
               !dynamic_cast<ui::TListBox*>(c) && !dynamic_cast<ui::TPageControl*>(c)) {
      EXPECT_EQ(TextOf(control->Handle()), text);
    }

    // The Start column is read by kind: a check state, a tool button's down or up, enabled or
    // disabled, a hidden button, a page control's active page name, an up-down's position, or a
    // labeled edit's text.
    if (start == L"checked" || start == L"unchecked") {
      ASSERT_NE(control, nullptr);
      // Only BST_CHECKED counts as checked, so an indeterminate box reads as unchecked.
      EXPECT_EQ(SendMessageW(control->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED, start == L"checked");
    } else if (start == L"down" || start == L"up") {
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(SendMessageW(ToolBarOf(*button), TB_ISBUTTONCHECKED, button->Id(), 0) != 0, start == L"down");
    } else if (start == L"enabled" || start == L"disabled") {
      // The same enabled state is checked on whichever of tool button, window control and timer
      // the component turns out to be.
      const bool enabled = start == L"enabled";
      if (button) {
        EXPECT_EQ(SendMessageW(ToolBarOf(*button), TB_ISBUTTONENABLED, button->Id(), 0) != 0, enabled);
      }
      if (control) {
        EXPECT_EQ(IsWindowEnabled(control->Handle()) != 0, enabled);
      }
      if (auto* timer = dynamic_cast<ui::TTimer*>(c)) {
        EXPECT_EQ(timer->Enabled(), enabled);
      }
    } else if (start == L"hidden") {
      ASSERT_NE(button, nullptr);
      EXPECT_NE(SendMessageW(ToolBarOf(*button), TB_ISBUTTONHIDDEN, button->Id(), 0), 0);
    } else if (auto* pages = dynamic_cast<ui::TPageControl*>(c)) {
      ASSERT_NE(pages->ActivePage(), nullptr);
      EXPECT_EQ(pages->ActivePage()->Name(), start);
      for (int i = 0; i < pages->PageCount(); ++i) {
        // The WS_VISIBLE bit is read rather than calling IsWindowVisible, which also looks at the
        // ancestors; the form built here is never shown.
        const bool shown = GetWindowLongPtrW(pages->Pages(i)->Handle(), GWL_STYLE) & WS_VISIBLE;
        EXPECT_EQ(shown, pages->Pages(i) == pages->ActivePage());
      }
      // The tab control's own selection must also name the active page.
      const auto shown = static_cast<int>(SendMessageW(pages->Handle(), TCM_GETCURSEL, 0, 0));
      EXPECT_EQ(pages->Pages(shown), pages->ActivePage());
    }

    // An up-down's Start is its position as decimal text. Its range is checked both as the system
    // holds it and as the object reports it.
    if (auto* upDown = dynamic_cast<ui::TUpDown*>(c)) {
      EXPECT_EQ(std::to_wstring(upDown->Position()), start);
      int low = 0, high = 0;
      SendMessageW(upDown->Handle(), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                   reinterpret_cast<LPARAM>(&high));
      EXPECT_EQ(low, row.RangeMin);
      EXPECT_EQ(high, row.RangeMax);
      EXPECT_EQ(upDown->Min(), row.RangeMin);
      EXPECT_EQ(upDown->Max(), row.RangeMax);
    } else {
      // Rows for anything else must carry -1 here, so a range given to another control fails.
      EXPECT_EQ(row.RangeMin, -1);
    }
  }

  for (const TExpectedHint& row : kHints) {
    SCOPED_TRACE(common::WideToUtf8(row.Name));
    ui::TComponent* c = form->FindComponent(row.Name);
    ASSERT_NE(c, nullptr);
    const std::wstring expected = russian ? row.RussianHint : row.EnglishHint;
    if (auto* button = dynamic_cast<ui::TToolButton*>(c)) {
      // The text the tool bar's tool tip asks for.
      NMTTDISPINFOW info{};
      // The notification is built as the tool bar's tool tip window would send it, with the
      // button's command Id, and is sent to the tool bar's parent, which must fill lpszText. That
      // field starts null, so an unanswered notification fails the assertion below.
      info.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageW(ToolBarOf(*button), TB_GETTOOLTIPS, 0, 0));
      info.hdr.idFrom = static_cast<UINT_PTR>(button->Id());
      info.hdr.code = TTN_GETDISPINFOW;
      SendMessageW(GetParent(ToolBarOf(*button)), WM_NOTIFY, info.hdr.idFrom,
                   reinterpret_cast<LPARAM>(&info));
      ASSERT_NE(info.lpszText, nullptr);
      EXPECT_EQ(std::wstring(info.lpszText), expected);
    } else {
      auto* control = dynamic_cast<ui::TControl*>(c);
      ASSERT_NE(control, nullptr);
      // The hint is checked twice: as the control's property, and as the text registered with the
      // form's hint window.
      EXPECT_EQ(control->Hint(), expected);
      // What the hint window shows for it.
      std::wstring shown(256, L'\0');
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof(tool);
      tool.hwnd = form->Handle();
      // The tool is looked up by the form's handle, with the control's window handle as its
      // identifier; the wParam of TTM_GETTEXTW gives the buffer's size in characters.
      tool.uId = reinterpret_cast<UINT_PTR>(control->Handle());
      tool.lpszText = shown.data();
      SendMessageW(form->HintWindow(), TTM_GETTEXTW, shown.size(), reinterpret_cast<LPARAM>(&tool));
      // c_str stops at the first null, dropping the unused rest of the 256-character buffer.
      EXPECT_EQ(std::wstring(shown.c_str()), expected);
    }
  }
}

// Checks the state right after construction: no layout open, no file name, not updating, blink
// off, no graph module, an empty object list, the colour and timer defaults, and dropped files
// accepted.
TEST_P(MainWindowFromEachDescription, StartsAsFormCreateLeavesIt) {
  auto form = Build(GetParam());
  EXPECT_EQ(form->Document().Objects(), nullptr);
  EXPECT_TRUE(form->Document().FileName().empty());
  EXPECT_FALSE(form->Updating());
  EXPECT_FALSE(form->BlinkOn());
  EXPECT_FALSE(form->Renderer().HasGraphModule());
  EXPECT_EQ(Control<ui::TListBox>(*form, L"lbObjects")->Count(), 0);
  EXPECT_EQ(Control<ui::TColorBox>(*form, L"colorFrame")->Selected(), ui::clRed);
  EXPECT_EQ(Control<ui::TColorBox>(*form, L"colorCurFree")->Selected(), ui::clRed);
  EXPECT_EQ(Control<ui::TColorBox>(*form, L"colorNextFree")->Selected(), ui::clNavy);
  EXPECT_EQ(Control<ui::TTimer>(*form, L"Timer")->Interval(), 500u);
  EXPECT_TRUE(GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  for (const ui::TImageList* list :
       {Control<ui::TImageList>(*form, L"ilMenuToolbarImages"), Control<ui::TImageList>(*form, L"ilToolBar"),
        Control<ui::TImageList>(*form, L"ilList"), Control<ui::TImageList>(*form, L"ilPlugImages")}) {
    // Each image list's count as the system holds it must match the object's count before the
    // counts and widths themselves are checked.
    EXPECT_EQ(ImageList_GetImageCount(list->Handle()), list->Count());
  }
  EXPECT_EQ(Control<ui::TImageList>(*form, L"ilMenuToolbarImages")->Count(), 11);
  EXPECT_EQ(Control<ui::TImageList>(*form, L"ilToolBar")->Count(), 16);
  EXPECT_EQ(Control<ui::TImageList>(*form, L"ilList")->Count(), 10);
  EXPECT_EQ(Control<ui::TImageList>(*form, L"ilList")->Width(), 11);
  EXPECT_EQ(Control<ui::TImageList>(*form, L"ilPlugImages")->Count(), 2);
  EXPECT_EQ(Control<ui::TImageList>(*form, L"ilPlugImages")->Width(), 12);
  // The outer size the window first shows with: the stored client area and the frame.
  RECT client;
  GetClientRect(form->Handle(), &client);
  // At 96 pixels per inch nothing is scaled, so the client area is the stored 787 by 572.
  EXPECT_EQ(client.right, 787);
  EXPECT_EQ(client.bottom, 572);
}

// Each test of the suite runs three times, once per description name.
INSTANTIATE_TEST_SUITE_P(Descriptions, MainWindowFromEachDescription,
                         testing::Values("TNIMBRELEDITORFORM", "EN", "RU"));

TEST(MainWindow, ProgramResourcesHoldTheDescriptionsTheDefaultLayoutAndTheManifest) {
  for (const wchar_t* name : {L"TNimbrelEditorForm", L"EN", L"RU"}) {
    // A null module means the program's own executable.
    EXPECT_TRUE(ui::FindResourceBytes(nullptr, name, RT_RCDATA)) << common::WideToUtf8(name);
  }
  const auto en = *ui::FindResourceBytes(nullptr, L"EN", RT_RCDATA);
  const auto builtIn = *ui::FindResourceBytes(nullptr, L"TNIMBRELEDITORFORM", RT_RCDATA);
  EXPECT_TRUE(std::equal(en.begin(), en.end(), builtIn.begin(), builtIn.end()));  // one source serves both
  // "#101" names the resource by the number 101, under the program's own type "DEFAULTS".
  const auto defaults = ui::FindResourceBytes(nullptr, L"#101", L"DEFAULTS");
  ASSERT_TRUE(defaults);
  // At least two bytes must be there before the first two are read.
  ASSERT_GE(defaults->size(), 2u);
  EXPECT_EQ((*defaults)[0], 0xFF);  // UTF-16LE with its byte-order mark
  EXPECT_EQ((*defaults)[1], 0xFE);
  EXPECT_TRUE(ui::FindResourceBytes(nullptr, L"#1", RT_MANIFEST));
}

// With a scroll bar 17 pixels wide, the minimum outer width is 462 + 136 - 17 = 581. The drawing
// area's minimum takes the scroll bar and both frames off 136, and its maximum is 626.
TEST(MainWindow, MinimumWidthLeavesRoomForThePreview) {
  auto form = Build("EN");
  const int s = GetSystemMetrics(SM_CXVSCROLL), f = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(form->Constraints().MinWidth, 462 + 136 - s);
  EXPECT_EQ(form->Constraints().MinHeight, 360);
  EXPECT_EQ(Control<ui::TPaintBox>(*form, L"pbDrawingArea")->Constraints().MinWidth, 136 - s - 2 * f);
  EXPECT_EQ(Control<ui::TPaintBox>(*form, L"pbDrawingArea")->Constraints().MaxWidth, 626);

  // A request far below the minimum is raised to it. The window rectangle includes the frame, so
  // MinWidth and MinHeight bound the outer size.
  SetWindowPos(form->Handle(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r;
  GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r.right - r.left, 462 + 136 - s);
  EXPECT_EQ(r.bottom - r.top, 360);
  MINMAXINFO info{};
  // Sent directly, the message returns the same minimum track size the window's handler fills in.
  SendMessageW(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 462 + 136 - s);
  EXPECT_EQ(info.ptMinTrackSize.y, 360);
}

// Growing the window by 400 by 150 gives a client area of 1187 by 722. The left panel keeps its
// 462 width and only lengthens, and the right panel takes the other 725. Each place below is in
// its parent's client area.
TEST(MainWindow, ResizingGrowsOnlyTheRightHalf) {
  auto form = Build("EN");
  RECT r;
  GetWindowRect(form->Handle(), &r);
  SetWindowPos(form->Handle(), nullptr, 0, 0, r.right - r.left + 400, r.bottom - r.top + 150,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(form->Handle(), &client);
  // Fatal, since every place in the table is derived from this exact client size.
  ASSERT_EQ(client.right, 787 + 400);
  ASSERT_EQ(client.bottom, 572 + 150);

  const struct {
    ui::TControl* control;
    ui::TBounds place;
  } cases[] = {
      {Control<ui::TPanel>(*form, L"pnProps"), {0, 0, 462, 722}},
      {Control<ui::TGroupBox>(*form, L"GroupBox1"), {4, 4, 272, 60}},
      {Control<ui::TToolBar>(*form, L"tbCfg"), {279, 16, 23, 45}},
      {Control<ui::TLabeledEdit>(*form, L"leContactHeight"), {374, 24, 46, 21}},
      {Control<ui::TListBox>(*form, L"lbObjects"), {4, 70, 429, 443}},
      {Control<ui::TToolBar>(*form, L"tbObjectIndexes"), {435, 70, 24, 443}},
      {Control<ui::TCheckBox>(*form, L"cbFixed"), {8, 524, 378, 17}},
      {Control<ui::TPageControl>(*form, L"pcCoords"), {4, 547, 338, 171}},
      {Control<ui::TGroupBox>(*form, L"gbBools"), {347, 562, 110, 156}},
      {Control<ui::TPanel>(*form, L"pnDrawingBoard"), {462, 0, 725, 722}},
      {Control<ui::TToolBar>(*form, L"tbMenu"), {0, 0, 725, 26}},
      {Control<ui::TCheckBox>(*form, L"cbShowMoreContact"), {123, 0, 578, 22}},
      {Control<ui::TPaintBox>(*form, L"pbDrawingArea"), {0, 26, 626, 600}},  // stops at its maximum width
      {Control<ui::TPanel>(*form, L"panelS"), {0, 626, 725, 72}},
      {Control<ui::TCheckBox>(*form, L"cbDrawFrame"), {5, 6, 633, 16}},
      {Control<ui::TColorBox>(*form, L"colorFrame"), {642, 3, 81, 22}},
      {Control<ui::TToolBar>(*form, L"tbActions"), {0, 698, 725, 24}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceOf(c.control->Handle()), c.place) << common::WideToUtf8(c.control->Name());
  }
}

// A right half too narrow for the bottom tool bar's row of buttons (a window held to the
// screen at a large scale, or made as narrow as it may be) wraps them into more rows, and
// the bar grows to show every row; the panel above it moves up. Widened again, the bar is
// one row of 24 pixels.
TEST(MainWindow, TheBottomToolBarGrowsToShowEveryRowItsButtonsWrapInto) {
  auto form = Build("EN");
  const HWND bar = Control<ui::TToolBar>(*form, L"tbActions")->Handle();
  const HWND board = Control<ui::TPanel>(*form, L"pnDrawingBoard")->Handle();
  // Returns the lowest bottom edge, in the bar's client coordinates, over the buttons whose
  // rectangle the bar gives; in a one-row bar the buttons end at 22.
  auto lowestButton = [bar] {
    LONG bottom = 0;
    const auto count = static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      RECT r{};
      if (SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)))
        bottom = std::max(bottom, r.bottom);
    }
    return bottom;
  };
  RECT outer;
  GetWindowRect(form->Handle(), &outer);
  // The width is set to the window's minimum and the height is kept.
  SetWindowPos(form->Handle(), nullptr, 0, 0, form->Constraints().MinWidth, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT boardClient;
  GetClientRect(board, &boardClient);
  const ui::TBounds place = PlaceOf(bar);
  ASSERT_GT(lowestButton(), 22) << "the buttons did not wrap";
  // The bar is 2 pixels taller than its lowest button, just as a one-row bar is 24 for buttons
  // ending at 22. It ends at the board's client bottom, and panelS ends where it starts.
  EXPECT_EQ(place.Height, lowestButton() + 2);
  EXPECT_EQ(place.Bottom(), boardClient.bottom);
  EXPECT_EQ(PlaceOf(Control<ui::TPanel>(*form, L"panelS")->Handle()).Bottom(), place.Top);

  SetWindowPos(form->Handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Back at the first size the bar's top is 572 - 24 = 548 and panelS starts at 548 - 72 = 476,
  // both 787 - 462 = 325 wide.
  EXPECT_EQ(PlaceOf(bar), (ui::TBounds{0, 548, 325, 24}));
  EXPECT_EQ(PlaceOf(Control<ui::TPanel>(*form, L"panelS")->Handle()), (ui::TBounds{0, 476, 325, 72}));
}

TEST(MainWindow, ScalesFontAndControlsAt144PixelsPerInch) {
  auto form = Build("EN", 144);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(
                 SendMessageW(Control<ui::TCheckBox>(*form, L"cbFixed")->Handle(), WM_GETFONT, 0, 0)),
             sizeof(font), &font);
  EXPECT_EQ(font.lfHeight, -17);  // -11 * 144 / 96, rounded
  EXPECT_EQ(std::wstring(font.lfFaceName), L"Tahoma");

  // Controls scale by the text height the new font measures over the stored 13.
  HDC dc = GetDC(nullptr);
  HFONT measuring = CreateFontIndirectW(&font);
  HGDIOBJ old = SelectObject(dc, measuring);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteObject(measuring);
  ReleaseDC(nullptr, dc);
  // m over 13 is the scale factor the controls follow; at 144 pixels per inch m must exceed 13.
  const int m = tm.tmHeight;
  ASSERT_GT(m, 13);

  RECT client;
  GetClientRect(form->Handle(), &client);
  // For example, with m = 19, 787 * 19 / 13 is 1150.2, which rounds to 1150.
  EXPECT_EQ(client.right, ui::MulDivRound(787, m, 13));
  EXPECT_EQ(client.bottom, ui::MulDivRound(572, m, 13));
  // The stored places are the 96-pixels-per-inch ones. cbFixed and gbBools sit 150 higher than in
  // the resize test, which had added 150 to the height.
  for (const auto& [control, stored] :
       {std::pair<ui::TControl*, ui::TBounds>{Control<ui::TGroupBox>(*form, L"GroupBox1"), {4, 4, 272, 60}},
        {Control<ui::TLabeledEdit>(*form, L"leContactHeight"), {374, 24, 46, 21}},
        {Control<ui::TUpDown>(*form, L"udContactHeight"), {420, 24, 15, 21}},
        {Control<ui::TCheckBox>(*form, L"cbFixed"), {8, 374, 378, 17}},
        {Control<ui::TGroupBox>(*form, L"gbBools"), {347, 412, 110, 156}},
        {Control<ui::TLabeledEdit>(*form, L"leLeftOffset"), {52, 14, 65, 21}}}) {
    EXPECT_EQ(PlaceOf(control->Handle()), ui::ScaleBounds(stored, m, 13))
        << common::WideToUtf8(control->Name());
  }
  EXPECT_EQ(PlaceOf(Control<ui::TPanel>(*form, L"pnProps")->Handle()).Width, ui::MulDivRound(462, m, 13));
  // Only the left half's 462 is scaled; the 136 less the scroll bar width is added as it stands.
  EXPECT_EQ(form->Constraints().MinWidth, ui::MulDivRound(462, m, 13) + 136 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(form->Constraints().MinHeight, ui::MulDivRound(360, m, 13));
  // Tool buttons are checked by the bounds the object holds, scaled from the stored 23 by 22.
  EXPECT_EQ(Control<ui::TToolButton>(*form, L"tbNew")->BoundsRect(), ui::ScaleBounds({0, 0, 23, 22}, m, 13));
}

// Scaled beyond the screen, the window is as large as the work area and lies on it, shown
// and after the user makes it smaller: the minimum width of its left half is larger than
// the screen, and must not push it off again. A window that fits keeps its size.
TEST(MainWindow, AWindowScaledBeyondTheScreenIsHeldToTheWorkArea) {
  RECT work{};
  // The work area is the part of the primary screen not taken by the system's bars.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const LONG workWidth = work.right - work.left, workHeight = work.bottom - work.top;
  // Returns an assertion result that reports the window's rectangle when it reaches outside the
  // work area.
  auto within = [&](HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return testing::AssertionResult(r.left >= work.left && r.top >= work.top && r.right <= work.right &&
                                    r.bottom <= work.bottom)
           << r.left << "," << r.top << " to " << r.right << "," << r.bottom;
  };
  // At both 960 and 288 pixels per inch the window is expected to scale beyond the work area.
  for (const std::int32_t ppi : {960, 288}) {
    SCOPED_TRACE(ppi);
    auto form = Build("EN", ppi);
    form->Show();
    // The window must be visible before its size and place are read.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return IsWindowVisible(form->Handle()) != FALSE; }, 5000));
    EXPECT_TRUE(within(form->Handle()));
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    EXPECT_EQ(r.right - r.left, workWidth);
    EXPECT_EQ(r.bottom - r.top, workHeight);
    // The frame dragged inwards.
    SetWindowPos(form->Handle(), nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The predicate never holds, so this only waits its full time after the resize.
    testsupport::PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(within(form->Handle()));
    MINMAXINFO info{};
    SendMessageW(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The minimum track size must itself fit the work area, or the next drag would push the window
    // off it again.
    EXPECT_LE(info.ptMinTrackSize.x, workWidth);
    EXPECT_LE(info.ptMinTrackSize.y, workHeight);
    // The handle is destroyed before the next resolution builds its own form.
    form->DestroyHandle();
  }
  // At 144 pixels per inch the window still fits, so it keeps its scaled size.
  auto fits = Build("EN", 144);
  RECT r{};
  GetWindowRect(fits->Handle(), &r);
  RECT client{};
  GetClientRect(fits->Handle(), &client);
  EXPECT_LT(r.right - r.left, workWidth);
  EXPECT_GT(client.right, 787);  // scaled, not cut
  EXPECT_TRUE(within(fits->Handle()));
}

// Destroying the handle frees the adopted layout. The global NimbrelEditorForm keeps pointing at
// the object until the object itself is destroyed.
TEST(MainWindow, DestroyingFreesTheOpenLayout) {
  auto form = Build("EN");
  form->Document().Adopt(std::make_unique<layout::TDisplayObjects>());
  form->DestroyHandle();
  EXPECT_EQ(form->Document().Objects(), nullptr);
  EXPECT_EQ(form->Handle(), nullptr);
  EXPECT_EQ(NimbrelEditorForm, form.get());
  form.reset();
  EXPECT_EQ(NimbrelEditorForm, nullptr);
}

TEST(WindowLanguage, TheHookAnswersOnlyForTheMainWindowsExactClassName) {
  // Any form other than the main window must be left unbuilt, so its handle stays null.
  ui::TForm other(L"Tfrm", 96);
  for (const char* name : {"Tfrm", "TNIMBRELEDITORFORM", "tnimbreleditorform", ""}) {
    // Upper- and lower-case variants of the main window's class name, and the empty name, all get
    // false.
    EXPECT_FALSE(ReadFormResourceHook(name, GetModuleHandleW(nullptr), other)) << name;
  }
  EXPECT_EQ(other.Handle(), nullptr);
}

// Run once per environment by ctest: "--expect-lang=EN" or "RU" names what the user's
// language and the other arguments on this command line must give.
TEST(WindowLanguage, TheProgramsHookBuildsTheWindowInTheChosenLanguage) {
  std::wstring expected;
  for (const std::wstring& arg : common::CommandLineArgs()) {
    // A prefix test; substr(14) skips the 14 characters of "--expect-lang=", and a later such
    // argument replaces an earlier one.
    if (arg.rfind(L"--expect-lang=", 0) == 0) expected = arg.substr(14);
  }
  if (expected.empty()) GTEST_SKIP() << "run by ctest with --expect-lang=";
  // The program's own hook is installed only for this construction.
  ui::ReadComponentResourceHook = &ReadFormResourceHook;
  auto form = std::make_unique<TNimbrelEditorForm>(96);
  ui::ReadComponentResourceHook = nullptr;
  const std::wstring caption = TextOf(Control<ui::TRadioButton>(*form, L"rbFull")->Handle());
  EXPECT_EQ(caption, expected == L"RU" ? L"Развёрнутый вид" : L"Full view");
  const std::string chosen = FormDescriptionName(GetUserDefaultLangID(), common::CommandLineArgs());
  // An empty description name is counted as EN, the built-in description.
  EXPECT_EQ(chosen.empty() ? std::wstring(L"EN") : common::AnsiToWide(chosen), expected);
}

}  // namespace
}  // namespace editor
