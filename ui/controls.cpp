// Buttons, check boxes, radio buttons, edits, memos, up-downs, list boxes, colour boxes,
// paint boxes, timers and image lists.
#include "ui/controls.h"

#include <windowsx.h>

#include <algorithm>
#include <functional>

#include "common/int_conversion.h"
#include "common/text_codec.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/loader.h"
#include "ui/resources.h"

namespace ui {
namespace {

bool IsPlainClick(WPARAM wParam) { return HIWORD(wParam) == BN_CLICKED; }

}  // namespace

// ---------------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(TForm& owner, std::wstring name, std::wstring className, bool unicode)
    : TControl(owner, std::move(name), std::move(className), unicode) {
  tabStop_ = true;
}

TControl::TWindowParams TCheckBox::WindowParams() {
  DWORD style = BS_AUTOCHECKBOX;
  if (wordWrap_) style |= BS_MULTILINE;
  if (leftText_) style |= BS_LEFTTEXT | BS_RIGHT;
  return {WC_BUTTONW, style, 0, caption_};
}

bool TCheckBox::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Caption")) {
    caption_ = KeptText(loader.String(p));
  } else if (SameName(n, L"Checked")) {
    checked_ = loader.Bool(p);
  } else if (SameName(n, L"State")) {
    const int state = loader.Choice(p, {L"cbUnchecked", L"cbChecked", L"cbGrayed"});
    if (state == 2) loader.Fail(p.Line, "greyed check boxes are not supported");
    checked_ = state == 1;
  } else if (SameName(n, L"WordWrap")) {
    wordWrap_ = loader.Bool(p);
  } else if (SameName(n, L"Alignment")) {
    leftText_ = loader.Choice(p, {L"taRightJustify", L"taLeftJustify"}) == 1;
  } else if (SameName(n, L"AllowGrayed")) {
    if (loader.Bool(p)) loader.Fail(p.Line, "greyed check boxes are not supported");
  } else if (SameName(n, L"OnClick")) {
    loader.BindEvent(OnClick, p);
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

void TCheckBox::AfterCreate(TLoader&) {
  if (checked_) SendMessageW(Handle(), BM_SETCHECK, BST_CHECKED, 0);
}

void TCheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  if (Handle()) SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (OnClick) Fire([&] { OnClick(this); });
}

void TCheckBox::SetCaption(const std::wstring& caption) {
  caption_ = KeptText(caption);
  SetWindowString(caption_);
}

bool TCheckBox::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND) {
    if (!IsPlainClick(wParam)) return false;
    checked_ = SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (OnClick) Fire([&] { OnClick(this); });
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------------
// TRadioButton

TRadioButton::TRadioButton(TForm& owner, std::wstring name, std::wstring className, bool unicode)
    : TControl(owner, std::move(name), std::move(className), unicode) {}

TControl::TWindowParams TRadioButton::WindowParams() {
  if (!tabStop_) tabStop_ = checked_;
  return {WC_BUTTONW, static_cast<DWORD>(BS_RADIOBUTTON | (wordWrap_ ? BS_MULTILINE : 0)), 0, caption_};
}

bool TRadioButton::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Caption")) {
    caption_ = KeptText(loader.String(p));
  } else if (SameName(n, L"Checked")) {
    checked_ = loader.Bool(p);
  } else if (SameName(n, L"WordWrap")) {
    wordWrap_ = loader.Bool(p);
  } else if (SameName(n, L"OnClick")) {
    loader.BindEvent(OnClick, p);
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

void TRadioButton::AfterCreate(TLoader&) {
  if (checked_) SendMessageW(Handle(), BM_SETCHECK, BST_CHECKED, 0);
}

namespace {

// Only the checked radio button of a group is reached with Tab.
void ShowRadioState(HWND window, bool checked) {
  if (!window) return;
  SendMessageW(window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE,
                    checked ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP));
}

}  // namespace

void TRadioButton::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  ShowRadioState(Handle(), checked);
  if (!checked) return;
  if (Parent()) {
    for (TControl* sibling : Parent()->Controls()) {
      auto* radio = dynamic_cast<TRadioButton*>(sibling);
      if (!radio || radio == this || !radio->checked_) continue;
      radio->checked_ = false;
      ShowRadioState(radio->Handle(), false);
    }
  }
  if (OnClick) Fire([&] { OnClick(this); });
}

