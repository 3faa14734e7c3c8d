// The window toolkit under Wine: forms built from descriptions, the controls' event
// rules, layout, pictures, and the errors of descriptions that do not fit.
#include <gtest/gtest.h>
#include <windows.h>
// These need windows.h before them.
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/text_codec.h"
#include "tests/support/window_test_support.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/picture.h"
#include "ui/resources.h"

namespace ui {
namespace {

// Converts the window's screen rectangle into its parent's client coordinates, so each place is
// relative to the control that holds it, for example InPage inside Page1.
TBounds PlaceOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::wstring TextOf(HWND window) {
  // Allocates room for the terminating null that GetWindowTextW writes, then shrinks to the count
  // of characters it reports.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The sender must be a TComponent; every handler that calls this is bound to components of the
// form.
std::wstring NameOf(TObject* sender) { return dynamic_cast<TComponent*>(sender)->Name(); }

// The description the toolkit tests share. KeyPreview routes keys through PreviewKey first, and
// Spin has Edit as its buddy. Blink is a check box placed between the two tool buttons. The image
// list names two pictures whose names differ only in case.
constexpr const char* kForm = R"(object TestForm: TTestForm
  Left = 10
  Top = 10
  ClientWidth = 400
  ClientHeight = 300
  Caption = 'Toolkit test'
  Color = clBtnFace
  Font.Height = -11
  Font.Name = 'Tahoma'
  KeyPreview = True
  Position = poDesigned
  PixelsPerInch = 96
  TextHeight = 13
  OnCreate = FormCreate
  OnResize = FormResize
  OnKeyDown = PreviewKey
  OnMouseWheel = Wheel
  object Panel: TPanel
    Left = 0
    Top = 0
    Width = 400
    Height = 300
    Align = alClient
    BevelOuter = bvNone
    object Check: TCheckBox
      Left = 8
      Top = 8
      Width = 120
      Height = 17
      Caption = 'Check'#1042
      OnClick = Clicked
    end
    object Radio1: TRadioButtonW
      Left = 8
      Top = 28
      Width = 60
      Height = 17
      Caption = #1042#1080#1076
      Checked = True
      OnClick = Clicked
    end
    object Radio2: TRadioButtonW
      Left = 70
      Top = 28
      Width = 60
      Height = 17
      Caption = 'Two'
      OnClick = Clicked
    end
    object Edit: TLabeledEdit
      Left = 60
      Top = 60
      Width = 50
      Height = 21
      EditLabel.Caption = 'Size'
      LabelPosition = lpLeft
      Text = '0'
      OnChange = Changed
    end
    object Spin: TUpDown
      Left = 110
      Top = 60
      Width = 15
      Height = 21
      Associate = Edit
      Min = 0
      Max = 1000
    end
    object List: TListBox
      Left = 8
      Top = 90
      Width = 150
      Height = 100
      Style = lbOwnerDrawVariable
      Anchors = [akLeft, akTop, akRight, akBottom]
      OnDrawItem = DrawItem
      OnMeasureItem = MeasureItem
      OnMouseDown = MouseDown
      OnKeyDown = ListKey
    end
    object Bar: TToolBar
      Left = 170
      Top = 8
      Width = 200
      Height = 26
      ButtonWidth = 23
      ButtonHeight = 22
      Flat = True
      Images = Pictures
      Indent = 1
      ShowHint = True
      object B1: TToolButton
        Left = 1
        Top = 0
        ImageIndex = 0
        Style = tbsCheck
        Hint = 'First'
        OnClick = Clicked
      end
      object Blink: TCheckBoxW
        Left = 24
        Top = 0
        Width = 30
        Height = 22
      end
      object B2: TToolButton
        Left = 54
        Top = 0
        ImageIndex = 1
        Down = True
        Style = tbsCheck
        OnClick = Clicked
      end
    end
    object Paint: TPaintBox
      Left = 170
      Top = 40
      Width = 200
      Height = 150
      Anchors = [akTop, akRight]
      ShowHint = True
      Hint = 'Preview'
      OnPaint = Painted
      OnMouseDown = MouseDown
    end
    object Pages: TPageControl
      Left = 8
      Top = 200
      Width = 200
      Height = 90
      ActivePage = Page2
      Anchors = [akLeft, akBottom]
      OnChange = Clicked
      object Page1: TTabSheet
        Caption = 'One'
        object InPage: TCheckBox
          Left = 4
          Top = 4
          Width = 80
          Height = 17
          Caption = 'In page'
        end
      end
      object Page2: TTabSheet
        Caption = 'Two'
      end
    end
    object Colors: TColorBox
      Left = 220
      Top = 200
      Width = 100
      Height = 22
      Selected = clNavy
      Style = [cbStandardColors, cbPrettyNames]
    end
  end
  object Ticker: TTimer
    Enabled = False
    Interval = 20
    OnTimer = Ticked
  end
  object Pictures: TImageList
    Width = 4
    Height = 4
    Pictures = <
      item
        Name = 'rows_4x4'
      end
      item
        Name = 'Rows_4x4'
      end>
  end
end
)";

class TTestForm : public TForm {
 public:
  // Handlers are set before the description is read, because its On... properties name them and an
  // unknown name must fail while reading. DoCreate runs last, so FormCreate counts one creation
  // once every component exists.
  explicit TTestForm(std::string_view text, std::int32_t ppi = 96) : TForm(L"TTestForm", ppi) {
    SetHandlers(BindHandlers(*this, Table()));
    ReadDescription(ParseFormText(text));
    DoCreate();
  }
  struct FromResource {};
  // Builds the form from the stored description found by the form's class name, passing through
  // ReadComponentResourceHook first.
  explicit TTestForm(FromResource) : TForm(L"TTestForm", 96) {
    SetHandlers(BindHandlers(*this, Table()));
    InitFromResource();
    DoCreate();
  }
  ~TTestForm() override { DestroyHandle(); }

  // Looks a component up by name through Bind and returns it as T; callers ask only for names the
  // description declares.
  template <class T>
  T& Get(std::wstring_view name) {
    T* field = nullptr;
    Bind(name, field);
    return *field;
  }