bool TRadioButton::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND) {
    if (!IsPlainClick(wParam)) return false;
    SetChecked(true);
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------------
// TButton

TButton::TButton(TForm& owner, std::wstring name, std::wstring className, bool unicode)
    : TControl(owner, std::move(name), std::move(className), unicode) {
  tabStop_ = true;
}

TControl::TWindowParams TButton::WindowParams() {
  return {WC_BUTTONW, static_cast<DWORD>(default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, caption_};
}

bool TButton::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Caption")) {
    caption_ = KeptText(loader.String(p));
  } else if (SameName(n, L"Default")) {
    default_ = loader.Bool(p);
  } else if (SameName(n, L"OnClick")) {
    loader.BindEvent(OnClick, p);
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

void TButton::Click() {
  if (OnClick) Fire([&] { OnClick(this); });
}

bool TButton::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND) {
    if (!IsPlainClick(wParam)) return false;
    Click();
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------------
// TLabeledEdit

TLabeledEdit::TLabeledEdit(TForm& owner, std::wstring name, std::wstring className)
    : TControl(owner, std::move(name), std::move(className), false) {
  tabStop_ = true;
}

TControl::TWindowParams TLabeledEdit::WindowParams() {
  DWORD style = ES_AUTOHSCROLL;
  if (readOnly_) style |= ES_READONLY;
  return {WC_EDITW, style, border_ ? static_cast<DWORD>(WS_EX_CLIENTEDGE) : 0u, text_};
}

bool TLabeledEdit::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Text")) {
    text_ = KeptText(loader.String(p));
  } else if (SameName(n, L"EditLabel.Caption")) {
    labelCaption_ = KeptText(loader.String(p));
  } else if (SameName(n, L"EditLabel.Width") || SameName(n, L"EditLabel.Height")) {
    loader.Int(p);  // the label sizes itself to its text
  } else if (SameName(n, L"LabelPosition")) {
    labelPosition_ =
        static_cast<TLabelPosition>(loader.Choice(p, {L"lpAbove", L"lpBelow", L"lpLeft", L"lpRight"}));
  } else if (SameName(n, L"LabelSpacing")) {
    labelSpacing_ = loader.Int(p);
  } else if (SameName(n, L"BorderStyle")) {
    border_ = loader.Choice(p, {L"bsNone", L"bsSingle"}) == 1;
  } else if (SameName(n, L"ReadOnly")) {
    readOnly_ = loader.Bool(p);
  } else if (SameName(n, L"MaxLength")) {
    maxLength_ = loader.Int(p);
  } else if (SameName(n, L"AutoSize")) {
    loader.Bool(p);  // the description's height is kept
  } else if (SameName(n, L"OnChange")) {
    loader.BindEvent(OnChange, p);
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

void TLabeledEdit::AfterCreate(TLoader&) {
  if (maxLength_ > 0) SendMessageW(Handle(), EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
  labelId_ = Owner().Register(this);
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (Visible() ? WS_VISIBLE : 0) | SS_LEFT;
  // A sibling window of the edit: its parent destroys it.
  label_ = CreateWindowExW(0, WC_STATICW, labelCaption_.c_str(), style, 0, 0, 0, 0, Parent()->Handle(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(labelId_)), GetModuleHandleW(nullptr),
                           nullptr);
  if (!label_) throw std::runtime_error("cannot create the label of " + TLoader::Narrow(Name()));
  SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
  PlaceLabel();
}

void TLabeledEdit::PlaceLabel() {
  if (!label_) return;
  SIZE extent{};
  TEXTMETRICW tm{};
  {
    TWindowDC dc(label_);
    TSelectObject font(dc.get(), FontHandle());
    GetTextExtentPoint32W(dc.get(), labelCaption_.c_str(), static_cast<int>(labelCaption_.size()), &extent);
    GetTextMetricsW(dc.get(), &tm);
  }
  const TBounds e = BoundsRect();
  const int w = extent.cx, h = tm.tmHeight;
  TBounds b{0, 0, w, h};
  switch (labelPosition_) {
    case TLabelPosition::lpLeft:
      b.Left = e.Left - w - labelSpacing_;
      b.Top = e.Top + (e.Height - h) / 2;
      break;
    case TLabelPosition::lpRight:
      b.Left = e.Right() + labelSpacing_;
      b.Top = e.Top + (e.Height - h) / 2;
      break;
    case TLabelPosition::lpAbove:
      b.Left = e.Left;
      b.Top = e.Top - h - labelSpacing_;
      break;
    case TLabelPosition::lpBelow:
      b.Left = e.Left;
      b.Top = e.Bottom() + labelSpacing_;
      break;
  }
  labelBounds_ = b;
  SetWindowPos(label_, nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLabeledEdit::ApplyBounds(const TBounds& bounds) {
  TControl::ApplyBounds(bounds);
  PlaceLabel();
}

LRESULT TLabeledEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SHOWWINDOW && label_) ShowWindow(label_, wParam ? SW_SHOWNA : SW_HIDE);
  if (message == WM_ENABLE && label_) EnableWindow(label_, static_cast<BOOL>(wParam));
  if (message == WM_NCDESTROY) label_ = nullptr;
  return TControl::WndProc(message, wParam, lParam);
}

std::wstring TLabeledEdit::Text() const { return KeptText(WindowText()); }

void TLabeledEdit::SetText(const std::wstring& text) {
  const std::wstring kept = KeptText(text);
  if (WindowText() == kept) return;
  SetWindowString(kept);
}

void TLabeledEdit::SetLabelCaption(const std::wstring& caption) {
  labelCaption_ = KeptText(caption);
  if (label_) SetWindowTextW(label_, labelCaption_.c_str());
  PlaceLabel();
}

bool TLabeledEdit::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == Handle()) {
    if (HIWORD(wParam) != EN_CHANGE) return false;
    if (OnChange) Fire([&] { OnChange(this); });
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------------
// TMemo

TMemo::TMemo(TForm& owner, std::wstring name, std::wstring className, bool unicode)
    : TControl(owner, std::move(name), std::move(className), unicode) {
  tabStop_ = true;
}

TControl::TWindowParams TMemo::WindowParams() {
  DWORD style = ES_MULTILINE | ES_AUTOVSCROLL;
  if (!wordWrap_) style |= ES_AUTOHSCROLL;
  if (scrollBars_ & 1) style |= WS_HSCROLL;
  if (scrollBars_ & 2) style |= WS_VSCROLL;
  if (readOnly_) style |= ES_READONLY;
  if (wantReturns_) style |= ES_WANTRETURN;
  std::wstring text;
  for (std::size_t i = 0; i < lines_.size(); ++i) text += (i ? L"\r\n" : L"") + lines_[i];
  return {WC_EDITW, style, border_ ? static_cast<DWORD>(WS_EX_CLIENTEDGE) : 0u, text};
}

bool TMemo::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Lines.Strings")) {
    lines_.clear();
    for (const std::wstring& line : loader.Strings(p)) lines_.push_back(KeptText(line));
  } else if (SameName(n, L"ScrollBars")) {
    scrollBars_ = loader.Choice(p, {L"ssNone", L"ssHorizontal", L"ssVertical", L"ssBoth"});
  } else if (SameName(n, L"WordWrap")) {
    wordWrap_ = loader.Bool(p);
  } else if (SameName(n, L"ReadOnly")) {
    readOnly_ = loader.Bool(p);
  } else if (SameName(n, L"WantReturns")) {
    wantReturns_ = loader.Bool(p);
  } else if (SameName(n, L"BorderStyle")) {
    border_ = loader.Choice(p, {L"bsNone", L"bsSingle"}) == 1;
  } else if (SameName(n, L"OnChange")) {
    loader.BindEvent(OnChange, p);
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

void TMemo::AfterCreate(TLoader&) { SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0); }

int TMemo::LineCount() const {
  if (WindowText().empty()) return 0;
  return static_cast<int>(SendMessageW(Handle(), EM_GETLINECOUNT, 0, 0));
}

std::wstring TMemo::Line(int index) const {
  // Lines as separated by line breaks, not as wrapped on screen.
  const std::wstring text = WindowText();
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t next = text.find(L"\r\n", start);
    if (next == std::wstring::npos) return {};
    start = next + 2;
  }
  const std::size_t end = text.find(L"\r\n", start);
  return text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

void TMemo::AddLine(const std::wstring& line) {
  const std::wstring kept = KeptText(line);
  const auto length = static_cast<WPARAM>(GetWindowTextLengthW(Handle()));
  const std::wstring piece = (length ? L"\r\n" : L"") + kept;
  SendMessageW(Handle(), EM_SETSEL, length, static_cast<LPARAM>(length));
  SendMessageW(Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
}

std::wstring TMemo::Text() const { return WindowText(); }
void TMemo::SetText(const std::wstring& text) { SetWindowString(KeptText(text)); }

bool TMemo::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    if (OnChange) Fire([&] { OnChange(this); });
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------------
// TUpDown

TUpDown::TUpDown(TForm& owner, std::wstring name, std::wstring className)
    : TControl(owner, std::move(name), std::move(className), false) {}

TControl::TWindowParams TUpDown::WindowParams() {
  DWORD style = UDS_NOTHOUSANDS;
  if (arrowKeys_) style |= UDS_ARROWKEYS;
  if (horizontal_) style |= UDS_HORZ;
  return {UPDOWN_CLASSW, style, 0, {}};
}

bool TUpDown::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  auto small = [&](const TFormProperty& q) {
    const std::int32_t v = loader.Int(q);
    if (v < -32768 || v > 32767) loader.Fail(q.Line, "an up-down value must fit 16 bits");
    return static_cast<std::int16_t>(v);
  };
  if (SameName(n, L"Min")) {
    min_ = small(p);
  } else if (SameName(n, L"Max")) {
    max_ = small(p);
  } else if (SameName(n, L"Position")) {
    position_ = small(p);
  } else if (SameName(n, L"Increment")) {
    increment_ = loader.Int(p);
  } else if (SameName(n, L"Wrap")) {
    wrap_ = loader.Bool(p);
  } else if (SameName(n, L"ArrowKeys")) {
    arrowKeys_ = loader.Bool(p);
  } else if (SameName(n, L"Orientation")) {
    horizontal_ = loader.Choice(p, {L"udVertical", L"udHorizontal"}) == 1;
  } else if (SameName(n, L"Associate")) {
    loader.Reference<TLabeledEdit>(p, [this](TLabeledEdit* edit) { associate_ = edit; });
  } else if (SameName(n, L"Thousands") || SameName(n, L"AlignButton")) {
    // Positions are written without separators; the up-down keeps its own place.
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

void TUpDown::Loaded(TLoader&) {
  SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
  if (associate_) {
    SendMessageW(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(associate_->Handle()), 0);
    // The buddy's wheel turns step the up-down only when the form leaves them.
    associate_->SubclassOnTop();
    // Taking a buddy resizes the control to the system's default width; keep the place.
    ApplyBounds(BoundsRect());
  }
  SetPosition(position_);
}

std::int16_t TUpDown::Position() const {
  if (associate_) {
    if (const auto n = common::TryStrToInt(associate_->Text())) {
      position_ =
          static_cast<std::int16_t>(std::clamp<std::int32_t>(*n, std::min(min_, max_), std::max(min_, max_)));
    }
  }
  return position_;
}

void TUpDown::SetPosition(std::int32_t value) {
  position_ = UpDownPosition(value, min_, max_);
  if (Handle()) SendMessageW(Handle(), UDM_SETPOS32, 0, position_);
  if (associate_) associate_->SetText(std::to_wstring(position_));
}

bool TUpDown::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == UDN_DELTAPOS) {
    const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
    const std::int32_t lo = std::min(min_, max_), hi = std::max(min_, max_);
    std::int32_t next = Position() + change->iDelta * increment_;
    if (wrap_ && next > hi) next = lo;
    if (wrap_ && next < lo) next = hi;
    SetPosition(std::clamp(next, lo, hi));
    result = TRUE;  // the position is ours; the control does not move it itself
    return true;
  }
  if (message == WM_VSCROLL || message == WM_HSCROLL) {
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------------
// TListBox

TListBox::TListBox(TForm& owner, std::wstring name, std::wstring className)
    : TControl(owner, std::move(name), std::move(className), false) {
  tabStop_ = true;
}

TControl::TWindowParams TListBox::WindowParams() {
  DWORD style = LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL;
  if (!integralHeight_) style |= LBS_NOINTEGRALHEIGHT;
  if (style_ == TListBoxStyle::lbOwnerDrawFixed) style |= LBS_OWNERDRAWFIXED;
  if (style_ == TListBoxStyle::lbOwnerDrawVariable) style |= LBS_OWNERDRAWVARIABLE;
  return {WC_LISTBOXW, style, border_ ? static_cast<DWORD>(WS_EX_CLIENTEDGE) : 0u, {}};
}

bool TListBox::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Style")) {
    style_ = static_cast<TListBoxStyle>(
        loader.Choice(p, {L"lbStandard", L"lbOwnerDrawFixed", L"lbOwnerDrawVariable"}));
  } else if (SameName(n, L"ItemHeight")) {
    itemHeight_ = loader.Int(p);
  } else if (SameName(n, L"Items.Strings")) {
    items_.clear();
    for (const std::wstring& item : loader.Strings(p)) items_.push_back(KeptText(item));
  } else if (SameName(n, L"BorderStyle")) {
    border_ = loader.Choice(p, {L"bsNone", L"bsSingle"}) == 1;
  } else if (SameName(n, L"IntegralHeight")) {
    integralHeight_ = loader.Bool(p);
  } else if (SameName(n, L"OnDrawItem")) {
    loader.BindEvent(OnDrawItem, p);
  } else if (SameName(n, L"OnMeasureItem")) {
    loader.BindEvent(OnMeasureItem, p);
  } else if (SameName(n, L"OnClick")) {
    loader.BindEvent(OnClick, p);
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

void TListBox::AfterCreate(TLoader& loader) {
  itemHeight_ = loader.Scale(itemHeight_);
  if (style_ != TListBoxStyle::lbOwnerDrawVariable) SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, itemHeight_);
  std::vector<std::wstring> items;
  items.swap(items_);
  for (const std::wstring& item : items) AddItem(item);
}

int TListBox::Count() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0)); }