  void FormCreate(TObject*) { ++creates; }
  void FormResize(TObject*) { ++resizes; }
  void Clicked(TObject* sender) { events.push_back(L"click " + NameOf(sender)); }
  void Changed(TObject* sender) { events.push_back(L"change " + NameOf(sender)); }
  void Painted(TObject* sender) {
    ++paints;
    // Notes whether the paint box offered a canvas during its own paint and whether the sender was
    // that paint box.
    canvasInPaint = Get<TPaintBox>(L"Paint").Canvas() != nullptr && sender == &Get<TPaintBox>(L"Paint");
  }
  void Ticked(TObject*) { ++ticks; }
  void DrawItem(TObject*, int index, RECT, TOwnerDrawState) {
    drawn.push_back(index);
    // canvasInDraw starts true and is only ever ANDed, so one row drawn without a canvas leaves it
    // false for good.
    canvasInDraw = canvasInDraw && Get<TListBox>(L"List").Canvas() != nullptr;
  }
  void MeasureItem(TObject*, int index, int& height) {
    measured.push_back(index);
    // Row heights of 10 + index give 10, 11 and 12 for rows 0 to 2, so tests can tell rows apart
    // by their height.
    height = 10 + index;
  }
  void MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    events.push_back(L"down " + NameOf(sender) + L" " + std::to_wstring(x) + L"," + std::to_wstring(y));
    lastButton = button;
    lastShift = shift;
    // Reads the list's selection inside the handler, to show whether the press selected the row
    // before the handler ran.
    if (NameOf(sender) == L"List") selectionAtPress = Get<TListBox>(L"List").ItemIndex();
  }
  void PreviewKey(TObject*, std::uint16_t& key, TShiftState) {
    events.push_back(L"preview " + std::to_wstring(key));
    // Zeroing the key consumes it, so the focused control never sees F6.
    if (key == VK_F6) key = 0;
  }
  void ListKey(TObject*, std::uint16_t& key, TShiftState) {
    events.push_back(L"key " + std::to_wstring(key));
  }
  void Wheel(TObject*, TShiftState, int delta, POINT, bool& handled) {
    events.push_back(L"wheel " + std::to_wstring(delta));
    // takeWheel decides whether the form keeps the turn or lets the focused control act on it.
    handled = takeWheel;
  }

  std::vector<std::wstring> events;
  std::vector<int> drawn, measured;
  // selectionAtPress starts at -2, which is neither a row index nor the -1 of no selection, so an
  // untouched value stands out.
  int creates = 0, resizes = 0, paints = 0, ticks = 0, selectionAtPress = -2;
  bool canvasInPaint = false, canvasInDraw = true, takeWheel = false;
  // mbMiddle is never pressed by any test, so mbLeft here shows that the handler ran.
  TMouseButton lastButton = TMouseButton::mbMiddle;
  TShiftState lastShift;

 private:
  static const std::vector<THandlerEntry<TTestForm>>& Table() {
    using F = TTestForm;
    // Built once and kept; it maps each name a description may use to the matching member
    // function.
    static const std::vector<THandlerEntry<F>> table = {
        Handler(L"FormCreate", &F::FormCreate), Handler(L"FormResize", &F::FormResize),
        Handler(L"Clicked", &F::Clicked),       Handler(L"Changed", &F::Changed),
        Handler(L"Painted", &F::Painted),       Handler(L"Ticked", &F::Ticked),
        Handler(L"DrawItem", &F::DrawItem),     Handler(L"MeasureItem", &F::MeasureItem),
        Handler(L"MouseDown", &F::MouseDown),   Handler(L"PreviewKey", &F::PreviewKey),
        Handler(L"ListKey", &F::ListKey),       Handler(L"Wheel", &F::Wheel),
    };
    return table;
  }
};

TEST(Toolkit, BuildsTheControlsOfTheDescription) {
  TTestForm form(kForm);
  EXPECT_EQ(form.creates, 1);
  EXPECT_EQ(TextOf(form.Handle()), L"Toolkit test");
  RECT client;
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300);

  EXPECT_EQ(form.Get<TCheckBox>(L"Check").ParentComponent()->Name(), L"Panel");
  EXPECT_EQ(form.Get<TCheckBox>(L"InPage").ParentComponent()->Name(), L"Page1");
  EXPECT_EQ(form.Get<TCheckBox>(L"Blink").ClassName(), L"TCheckBoxW");
  const struct {
    const wchar_t* name;
    TBounds place;
  } places[] = {
      {L"Check", {8, 8, 120, 17}},      {L"Edit", {60, 60, 50, 21}},     {L"Spin", {110, 60, 15, 21}},
      {L"List", {8, 90, 150, 100}},     {L"Paint", {170, 40, 200, 150}}, {L"Pages", {8, 200, 200, 90}},
      {L"Colors", {220, 200, 100, 22}}, {L"Bar", {170, 8, 200, 26}},     {L"Blink", {24, 0, 30, 22}},
      {L"InPage", {4, 4, 80, 17}},
  };
  for (const auto& p : places) {
    // Each control sits where the description put it, relative to its own parent: Blink inside
    // Bar, InPage inside Page1.
    EXPECT_EQ(PlaceOf(dynamic_cast<TControl*>(form.FindComponent(p.name))->Handle()), p.place)
        << common::WideToUtf8(p.name);
  }

  // Plain controls and W controls alike keep their texts as written, whatever the code page.
  EXPECT_EQ(TextOf(form.Get<TCheckBox>(L"Check").Handle()), L"Check\u0412");
  // The toolkit's own Caption returns the same text the window shows.
  EXPECT_EQ(form.Get<TCheckBox>(L"Check").Caption(), L"Check\u0412");
  EXPECT_EQ(TextOf(form.Get<TRadioButton>(L"Radio1").Handle()), L"\u0412\u0438\u0434");

  // The label of a labelled edit sits at its left, centred on it.
  auto& edit = form.Get<TLabeledEdit>(L"Edit");
  EXPECT_EQ(TextOf(edit.LabelHandle()), L"Size");
  const TBounds label = PlaceOf(edit.LabelHandle());
  // The label's right edge sits 3 pixels left of the edit, which starts at 60.
  EXPECT_EQ(label.Right() + 3, 60);
  // Both centres lie within a pixel: the edit's is at 60 + 10.5 = 70.5.
  EXPECT_NEAR(label.Top + label.Height / 2.0, 60 + 21 / 2.0, 1.0);

  auto& colors = form.Get<TColorBox>(L"Colors");
  EXPECT_EQ(colors.Selected(), clNavy);
  // cbStandardColors fills the box with 16 colours, and the native combo box holds the same 16.
  EXPECT_EQ(colors.ItemCount(), 16);
  EXPECT_EQ(SendMessageW(colors.Handle(), CB_GETCOUNT, 0, 0), 16);
  colors.SetSelected(clRed);
  EXPECT_EQ(colors.Selected(), clRed);