void TListBox::AddItem(const std::wstring& text) {
  const std::wstring kept = KeptText(text);
  SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kept.c_str()));
}

void TListBox::Clear() { SendMessageW(Handle(), LB_RESETCONTENT, 0, 0); }

int TListBox::ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0)); }

void TListBox::SetItemIndex(int index) {
  SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TListBox::ExchangeItems(int index1, int index2) {
  const int count = Count();
  if (index1 < 0 || index2 < 0 || index1 >= count || index2 >= count || index1 == index2) return;
  auto text = [&](int i) {
    const auto length = SendMessageW(Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::wstring s(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    SendMessageW(Handle(), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    return s;
  };
  const int selected = ItemIndex();
  const int low = std::min(index1, index2), high = std::max(index1, index2);
  const std::wstring lowText = text(low), highText = text(high);
  SendMessageW(Handle(), LB_DELETESTRING, static_cast<WPARAM>(high), 0);
  SendMessageW(Handle(), LB_INSERTSTRING, static_cast<WPARAM>(high),
               reinterpret_cast<LPARAM>(lowText.c_str()));
  SendMessageW(Handle(), LB_DELETESTRING, static_cast<WPARAM>(low), 0);
  SendMessageW(Handle(), LB_INSERTSTRING, static_cast<WPARAM>(low),
               reinterpret_cast<LPARAM>(highText.c_str()));
  if (selected == low)
    SetItemIndex(high);
  else if (selected == high)
    SetItemIndex(low);
  else
    SetItemIndex(selected);
}

RECT TListBox::ItemRect(int index) const {
  RECT r{};
  SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

int TListBox::ItemAtPos(POINT point) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    const RECT r = ItemRect(i);
    if (PtInRect(&r, point)) return i;
  }
  return -1;
}

void TListBox::BeginUpdate() { SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0); }

void TListBox::EndUpdate() {
  SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Handle(), nullptr, TRUE);
}

bool TListBox::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    int height = itemHeight_;
    if (OnMeasureItem) Fire([&] { OnMeasureItem(this, static_cast<int>(item->itemID), height); });
    item->itemHeight = static_cast<UINT>(std::clamp(height, 1, 255));
    result = TRUE;
    return true;
  }
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    HDC dc = item->hDC;
    const TOwnerDrawState state{(item->itemState & ODS_SELECTED) != 0, (item->itemState & ODS_FOCUS) != 0,
                                (item->itemState & ODS_DISABLED) != 0};
    TSelectObject font(dc, FontHandle());
    SetBkColor(dc, GetSysColor(state.Selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(state.Selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int index = static_cast<int>(item->itemID);
    if (index >= 0 && OnDrawItem) {
      canvas_ = dc;
      Fire([&] { OnDrawItem(this, index, item->rcItem, state); });
      canvas_ = nullptr;
    } else {
      FillRect(dc, &item->rcItem, GetSysColorBrush(state.Selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      if (index >= 0) {
        const std::wstring text = [&] {
          const auto length = SendMessageW(Handle(), LB_GETTEXTLEN, item->itemID, 0);
          std::wstring s(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
          SendMessageW(Handle(), LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(s.data()));
          s.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
          return s;
        }();
        RECT r = item->rcItem;
        r.left += 2;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
    }
    if (state.Focused) DrawFocusRect(dc, &item->rcItem);
    result = TRUE;
    return true;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) {
    if (OnClick) Fire([&] { OnClick(this); });
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------------
// TColorBox

TColorBox::TColorBox(TForm& owner, std::wstring name, std::wstring className)
    : TControl(owner, std::move(name), std::move(className), false) {
  tabStop_ = true;
}

TControl::TWindowParams TColorBox::WindowParams() {
  return {WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, 0, {}};
}

bool TColorBox::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Selected")) {
    selected_ = loader.Color(p);
  } else if (SameName(n, L"Style")) {
    const auto set =
        loader.Set(p, {L"cbStandardColors", L"cbExtendedColors", L"cbSystemColors", L"cbIncludeNone",
                       L"cbIncludeDefault", L"cbCustomColor", L"cbPrettyNames"});
    if (loader.SetHas(set, L"cbCustomColor")) loader.Fail(p.Line, "custom colours are not supported");
    standard_ = loader.SetHas(set, L"cbStandardColors");
    extended_ = loader.SetHas(set, L"cbExtendedColors");
    system_ = loader.SetHas(set, L"cbSystemColors");
    includeNone_ = loader.SetHas(set, L"cbIncludeNone");
    includeDefault_ = loader.SetHas(set, L"cbIncludeDefault");
    prettyNames_ = loader.SetHas(set, L"cbPrettyNames");
  } else if (SameName(n, L"DropDownCount")) {
    dropDownCount_ = loader.Int(p);
  } else if (SameName(n, L"ItemHeight")) {
    loader.Int(p);  // rows fit the control's height
  } else if (SameName(n, L"OnClick")) {
    loader.BindEvent(OnClick, p);
  } else if (SameName(n, L"OnChange")) {
    loader.BindEvent(OnChange, p);
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

void TColorBox::AfterCreate(TLoader&) {
  auto add = [&](std::span<const TNamedColor> list) {
    for (const TNamedColor& c : list)
      entries_.push_back({c.Value, std::wstring(prettyNames_ ? c.PrettyName : c.Name)});
  };
  if (includeNone_) entries_.push_back({clNone, prettyNames_ ? L"None" : L"clNone"});
  if (includeDefault_) entries_.push_back({clDefault, prettyNames_ ? L"Default" : L"clDefault"});
  if (standard_) add(StandardColors());
  if (extended_) add(ExtendedColors());
  if (system_) add(SystemColors());
  for (const TEntry& e : entries_) {
    SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.Name.c_str()));
  }
  ApplyBounds(DesignBounds());
  SetSelected(selected_);
}

void TColorBox::ApplyBounds(const TBounds& bounds) {
  // The window's height includes the dropped-down list; the closed box is as high as
  // its selection field and frame.
  const int field = std::max(1, bounds.Height - 6);
  SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, field);
  if (Handle()) {
    SetWindowPos(Handle(), nullptr, bounds.Left, bounds.Top, bounds.Width,
                 bounds.Height + field * dropDownCount_ + 2, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RecordBounds(bounds);
}

TColor TColorBox::Selected() const {
  const auto index = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
  if (index < 0 || index >= ItemCount()) return selected_;
  return entries_[static_cast<std::size_t>(index)].Value;
}

void TColorBox::SetSelected(TColor color) {
  selected_ = color;
  int index = -1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].Value == color) {
      index = static_cast<int>(i);
      break;
    }
  }
  SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int TColorBox::ItemCount() const { return static_cast<int>(entries_.size()); }
TColor TColorBox::Colors(int index) const { return entries_.at(static_cast<std::size_t>(index)).Value; }

void TColorBox::DrawEntry(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const int index = static_cast<int>(item.itemID);
  if (index < 0 || index >= ItemCount()) return;
  const TEntry& e = entries_[static_cast<std::size_t>(index)];
  RECT swatch = item.rcItem;
  swatch.right = swatch.left + (swatch.bottom - swatch.top);
  InflateRect(&swatch, -1, -1);
  const COLORREF color = e.Value == clNone || e.Value == clDefault ? RGB(255, 255, 255) : ColorToRGB(e.Value);
  TBrushHandle brush(CreateSolidBrush(disabled ? GetSysColor(COLOR_BTNFACE) : color));
  FillRect(dc, &swatch, brush.get());
  FrameRect(dc, &swatch, GetSysColorBrush(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  RECT text = item.rcItem;
  text.left = swatch.right + 4;
  TSelectObject font(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(disabled   ? COLOR_GRAYTEXT
                               : selected ? COLOR_HIGHLIGHTTEXT
                                          : COLOR_WINDOWTEXT));
  DrawTextW(dc, e.Name.c_str(), static_cast<int>(e.Name.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &item.rcItem);
}

bool TColorBox::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    item->itemHeight = static_cast<UINT>(std::max(1, DesignBounds().Height - 6));
    result = TRUE;
    return true;
  }
  if (message == WM_DRAWITEM) {
    DrawEntry(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    result = TRUE;
    return true;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
    selected_ = Selected();
    if (OnClick) Fire([&] { OnClick(this); });
    if (OnChange) Fire([&] { OnChange(this); });
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------------
// TPaintBox

TPaintBox::TPaintBox(TForm& owner, std::wstring name, std::wstring className)
    : TControl(owner, std::move(name), std::move(className), false) {}

TControl::TWindowParams TPaintBox::WindowParams() {
  return {OwnWindowClass(L"NimbrelPaintBox", CS_OWNDC | CS_DBLCLKS), 0, 0, {}};
}

bool TPaintBox::ReadProperty(const TFormProperty& p, TLoader& loader) {
  if (SameName(p.Name, L"OnPaint")) {
    loader.BindEvent(OnPaint, p);
    return true;
  }
  return TControl::ReadProperty(p, loader);
}

HDC TPaintBox::Canvas() const { return Handle() ? GetDC(Handle()) : nullptr; }  // own DC: kept, not released

LRESULT TPaintBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      // What lies behind shows wherever the handler draws nothing.
      RECT r;
      GetClientRect(Handle(), &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, ParentBrush());
      return 1;
    }
    case WM_PAINT: {
      const TPaintScope paint(Handle());
      if (OnPaint) Fire([&] { OnPaint(this); });
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Keep the mouse until every button is released, so a drag may leave the box.
      SetCapture(Handle());
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const LRESULT result = TControl::WndProc(message, wParam, lParam);
      if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == Handle()) ReleaseCapture();
      return result;
    }
    default:
      break;
  }
  return TControl::WndProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TForm& owner, std::wstring name, std::wstring className)
    : TComponent(owner, std::move(name), std::move(className)) {}

TTimer::~TTimer() {
  if (running_ && Owner().Handle()) KillTimer(Owner().Handle(), static_cast<UINT_PTR>(Id()));
}

bool TTimer::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Enabled")) {
    enabled_ = loader.Bool(p);
  } else if (SameName(n, L"Interval")) {
    const std::int32_t v = loader.Int(p);
    if (v < 0) loader.Fail(p.Line, "a timer interval cannot be negative");
    interval_ = static_cast<unsigned>(v);
  } else if (SameName(n, L"OnTimer")) {
    loader.BindEvent(OnTimer, p);
  } else if (SameName(n, L"Left") || SameName(n, L"Top")) {
    loader.Int(p);  // where the designer showed it
  } else {
    return false;
  }
  return true;
}

void TTimer::Loaded(TLoader&) {
  loaded_ = true;
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(unsigned milliseconds) {
  interval_ = milliseconds;
  if (running_) {
    KillTimer(Owner().Handle(), static_cast<UINT_PTR>(Id()));
    running_ = false;
  }
  Update();
}

void TTimer::Update() {
  HWND window = Owner().Handle();
  if (!loaded_ || !window) return;
  const bool run = enabled_ && interval_ > 0 && OnTimer;
  if (run && !running_) {
    running_ = SetTimer(window, static_cast<UINT_PTR>(Id()), interval_, nullptr) != 0;
  } else if (!run && running_) {
    KillTimer(window, static_cast<UINT_PTR>(Id()));
    running_ = false;
  }
}

bool TTimer::Notify(UINT message, WPARAM, LPARAM, LRESULT& result) {
  if (message != WM_TIMER) return false;
  if (enabled_ && OnTimer) Fire([&] { OnTimer(this); });
  result = 0;
  return true;
}

// ---------------------------------------------------------------------------------
// TImageList

TImageList::TImageList(TForm& owner, std::wstring name, std::wstring className)
    : TComponent(owner, std::move(name), std::move(className)) {}

bool TImageList::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Width")) {
    width_ = loader.Int(p);
  } else if (SameName(n, L"Height")) {
    height_ = loader.Int(p);
  } else if (SameName(n, L"Pictures")) {
    if (p.Value.Kind != TFormValue::TKind::Items) loader.Fail(p.Line, "Pictures must be an item list");
    names_.clear();
    nameLines_.clear();
    for (const TFormItem& item : p.Value.Items) {
      if (item.Properties.size() != 1 || !SameName(item.Properties[0].Name, L"Name")) {
        loader.Fail(item.Line, "a picture item holds exactly its Name");
      }
      names_.push_back(loader.String(item.Properties[0]));
      nameLines_.push_back(item.Line);
    }
  } else if (SameName(n, L"ColorDepth")) {
    if (loader.Choice(p, {L"cd32Bit", L"cdDeviceDependent"}) != 0) {
      loader.Fail(p.Line, "image lists hold 32-bit pictures");
    }
  } else if (SameName(n, L"Left") || SameName(n, L"Top")) {
    loader.Int(p);  // where the designer showed it
  } else {
    return false;
  }
  return true;
}

void TImageList::CreateHandle(TLoader& loader) {
  if (width_ <= 0 || height_ <= 0) loader.Fail(0, TLoader::Narrow(Name()) + ": image size must be positive");
  handle_.reset(ImageList_Create(width_, height_, ILC_COLOR32, static_cast<int>(names_.size()), 4));
  if (!handle_) throw std::runtime_error("cannot create the image list " + TLoader::Narrow(Name()));
  for (std::size_t i = 0; i < names_.size(); ++i) {
    std::wstring resource;
    for (const wchar_t c : names_[i])
      resource += (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    const auto bytes = FindResourceBytes(Owner().ResourceModule(), resource, L"PNG");
    if (!bytes) loader.Fail(nameLines_[i], "no PNG resource " + TLoader::Narrow(resource));
    TPicture picture;
    try {
      picture = TPicture::FromPng(*bytes);
    } catch (const std::exception& e) {
      loader.Fail(nameLines_[i], TLoader::Narrow(resource) + ": " + e.what());
    }
    if (picture.Width() != width_ || picture.Height() != height_) {
      loader.Fail(nameLines_[i], TLoader::Narrow(resource) + " is " + std::to_string(picture.Width()) + "x" +
                                     std::to_string(picture.Height()) + ", the list holds " +
                                     std::to_string(width_) + "x" + std::to_string(height_));
    }
    const TBitmapHandle dib = picture.CreateDib();
    if (ImageList_Add(handle_.get(), dib.get(), nullptr) < 0) {
      throw std::runtime_error("cannot add a picture to " + TLoader::Narrow(Name()));
    }
    pictures_.push_back(std::move(picture));
  }
}

void TImageList::Draw(HDC dc, int x, int y, int index) const {
  ImageList_Draw(handle_.get(), index, dc, x, y, ILD_TRANSPARENT);
}

// ---------------------------------------------------------------------------------
// Classes by name

std::unique_ptr<TComponent> CreateComponent(TForm& owner, const std::wstring& name,
                                            const std::wstring& className) {
  using TMaker = std::function<std::unique_ptr<TComponent>()>;
  const std::pair<std::wstring_view, TMaker> makers[] = {
      {L"TPanel", [&] { return std::make_unique<TPanel>(owner, name, className); }},
      {L"TGroupBox", [&] { return std::make_unique<TGroupBox>(owner, name, className); }},
      {L"TPageControl", [&] { return std::make_unique<TPageControl>(owner, name, className); }},
      {L"TTabSheet", [&] { return std::make_unique<TTabSheet>(owner, name, className); }},
      {L"TToolBar", [&] { return std::make_unique<TToolBar>(owner, name, className); }},
      {L"TToolButton", [&] { return std::make_unique<TToolButton>(owner, name, className); }},
      {L"TCheckBox", [&] { return std::make_unique<TCheckBox>(owner, name, className, false); }},
      {L"TCheckBoxW", [&] { return std::make_unique<TCheckBox>(owner, name, className, true); }},
      {L"TRadioButton", [&] { return std::make_unique<TRadioButton>(owner, name, className, false); }},
      {L"TRadioButtonW", [&] { return std::make_unique<TRadioButton>(owner, name, className, true); }},
      {L"TButton", [&] { return std::make_unique<TButton>(owner, name, className, false); }},
      {L"TButtonW", [&] { return std::make_unique<TButton>(owner, name, className, true); }},
      {L"TMemo", [&] { return std::make_unique<TMemo>(owner, name, className, false); }},
      {L"TMemoW", [&] { return std::make_unique<TMemo>(owner, name, className, true); }},
      {L"TLabeledEdit", [&] { return std::make_unique<TLabeledEdit>(owner, name, className); }},
      {L"TUpDown", [&] { return std::make_unique<TUpDown>(owner, name, className); }},
      {L"TListBox", [&] { return std::make_unique<TListBox>(owner, name, className); }},
      {L"TColorBox", [&] { return std::make_unique<TColorBox>(owner, name, className); }},
      {L"TPaintBox", [&] { return std::make_unique<TPaintBox>(owner, name, className); }},
      {L"TTimer", [&] { return std::make_unique<TTimer>(owner, name, className); }},
      {L"TImageList", [&] { return std::make_unique<TImageList>(owner, name, className); }},
  };
  for (const auto& [cls, make] : makers) {
    if (SameName(cls, className)) return make();
  }
  return nullptr;
}

}  // namespace ui