  auto& pages = form.Get<TPageControl>(L"Pages");
  EXPECT_EQ(pages.ActivePage(), &form.Get<TTabSheet>(L"Page2"));
  // TCM_GETCURSEL counts from 0, so 1 is Page2, the ActivePage of the description.
  EXPECT_EQ(SendMessageW(pages.Handle(), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(GetWindowLongPtrW(form.Get<TTabSheet>(L"Page1").Handle(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(form.events.empty());  // loading raised no event
}

TEST(Toolkit, ProgramChangesRaiseTheEventsThatClicksRaise) {
  TTestForm form(kForm);
  auto& check = form.Get<TCheckBox>(L"Check");
  check.SetChecked(true);
  // Setting the state it already has changes nothing and raises nothing.
  check.SetChecked(true);  // no change, no event
  EXPECT_EQ(form.events, std::vector<std::wstring>{L"click Check"});
  SendMessageW(check.Handle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(check.Checked());
  EXPECT_EQ(SendMessageW(check.Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // A native click toggles the box back off and raises the second click.
  EXPECT_EQ(form.events.size(), 2u);

  form.events.clear();
  auto& one = form.Get<TRadioButton>(L"Radio1");
  auto& two = form.Get<TRadioButton>(L"Radio2");
  // Radio1 is unchecked as a side effect, and only Radio2 reports a click.
  two.SetChecked(true);  // unchecks its sibling without an event for it
  EXPECT_EQ(form.events, std::vector<std::wstring>{L"click Radio2"});
  EXPECT_FALSE(one.Checked());
  EXPECT_EQ(SendMessageW(one.Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(two.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageW(one.Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(one.Checked());
  EXPECT_FALSE(two.Checked());
  two.SetChecked(false);  // already unchecked: nothing
  EXPECT_EQ(form.events, (std::vector<std::wstring>{L"click Radio2", L"click Radio1"}));

  form.events.clear();
  auto& edit = form.Get<TLabeledEdit>(L"Edit");
  edit.SetText(L"5");
  edit.SetText(L"5");
  EXPECT_EQ(form.events, std::vector<std::wstring>{L"change Edit"});
  EXPECT_EQ(edit.Text(), L"5");
}

TEST(Toolkit, UpDownHoldsAClampedSixteenBitPositionAndWritesItsEdit) {
  TTestForm form(kForm);
  auto& spin = form.Get<TUpDown>(L"Spin");
  auto& edit = form.Get<TLabeledEdit>(L"Edit");
  const struct {
    std::int32_t set;
    std::int16_t position;
  } cases[] = {{250, 250}, {70000, 1000}, {-5, 0}, {65536 + 7, 7}, {0x8000, 0}, {1000, 1000}};
  for (const auto& c : cases) {
    form.events.clear();
    const std::wstring before = edit.Text();
    spin.SetPosition(c.set);
    EXPECT_EQ(spin.Position(), c.position) << c.set;
    EXPECT_EQ(edit.Text(), std::to_wstring(c.position)) << c.set;
    // An event is raised only when the edit's text actually changes.
    EXPECT_EQ(form.events.size(), before == std::to_wstring(c.position) ? 0u : 1u) << c.set;
  }
  // Typed text: a number is the position (clamped); anything else keeps the last one.
  edit.SetText(L"42");
  EXPECT_EQ(spin.Position(), 42);
  edit.SetText(L"2000");
  EXPECT_EQ(spin.Position(), 1000);
  edit.SetText(L"12");
  EXPECT_EQ(spin.Position(), 12);
  edit.SetText(L"abc");
  // Text that is not a number leaves the last position, 12, in place.
  EXPECT_EQ(spin.Position(), 12);

  // A press on the upper arrow steps by one and writes the edit.
  edit.SetText(L"7");
  form.events.clear();
  const TBounds place = spin.BoundsRect();
  // y = 2 at the horizontal middle is inside the upper arrow, which steps 7 up to 8.
  SendMessageW(spin.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(place.Width / 2, 2));
  SendMessageW(spin.Handle(), WM_LBUTTONUP, 0, At(place.Width / 2, 2));
  EXPECT_EQ(edit.Text(), L"8");
  EXPECT_EQ(spin.Position(), 8);
  EXPECT_EQ(form.events, std::vector<std::wstring>{L"change Edit"});
}

TEST(Toolkit, TheFormSeesAWheelTurnBeforeTheFocusedControl) {
  TTestForm form(kForm);
  form.Show();
  auto& edit = form.Get<TLabeledEdit>(L"Edit");
  edit.SetText(L"7");
  edit.SetFocus();
  ASSERT_EQ(GetFocus(), edit.Handle());

  // The up-down that has the edit as its buddy would step on the turn itself.
  form.events.clear();
  form.takeWheel = true;
  // WHEEL_DELTA (120) in the high word of wParam is one notch away from the user.
  SendMessageW(edit.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), At(0, 0));
  EXPECT_EQ(form.events, std::vector<std::wstring>{L"wheel 120"});
  // With handled set, the up-down never sees the turn and the text stays 7.
  EXPECT_EQ(edit.Text(), L"7");

  form.events.clear();
  form.takeWheel = false;
  SendMessageW(edit.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), At(0, 0));
  // When the form does not keep it, the turn reaches the up-down, which steps to 8 and changes the
  // edit.
  EXPECT_EQ(form.events, (std::vector<std::wstring>{L"wheel 120", L"change Edit"}));
  EXPECT_EQ(edit.Text(), L"8");
}

TEST(Toolkit, ArrowKeysInTheEditStepItsUpDownAfterTheFormSawThemAndItsArrowsFocusTheEdit) {
  TTestForm form(kForm);
  form.Show();
  auto& edit = form.Get<TLabeledEdit>(L"Edit");
  auto& spin = form.Get<TUpDown>(L"Spin");
  edit.SetText(L"7");
  const struct {
    UINT key;
    const wchar_t* text;
  } keys[] = {{VK_UP, L"8"}, {VK_UP, L"9"}, {VK_DOWN, L"8"}, {VK_LEFT, L"8"}};
  for (const auto& k : keys) {
    form.events.clear();
    SendMessageW(edit.Handle(), WM_KEYDOWN, k.key, 0);
    EXPECT_EQ(edit.Text(), k.text) << k.key;
    // The first event is always the form's preview, so the form saw the key before the up-down
    // stepped. VK_LEFT does not step.
    EXPECT_EQ(form.events.front(), L"preview " + std::to_wstring(k.key));
  }
  form.Get<TCheckBox>(L"Check").SetFocus();
  const TBounds place = spin.BoundsRect();
  // Three pixels above the bottom edge is inside the lower arrow, so 8 steps back to 7.
  SendMessageW(spin.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(place.Width / 2, place.Height - 3));
  SendMessageW(spin.Handle(), WM_LBUTTONUP, 0, At(place.Width / 2, place.Height - 3));
  EXPECT_EQ(edit.Text(), L"7");
  // The press also moves the focus from the check box to the buddy edit.
  EXPECT_EQ(GetFocus(), edit.Handle());
}

// Three radio buttons and a check box in one group, the middle button disabled.
constexpr const char* kGroupForm = R"(object GroupForm: TTestForm
  ClientWidth = 240
  ClientHeight = 100
  Caption = 'Group'
  PixelsPerInch = 96
  TextHeight = 13
  object Group: TGroupBox
    Left = 4
    Top = 4
    Width = 230
    Height = 90
    object First: TRadioButtonW
      Left = 8
      Top = 12
      Width = 100
      Height = 17
      Caption = 'First'
      Checked = True
      OnClick = Clicked
    end
    object Off: TRadioButtonW
      Left = 8
      Top = 30
      Width = 100
      Height = 17
      Caption = 'Off'
      Enabled = False
      OnClick = Clicked
    end
    object Box: TCheckBox
      Left = 120
      Top = 12
      Width = 100
      Height = 17
      Caption = 'Box'
      OnClick = Clicked
    end
    object Last: TRadioButtonW
      Left = 8
      Top = 48
      Width = 100
      Height = 17
      Caption = 'Last'
      OnClick = Clicked
    end
  end
end
)";

TEST(Toolkit, ArrowKeysCheckTheNextRadioButtonOfTheGroupRoundItsEndsPastDisabledOnes) {
  TTestForm form(kGroupForm);
  form.Show();
  auto& first = form.Get<TRadioButton>(L"First");
  auto& last = form.Get<TRadioButton>(L"Last");
  const struct {
    UINT Key;
    TRadioButton* Checked;
  } keys[] = {{VK_DOWN, &last}, {VK_RIGHT, &first}, {VK_UP, &last}, {VK_LEFT, &first}};
  // Down from First skips the disabled Off and lands on Last, because the check box Box is not a
  // radio button. Right wraps round to First, Up wraps back to Last, and Left passes Off again to
  // reach First.
  TRadioButton* at = &first;
  for (const auto& k : keys) {
    SCOPED_TRACE(testing::Message() << "key " << k.Key);
    form.events.clear();
    // The key goes to the button that is checked, the one the user would have focused.
    SendMessageW(at->Handle(), WM_KEYDOWN, k.Key, 0);
    at = k.Checked;
    EXPECT_EQ(form.events, std::vector<std::wstring>{L"click " + at->Name()});
    for (TRadioButton* radio : {&first, &last, &form.Get<TRadioButton>(L"Off")}) {
      EXPECT_EQ(radio->Checked(), radio == at) << common::WideToUtf8(radio->Name());
      // Only the checked button of the group is a tab stop.
      EXPECT_EQ((GetWindowLongPtrW(radio->Handle(), GWL_STYLE) & WS_TABSTOP) != 0, radio == at)
          << common::WideToUtf8(radio->Name());
    }
  }
  // Arrow keys move among radio buttons only; the check box in the same group is never toggled.
  EXPECT_FALSE(form.Get<TCheckBox>(L"Box").Checked());
}

TEST(Toolkit, AnEditShowsItsUpDownsPositionWhenTheFocusLeavesAndAfterEnterWithoutAChange) {
  TTestForm form(kForm);
  auto& edit = form.Get<TLabeledEdit>(L"Edit");
  auto& spin = form.Get<TUpDown>(L"Spin");
  const struct {
    std::vector<const wchar_t*> Typed;  // the texts as typing leaves them
    UINT Leave;                         // WM_KILLFOCUS, or the key Enter
    const wchar_t* Shown;
  } cases[] = {
      {{L"1", L"1e", L"1e3"}, WM_KILLFOCUS, L"1"},
      {{L"9", L"99", L"99999"}, VK_RETURN, L"1000"},
      {{L"-", L"-7"}, WM_KILLFOCUS, L"0"},
      {{L"a"}, VK_RETURN, L"0"},
      {{L"40"}, WM_KILLFOCUS, L"40"},
  };
  // "1e" and "1e3" are not numbers, so the position stays 1. "99999" clamps to 1000. "-7" clamps
  // to the minimum 0, and "a" keeps that 0. In each case leaving rewrites the text to the position
  // without a change event.
  for (const auto& c : cases) {
    SCOPED_TRACE(common::WideToUtf8(c.Typed.back()));
    // Each text read as the editor's apply reads it at every change.
    for (const wchar_t* text : c.Typed) {
      edit.SetText(text);
      spin.Position();
    }
    form.events.clear();
    if (c.Leave == WM_KILLFOCUS) {
      SendMessageW(edit.Handle(), WM_KILLFOCUS, 0, 0);
    } else {
      SendMessageW(edit.Handle(), WM_KEYDOWN, c.Leave, 0);
    }
    EXPECT_EQ(edit.Text(), c.Shown);
    EXPECT_EQ(std::to_wstring(spin.Position()), c.Shown);
    EXPECT_EQ(std::count(form.events.begin(), form.events.end(), L"change Edit"), 0)
        << "the position did not change";
  }
}

TEST(Toolkit, OwnerDrawnListMeasuresDrawsAndReportsPresses) {
  TTestForm form(kForm);
  form.Show();
  auto& list = form.Get<TListBox>(L"List");
  // An owner-drawn list of variable rows asks for each row's height as that row is added.
  for (int i = 0; i < 3; ++i) list.AddItem(L"");
  EXPECT_EQ(form.measured, (std::vector<int>{0, 1, 2}));
  // LB_GETITEMHEIGHT returns exactly what MeasureItem gave: 10, 11, 12.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(list.Handle(), LB_GETITEMHEIGHT, i, 0), 10 + i);

  form.drawn.clear();
  list.Repaint();
  EXPECT_EQ(form.drawn, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(form.canvasInDraw);
  // Outside a draw call the list hands out no canvas.
  EXPECT_EQ(list.Canvas(), nullptr);  // only while a row is drawn

  const RECT row1 = list.ItemRect(1);
  // Row 1 starts below row 0's 10 pixels and ends at 10 + 11 = 21.
  EXPECT_EQ(row1.top, 10);
  EXPECT_EQ(row1.bottom, 21);
  EXPECT_EQ(list.ItemAtPos({5, 15}), 1);
  // y = 80 lies below the last row, which ends at 10 + 11 + 12 = 33, so there is no row (-1).
  EXPECT_EQ(list.ItemAtPos({5, 80}), -1);

  // The list selects the pressed row before the handler sees the press.
  SendMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(5, 15));
  SendMessageW(list.Handle(), WM_LBUTTONUP, 0, At(5, 15));
  EXPECT_EQ(form.selectionAtPress, 1);
  EXPECT_EQ(form.lastButton, TMouseButton::mbLeft);
  EXPECT_EQ(form.lastShift, ssLeft);
  SendMessageW(list.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, At(5, 15));
  // A double click with Ctrl held maps MK_LBUTTON and MK_CONTROL to ssLeft and ssCtrl, plus
  // ssDouble.
  EXPECT_EQ(form.lastShift, ssLeft | ssCtrl | ssDouble);

  // Exchanging rows carries the selection with its row.
  list.SetItemIndex(0);
  // The selected row moves with its data: 0 goes to 2, then exchanging 2 and 1 carries it to 1.
  list.ExchangeItems(0, 2);
  EXPECT_EQ(list.ItemIndex(), 2);
  list.ExchangeItems(2, 1);
  EXPECT_EQ(list.ItemIndex(), 1);
  list.BeginUpdate();
  list.Clear();
  list.EndUpdate();
  EXPECT_EQ(list.Count(), 0);
}

// Rows without data of their own, at a pixel density where ItemHeight would scale.
constexpr const char* kRowsForm = R"(object TestForm: TTestForm
  ClientWidth = 200
  ClientHeight = 120
  PixelsPerInch = 96
  object List: TListBox
    Left = 0
    Top = 0
    Width = 150
    Height = 100
    Style = lbVirtualOwnerDraw
    ItemHeight = 16
    OnDrawItem = DrawItem
    OnMeasureItem = MeasureItem
  end
end
)";

TEST(Toolkit, ListOfRowsWithoutDataTakesItsCountAtOnceAndItsHeightFromTheMeasure) {
  // At 120 pixels per inch the stored ItemHeight 16 would scale to 16 * 120 / 96 = 20. The test
  // expects 10, the height MeasureItem gives row 0.
  TTestForm form(kRowsForm, 120);
  form.Show();
  auto& rows = form.Get<TListBox>(L"List");
  rows.SetCount(100000);
  EXPECT_EQ(rows.Count(), 100000);
  // AddItem adds one row (count 100001), so the count is set back to make 99999 the last row
  // again.
  rows.AddItem(L"");
  // Asked once, for the first row; ItemHeight would have scaled.
  EXPECT_EQ(form.measured, (std::vector<int>{0}));
  // MeasureItem gives row 0 a height of 10 + 0.
  EXPECT_EQ(rows.ItemHeight(), 10);
  rows.SetCount(100000);
  rows.SetItemIndex(99999);
  const RECT last = rows.ItemRect(99999);
  EXPECT_EQ(last.bottom - last.top, 10);
  EXPECT_EQ(rows.ItemAtPos({5, (last.top + last.bottom) / 2}), 99999);
  form.drawn.clear();
  rows.Repaint();
  ASSERT_FALSE(form.drawn.empty());
  EXPECT_EQ(form.drawn.back(), 99999);
  // After selecting the last row, only the rows in view are drawn, not all 100000.
  EXPECT_LE(form.drawn.size(), 12u);  // only the rows in view

  // Keys and presses move the selection as in any list.
  SendMessageW(rows.Handle(), WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(rows.ItemIndex(), 0);
  SendMessageW(rows.Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(rows.ItemIndex(), 1);
  // After Home the rows start at the top, 10 pixels each, so y = 35 lies in row 3 (30 to 39).
  SendMessageW(rows.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(5, 35));
  SendMessageW(rows.Handle(), WM_LBUTTONUP, 0, At(5, 35));
  EXPECT_EQ(rows.ItemIndex(), 3);

  // An exchange has nothing to swap but draws both rows again and carries the selection.
  UpdateWindow(rows.Handle());
  form.drawn.clear();
  rows.ExchangeItems(3, 1);
  UpdateWindow(rows.Handle());
  EXPECT_EQ(rows.ItemIndex(), 1);
  EXPECT_EQ(rows.Count(), 100000);
  EXPECT_NE(std::find(form.drawn.begin(), form.drawn.end(), 1), form.drawn.end());
  EXPECT_NE(std::find(form.drawn.begin(), form.drawn.end(), 3), form.drawn.end());

  rows.SetCount(2);
  EXPECT_EQ(rows.Count(), 2);
  // The text is dropped, but the row still counts: 2 becomes 3.
  rows.AddItem(L"ignored");
  EXPECT_EQ(rows.Count(), 3);
  rows.Clear();
  EXPECT_EQ(rows.Count(), 0);
}

TEST(Toolkit, KeysReachTheFormFirstWhenItPreviewsThem) {
  TTestForm form(kForm);
  auto& list = form.Get<TListBox>(L"List");
  SendMessageW(list.Handle(), WM_KEYDOWN, VK_F5, 0);
  SendMessageW(list.Handle(), WM_KEYDOWN, VK_F6, 0);  // taken by the form
  // 116 and 117 are VK_F5 and VK_F6. F5 reaches the form then the list; F6 is zeroed by the
  // preview and stops there.
  EXPECT_EQ(form.events, (std::vector<std::wstring>{L"preview 116", L"key 116", L"preview 117"}));
}

TEST(Toolkit, ToolBarPlacesItsItemsByTheirDescriptionAndTogglesCheckButtons) {
  TTestForm form(kForm);
  form.Show();
  auto& b1 = form.Get<TToolButton>(L"B1");
  auto& b2 = form.Get<TToolButton>(L"B2");
  // Buttons take their size from ButtonWidth and ButtonHeight (23x22) and their left edge from the
  // description.
  EXPECT_EQ(b1.BoundsRect(), (TBounds{1, 0, 23, 22}));
  EXPECT_EQ(b2.BoundsRect(), (TBounds{54, 0, 23, 22}));  // after the check box placed between
  EXPECT_FALSE(b1.Down());
  EXPECT_TRUE(b2.Down());

  const TBounds r = b1.BoundsRect();
  HWND bar = form.Get<TToolBar>(L"Bar").Handle();
  // Five pixels into B1, a check-style button, so the click toggles it down and raises its click.
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, At(r.Left + 5, r.Top + 5));
  SendMessageW(bar, WM_LBUTTONUP, 0, At(r.Left + 5, r.Top + 5));
  EXPECT_TRUE(b1.Down());
  EXPECT_EQ(form.events, std::vector<std::wstring>{L"click B1"});

  b2.SetDown(false);  // a program change raises nothing
  EXPECT_FALSE(b2.Down());
  b1.SetEnabled(false);
  EXPECT_FALSE(b1.Enabled());
  b1.SetVisible(false);
  // A hidden button stays on the bar but is marked hidden, looked up by its command id.
  EXPECT_NE(SendMessageW(bar, TB_ISBUTTONHIDDEN, b1.Id(), 0), 0);
  EXPECT_EQ(form.events.size(), 1u);
  // The bar shares the form's image list, which holds both pictures.
  EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(SendMessageW(bar, TB_GETIMAGELIST, 0, 0))),
            2);
}

TEST(Toolkit, PngPicturesKeepTheirTransparency) {
  TTestForm form(kForm);
  auto& pictures = form.Get<TImageList>(L"Pictures");
  ASSERT_EQ(pictures.Count(), 2);
  const TPicture& p = pictures.Picture(0);
  // Row 0 is fully transparent, row 1 opaque red, row 2 red at alpha 0x80, and row 3 opaque blue.
  EXPECT_EQ(p.Pixel(0, 0) >> 24, 0u);
  EXPECT_EQ(p.Pixel(0, 1), 0xFFFF0000u);
  EXPECT_EQ(p.Pixel(0, 2), 0x80FF0000u);
  EXPECT_EQ(p.Pixel(0, 3), 0xFF0000FFu);

  // Drawn over white by the image list and scaled by the picture itself.
  TBitmap32 canvas(12, 8);
  // The image list draws picture 0 at its own 4x4 size in the top-left corner.
  pictures.Draw(canvas.Canvas(), 0, 0, 0);
  // The target 4..12 by 0..8 is 8x8, twice the source, so each source pixel covers 2x2.
  p.Draw(canvas.Canvas(), {4, 0, 12, 8});
  // x = 0 samples the unscaled copy and x = 5 the scaled one.
  for (const int x : {0, 5}) {
    const int s = x == 0 ? 1 : 2;  // the scaled copy has rows twice as high
    // Canvas pixels carry no alpha byte, so white reads as 0xFFFFFF.
    EXPECT_EQ(canvas.Pixel(x, 0), 0xFFFFFFu) << x;
    EXPECT_EQ(canvas.Pixel(x, 1 * s), 0xFF0000u) << x;
    const std::uint32_t half = canvas.Pixel(x, 2 * s);
    EXPECT_EQ(half >> 16, 0xFFu) << x;
    // Red at alpha 128 over white keeps red 255 and leaves green about 255 * 127 / 255 = 127, with
    // a margin of 3 for rounding.
    EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 127, 3) << x;
    EXPECT_EQ(canvas.Pixel(x, 3 * s), 0x0000FFu) << x;
  }
  // Three bytes cannot be a PNG, and FromPng throws rather than returning an empty picture.
  EXPECT_THROW(TPicture::FromPng(std::vector<std::uint8_t>{1, 2, 3}), std::runtime_error);
}

TEST(Toolkit, PaintBoxPaintsAtOnceAndKeepsTheMouseWhileAButtonIsDown) {
  TTestForm form(kForm);
  form.Show();
  auto& paint = form.Get<TPaintBox>(L"Paint");
  const int before = form.paints;
  paint.Repaint();
  // Repaint runs OnPaint before it returns.
  EXPECT_EQ(form.paints, before + 1);
  EXPECT_TRUE(form.canvasInPaint);
  EXPECT_NE(paint.Canvas(), nullptr);

  SendMessageW(paint.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(3, 4));
  // A pressed button captures the mouse for the paint box; releasing it gives the capture up.
  EXPECT_EQ(GetCapture(), paint.Handle());
  EXPECT_EQ(form.events.back(), L"down Paint 3,4");
  SendMessageW(paint.Handle(), WM_LBUTTONUP, 0, At(3, 4));
  EXPECT_NE(GetCapture(), paint.Handle());

  // Its hint follows the text the program sets.
  paint.SetHint(L"Avatar");
  std::wstring shown(64, L'\0');
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = form.Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(paint.Handle());
  tool.lpszText = shown.data();
  // The tool is found by the form's window and the paint box's handle as its id; TTM_GETTEXTW
  // copies its text into shown.
  SendMessageW(form.HintWindow(), TTM_GETTEXTW, shown.size(), reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(std::wstring(shown.c_str()), L"Avatar");
}

TEST(Toolkit, TimerTicksWhileEnabled) {
  TTestForm form(kForm);
  auto& timer = form.Get<TTimer>(L"Ticker");
  EXPECT_FALSE(timer.Enabled());
  timer.SetEnabled(true);
  // The 20 ms timer must fire twice within 5000 ms of pumping messages.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return form.ticks >= 2; }, 5000));
  timer.SetEnabled(false);
  // Disabling kills the form's timer, so a second kill of the same id fails.
  EXPECT_FALSE(KillTimer(form.Handle(), static_cast<UINT_PTR>(timer.Id())));  // stopped already
}

TEST(Toolkit, ChildrenFollowAlignmentAndAnchorsWhenTheFormResizes) {
  TTestForm form(kForm);
  RECT r;
  GetWindowRect(form.Handle(), &r);
  // The window grows 100 wide and 50 high. Panel fills the client area (500x350), and List,
  // anchored on all four sides, grows to 250x150. Paint, anchored top and right, moves to 270.
  // Pages, anchored left and bottom, moves down to 250. Controls without anchors in the
  // description keep their place.
  SetWindowPos(form.Handle(), nullptr, 0, 0, r.right - r.left + 100, r.bottom - r.top + 50,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_GE(form.resizes, 1);
  const struct {
    const wchar_t* name;
    TBounds place;
  } places[] = {
      {L"Panel", {0, 0, 500, 350}},     {L"List", {8, 90, 250, 150}}, {L"Paint", {270, 40, 200, 150}},
      {L"Pages", {8, 250, 200, 90}},    {L"Check", {8, 8, 120, 17}},  {L"InPage", {4, 4, 80, 17}},
      {L"Colors", {220, 200, 100, 22}},
  };
  for (const auto& p : places) {
    EXPECT_EQ(PlaceOf(dynamic_cast<TControl*>(form.FindComponent(p.name))->Handle()), p.place)
        << common::WideToUtf8(p.name);
  }
}

TEST(Toolkit, PageControlReportsTabClicksButNotProgramChanges) {
  TTestForm form(kForm);
  form.Show();
  auto& pages = form.Get<TPageControl>(L"Pages");
  pages.SetActivePage(&form.Get<TTabSheet>(L"Page1"));
  // Switching pages from the program shows Page1 but raises no OnChange.
  EXPECT_TRUE(form.events.empty());
  EXPECT_TRUE(GetWindowLongPtrW(form.Get<TTabSheet>(L"Page1").Handle(), GWL_STYLE) & WS_VISIBLE);

  RECT tab{};
  // Tab index 1 is Page2's tab; the press lands at its centre.
  SendMessageW(pages.Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
  SendMessageW(pages.Handle(), WM_LBUTTONDOWN, MK_LBUTTON,
               At((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
  SendMessageW(pages.Handle(), WM_LBUTTONUP, 0, At((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
  EXPECT_EQ(pages.ActivePage(), &form.Get<TTabSheet>(L"Page2"));
  // Only the user's tab click raised OnChange.
  EXPECT_EQ(form.events, std::vector<std::wstring>{L"click Pages"});
  EXPECT_FALSE(GetWindowLongPtrW(form.Get<TTabSheet>(L"Page1").Handle(), GWL_STYLE) & WS_VISIBLE);
}

TEST(Toolkit, DescriptionsThatDoNotFitFailWithTheirCause) {
  const struct {
    const char* child;
    const char* message;
  } cases[] = {
      {"object X: TFoo\nend", "unknown class TFoo"},
      {"object C: TCheckBox\n  Foo = 1\nend", "has no property Foo"},
      {"object C: TCheckBox\n  OnClick = NoSuch\nend", "has no handler NoSuch"},
      {"object P: TPaintBox\n  OnPaint = MouseDown\nend", "does not fit event OnPaint"},
      {"object C: TCheckBox\n  Checked = 1\nend", "expected True or False"},
      {"object C: TCheckBox\n  Align = alMiddle\nend", "unknown value alMiddle"},
      {"object C: TCheckBox\n  Anchors = [akLeft, akFront]\nend", "unknown member akFront"},
      {"object U: TUpDown\n  Associate = Nowhere\nend", "no suitable component named 'Nowhere'"},
      {"object C: TCheckBox\nend\nobject U: TUpDown\n  Associate = C\nend",
       "no suitable component named 'C'"},
      {"object U: TUpDown\n  Max = 40000\nend", "fit 16 bits"},
      {"object B: TToolButton\nend", "cannot hold TToolButton"},
      {"object S: TTabSheet\nend", "cannot hold TTabSheet"},
      {"object P: TPanel\n  object B: TToolButton\n  end\nend", "TPanel cannot hold TToolButton"},
      {"object T: TToolBar\n  object S: TTabSheet\n  end\nend", "TToolBar cannot hold TTabSheet"},
      {"object G: TPageControl\n  object C: TCheckBox\n  end\nend", "TPageControl cannot hold TCheckBox"},
      {"object C: TCheckBox\n  object D: TCheckBox\n  end\nend", "TCheckBox cannot hold TCheckBox"},
      {"object C: TCheckBox\nend\nobject C: TCheckBox\nend", "a second component named C"},
      {"object L: TImageList\n  Pictures = <\n    item\n      Name = 'nope'\n    end>\nend",
       "no PNG resource NOPE"},
      {"object L: TImageList\n  Pictures = <\n    item\n      Name = 'rows_4x4'\n    end>\nend",
       "is 4x4, the list holds 16x16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.child);
    const std::string text =
        std::string("object TestForm: TTestForm\n  OnCreate = FormCreate\n") + c.child + "\nend\n";
    try {
      TTestForm form(text);
      ADD_FAILURE() << "accepted";
    } catch (const FormTextError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_GE(e.Line(), 3) << e.what();
    }
  }
  // The root object must be of the form's own class.
  EXPECT_THROW(TTestForm("object Other: TOther\nend"), FormTextError);
  EXPECT_THROW(TTestForm("object F: TTestForm\n  PixelsPerInch = 120\nend"), FormTextError);
}

TEST(Toolkit, ScalesAStoredFormToThePixelsPerInchItIsGiven) {
  TTestForm form(kForm, 120);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form.Get<TCheckBox>(L"Check").Handle(), WM_GETFONT, 0, 0)),
             sizeof(font), &font);
  EXPECT_EQ(font.lfHeight, -14);  // -11 * 120 / 96 = -13.75
  TWindowDC dc(nullptr);
  HFONT handle = CreateFontIndirectW(&font);
  TEXTMETRICW tm{};
  {
    TSelectObject select(dc.get(), handle);
    GetTextMetricsW(dc.get(), &tm);
  }
  DeleteObject(handle);
  // Positions scale by the scaled font's cell height over the description's TextHeight of 13,
  // rounded as ScaleBounds does.
  const int m = tm.tmHeight;
  EXPECT_EQ(PlaceOf(form.Get<TCheckBox>(L"Check").Handle()), ScaleBounds({8, 8, 120, 17}, m, 13));
  EXPECT_EQ(PlaceOf(form.Get<TUpDown>(L"Spin").Handle()), ScaleBounds({110, 60, 15, 21}, m, 13));
  // Tool buttons scale with the other controls.
  EXPECT_EQ(form.Get<TToolButton>(L"B2").BoundsRect(), ScaleBounds({54, 0, 23, 22}, m, 13));
}

TEST(Toolkit, FormsPassOtherMessagesToTheirHandlers) {
  TTestForm form(kForm);
  WPARAM seen = 0;
  form.SetMessageHandler(WM_APP + 1, [&](WPARAM w, LPARAM) {
    seen = w;
    // Whatever the handler returns is the result of SendMessageW.
    return LRESULT{7};
  });
  EXPECT_EQ(SendMessageW(form.Handle(), WM_APP + 1, 42, 0), 7);
  EXPECT_EQ(seen, 42u);
  form.AcceptDroppedFiles(true);
  // AcceptDroppedFiles(true) sets WS_EX_ACCEPTFILES on the form's window.
  EXPECT_TRUE(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

// Answers the first dialog box of this thread with `command` once it is up, and notes
// its caption.
struct TDialogAnswer {
  // The WM_COMMAND id to post, such as IDNO or IDCANCEL.
  WPARAM command;
  // Filled with the dialog's title once it is found.
  std::wstring caption;
};
// Global because a timer callback takes no pointer of its own.
TDialogAnswer* g_answer = nullptr;

BOOL CALLBACK FindDialog(HWND w, LPARAM found) {
  wchar_t cls[16] = {};
  GetClassNameW(w, cls, 16);
  // "#32770" is the window class of standard dialog boxes, which covers message boxes and the file
  // dialogs. Hidden ones are skipped.
  if (std::wstring(cls) != L"#32770" || !IsWindowVisible(w)) return TRUE;
  *reinterpret_cast<HWND*>(found) = w;
  // FALSE stops the enumeration at the first visible dialog.
  return FALSE;
}

void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&dialog));
  // The timer keeps firing every 50 ms until a dialog is up; only then is it killed, so each
  // dialog is answered once.
  if (!dialog || !g_answer) return;
  KillTimer(nullptr, timer);
  g_answer->caption = TextOf(dialog);
  // Posted rather than sent, so the dialog's own modal loop handles the command and returns it.
  PostMessageW(dialog, WM_COMMAND, g_answer->command, 0);
}

TEST(Dialogs, MessagesAndFileDialogsReturnTheAnswer) {
  TDialogAnswer answer{IDNO, {}};
  g_answer = &answer;
  // A thread timer with no window; the dialog's modal loop dispatches it while MessageDlg waits.
  SetTimer(nullptr, 0, 50, &AnswerDialog);
  EXPECT_EQ(MessageDlg(L"Configuration is null. Create new ?", TMsgDlgType::mtConfirmation, MB_YESNO), IDNO);
  // mtConfirmation titles the box "Confirm".
  EXPECT_EQ(answer.caption, L"Confirm");

  answer = {IDCANCEL, {}};
  SetTimer(nullptr, 0, 50, &AnswerDialog);
  // Cancelling a file dialog yields no name.
  EXPECT_EQ(PromptForFileName(nullptr, L"Skin settings (*.cfg)|*.cfg", false), std::nullopt);
  answer = {IDCANCEL, {}};
  SetTimer(nullptr, 0, 50, &AnswerDialog);
  EXPECT_EQ(PromptForFileName(nullptr, L"Skin settings (*.cfg)|*.cfg", true), std::nullopt);

  Application.Title = L"Nimbrel Editor";
  answer = {IDOK, {}};
  SetTimer(nullptr, 0, 50, &AnswerDialog);
  ShowMessage(L"single file only !");
  // ShowMessage titles its box with Application.Title.
  EXPECT_EQ(answer.caption, L"Nimbrel Editor");
  Application.Title.clear();
  // An empty title falls back to the test program's own name.
  EXPECT_EQ(Application.EffectiveTitle(), L"toolkit_tests");
  g_answer = nullptr;
}

// The hook the description reader asks first.
int g_hookCalls = 0;
bool g_hookAnswers = false;
std::string g_hookName;

// Counts each call and notes the name asked for. Unless g_hookAnswers is set it declines,
// returning false. Otherwise it reads its own description into the form and returns true.
bool TestHook(const std::string& resourceName, HMODULE, TForm& component) {
  ++g_hookCalls;
  g_hookName = resourceName;
  if (!g_hookAnswers) return false;
  const std::string text =
      "object TestForm: TTestForm\n  Caption = 'From hook'\n  OnCreate = FormCreate\nend\n";
  ReadComponentFromText(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
      component);
  return true;
}

TEST(ReadComponentResource, AsksTheHookFirstAndFallsBackToTheStoredDescription) {
  ReadComponentResourceHook = &TestHook;
  g_hookCalls = 0;
  g_hookAnswers = true;
  {
    TTestForm form{TTestForm::FromResource{}};
    // The hook's text won, so the stored description was not read.
    EXPECT_EQ(TextOf(form.Handle()), L"From hook");
    EXPECT_EQ(form.creates, 1);
  }
  g_hookAnswers = false;
  {
    TTestForm form{TTestForm::FromResource{}};
    EXPECT_EQ(TextOf(form.Handle()), L"From resource");  // resource names compare without case
  }
  // The hook is asked on every read, including the one it declined.
  EXPECT_EQ(g_hookCalls, 2);
  EXPECT_EQ(g_hookName, "TTestForm");

  TForm bare(L"TNoSuchForm", 96);
  // With no stored description of that name, the reader returns false after asking the hook.
  EXPECT_FALSE(ReadComponentResource("TNoSuchForm", nullptr, bare));
  EXPECT_EQ(g_hookCalls, 3);
  ReadComponentResourceHook = nullptr;
  try {
    // InitFromResource turns the missing description into a runtime_error.
    bare.InitFromResource();
    ADD_FAILURE() << "no description, yet built";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Resource TNoSuchForm not found");
  }
}

// The builder's window, a Unicode form of its own class.
class TBuilderForm : public TForm {
 public:
  explicit TBuilderForm(std::int32_t ppi) : TForm(L"Tfrm", ppi) {
    SetHandlers(BindHandlers(*this, Table()));
    // The components exist only once the description has been read, so the fields are bound after
    // it and DoCreate runs last.
    InitFromResource();
    Bind(L"btnBuild", btnBuild);
    Bind(L"log", log);
    Bind(L"btnUsed", btnUsed);
    DoCreate();
  }
  ~TBuilderForm() override { DestroyHandle(); }
  void TntFormCreate(TObject*) { ++creates; }
  void TntFormDestroy(TObject*) { ++destroys; }
  void btnBuildClick(TObject*) { ++builds; }
  void btnUsedClick(TObject*) { ++used; }

  TButton* btnBuild = nullptr;
  TMemo* log = nullptr;
  TButton* btnUsed = nullptr;
  int creates = 0, destroys = 0, builds = 0, used = 0;

 private:
  static const std::vector<THandlerEntry<TBuilderForm>>& Table() {
    using F = TBuilderForm;
    static const std::vector<THandlerEntry<F>> table = {
        Handler(L"TntFormCreate", &F::TntFormCreate), Handler(L"TntFormDestroy", &F::TntFormDestroy),
        Handler(L"btnBuildClick", &F::btnBuildClick), Handler(L"btnUsedClick", &F::btnUsedClick)};
    return table;
  }
};

TEST(BuilderWindow, IsBuiltFromItsDescriptionAndKeepsTheLogFillingTheWindow) {
  auto form = std::make_unique<TBuilderForm>(96);
  EXPECT_EQ(form->creates, 1);
  EXPECT_EQ(form->Name(), L"frm");
  EXPECT_EQ(TextOf(form->Handle()), L"Orvane Skin Builder");
  RECT client;
  GetClientRect(form->Handle(), &client);
  EXPECT_EQ(client.right, 552);
  EXPECT_EQ(client.bottom, 398);
  EXPECT_EQ(form->btnBuild->ClassName(), L"TButtonW");
  EXPECT_EQ(PlaceOf(form->btnBuild->Handle()), (TBounds{465, 365, 75, 25}));
  EXPECT_EQ(TextOf(form->btnBuild->Handle()), L"Build");
  // BS_DEFPUSHBUTTON makes Build the button Enter presses.
  EXPECT_TRUE(GetWindowLongPtrW(form->btnBuild->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);
  EXPECT_EQ(PlaceOf(form->log->Handle()), (TBounds{12, 12, 529, 343}));
  EXPECT_TRUE(GetWindowLongPtrW(form->log->Handle(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongPtrW(form->log->Handle(), GWL_STYLE) & ES_AUTOHSCROLL);  // long lines wrap
  EXPECT_EQ(form->log->LineCount(), 0);
  EXPECT_FALSE(GetWindowLongPtrW(form->btnUsed->Handle(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(TextOf(form->btnUsed->Handle()), L"Used files");

  // The log is Unicode: a line outside the ANSI code page keeps its letters.
  form->log->AddLine(L"=====================================");
  form->log->AddLine(L"C:\\\u0424\u0430\u0439\u043b\u044b\\graph.rc");
  EXPECT_EQ(form->log->LineCount(), 2);
  EXPECT_EQ(form->log->Line(1), L"C:\\\u0424\u0430\u0439\u043b\u044b\\graph.rc");

  RECT r;
  GetWindowRect(form->Handle(), &r);
  SetWindowPos(form->Handle(), nullptr, 0, 0, r.right - r.left + 100, r.bottom - r.top + 50,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // After growing the window 100 by 50, the log grows by the same amounts (529 to 629, 343 to
  // 393). The buttons move with the right and bottom edges (465 to 565, 365 to 415).
  EXPECT_EQ(PlaceOf(form->log->Handle()), (TBounds{12, 12, 629, 393}));
  EXPECT_EQ(PlaceOf(form->btnBuild->Handle()), (TBounds{565, 415, 75, 25}));
  EXPECT_EQ(PlaceOf(form->btnUsed->Handle()), (TBounds{481, 415, 75, 25}));

  // Enter presses the default button, except in the log, which takes line breaks.
  form->Show();
  MSG enter{form->Handle(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  SetFocus(form->Handle());
  // DialogKey takes Enter while the form has the focus and clicks Build once.
  EXPECT_TRUE(form->DialogKey(enter));
  EXPECT_EQ(form->builds, 1);
  SetFocus(form->log->Handle());
  enter.hwnd = form->log->Handle();
  // In the log DialogKey declines Enter, so the memo gets its line break and builds stays 1.
  EXPECT_FALSE(form->DialogKey(enter));
  EXPECT_EQ(form->builds, 1);

  form->DestroyHandle();
  // DestroyHandle raises OnDestroy once and clears the handle.
  EXPECT_EQ(form->destroys, 1);
  EXPECT_EQ(form->Handle(), nullptr);
}

TEST(BuilderWindow, ScalesAt144PixelsPerInch) {
  auto form = std::make_unique<TBuilderForm>(144);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form->log->Handle(), WM_GETFONT, 0, 0)), sizeof(font),
             &font);
  // At 144 pixels per inch the log's font height is -17.
  EXPECT_EQ(font.lfHeight, -17);
  TWindowDC dc(nullptr);
  HFONT handle = CreateFontIndirectW(&font);
  TEXTMETRICW tm{};
  {
    TSelectObject select(dc.get(), handle);
    GetTextMetricsW(dc.get(), &tm);
  }
  DeleteObject(handle);
  const int m = tm.tmHeight;
  RECT client;
  GetClientRect(form->Handle(), &client);
  // The client area scales by the font's cell height over 13, rounded by MulDivRound, just like
  // the controls.
  EXPECT_EQ(client.right, MulDivRound(552, m, 13));
  EXPECT_EQ(client.bottom, MulDivRound(398, m, 13));
  EXPECT_EQ(PlaceOf(form->btnBuild->Handle()), ScaleBounds({465, 365, 75, 25}, m, 13));
  EXPECT_EQ(PlaceOf(form->log->Handle()), ScaleBounds({12, 12, 529, 343}, m, 13));
}

}  // namespace
}  // namespace ui
