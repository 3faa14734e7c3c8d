// Labelled edits, memos and the up-downs that step a labelled edit.
#include "ui/edits.h"

#include <algorithm>

#include "common/int_conversion.h"
#include "ui/loader.h"

namespace ui {

// ---------------------------------------------------------------------------------
// TLabeledEdit

TLabeledEdit::TLabeledEdit(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {
  // Edits take part in Tab navigation by default; tabStop_ is an optional, so the description's
  // TabStop can still set it either way.
  tabStop_ = true;
}

// ES_AUTOHSCROLL lets text run past the visible width. BorderStyle bsSingle adds a client edge,
// and the description's Text becomes the initial window text.
TControl::TWindowParams TLabeledEdit::WindowParams() {
  DWORD style = ES_AUTOHSCROLL;
  if (readOnly_) style |= ES_READONLY;
  return {WC_EDITW, style, border_ ? static_cast<DWORD>(WS_EX_CLIENTEDGE) : 0u, text_};
}

bool TLabeledEdit::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Text")) {
    text_ = loader.String(p);
  } else if (SameName(n, L"EditLabel.Caption")) {
    labelCaption_ = loader.String(p);
  } else if (SameName(n, L"EditLabel.Width") || SameName(n, L"EditLabel.Height")) {
    loader.Int(p);  // the label sizes itself to its text
  } else if (SameName(n, L"LabelPosition")) {
    labelPosition_ =
        static_cast<TLabelPosition>(loader.Choice(p, {L"lpAbove", L"lpBelow", L"lpLeft", L"lpRight"}));
  } else if (SameName(n, L"LabelSpacing")) {
    labelSpacing_ = loader.Int(p);
  } else if (SameName(n, L"BorderStyle")) {
    // Index 1 of the list is bsSingle; bsNone or any other index gives no border.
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

// MaxLength is applied only when it is positive; 0 leaves the system's default limit. The label
// gets an id from the host and is created as a child of the edit's parent, so it sits beside the
// edit rather than inside it. It starts at zero size, shares the edit's visibility and font, and
// PlaceLabel then sizes and places it. If creation fails, the load throws.
void TLabeledEdit::AfterCreate(TLoader&) {
  if (maxLength_ > 0) SendMessageW(Handle(), EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
  labelId_ = Host().Register(this);
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (Visible() ? WS_VISIBLE : 0) | SS_LEFT;
  // A sibling window of the edit: its parent destroys it.
  label_ = CreateWindowExW(0, WC_STATICW, labelCaption_.c_str(), style, 0, 0, 0, 0, Parent()->Handle(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(labelId_)), GetModuleHandleW(nullptr),
                           nullptr);
  if (!label_) throw std::runtime_error("cannot create the label of " + MessageText(Name()));
  SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
  PlaceLabel();
}

// Does nothing until the label exists. The label is sized to its caption's extent and the font
// height, then placed against the edit's current bounds, labelSpacing_ away. Left and right labels
// are centred vertically. For example, an edit at Left 100, Top 40, Height 21 with a 50×13 label
// and spacing 3 puts an lpLeft label at Left 100−50−3 = 47, Top 40+(21−13)/2 = 44. The DC is
// released before the label moves.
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

// The label follows the edit every time the edit is moved or resized.
void TLabeledEdit::ApplyBounds(const TBounds& bounds) {
  TControl::ApplyBounds(bounds);
  PlaceLabel();
}

// The label mirrors the edit's showing and enabling. On WM_NCDESTROY only the handle is forgotten,
// because the parent destroys the label. On WM_KILLFOCUS, after the base handling, the text is
// rewritten as the stepper's position, so a typed value ends up clamped and in canonical form.
LRESULT TLabeledEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SHOWWINDOW && label_) ShowWindow(label_, wParam ? SW_SHOWNA : SW_HIDE);
  if (message == WM_ENABLE && label_) EnableWindow(label_, static_cast<BOOL>(wParam));
  if (message == WM_NCDESTROY) label_ = nullptr;
  const LRESULT result = TControl::WndProc(message, wParam, lParam);
  if (message == WM_KILLFOCUS) ShowStepperPosition();
  return result;
}

// Position() reads the typed number clamped into range, and SetPosition writes it back as text.
// The outer flag value is saved and restored so that nested calls keep the state of the outer
// call.
void TLabeledEdit::ShowStepperPosition() {
  // Only while the form lives: its up-downs may be gone while it is destroyed.
  if (!stepper_ || !EventsLive()) return;
  // The text read as this position already: showing it is no change to report.
  const bool outer = showingPosition_;
  showingPosition_ = true;
  stepper_->SetPosition(stepper_->Position());
  showingPosition_ = outer;
}

// Only matters while an up-down steps this edit. Return puts the stepper's position into the text
// and lets the key go on. Up and Down step by ±1 and are used up, but only when the stepper
// accepts arrow keys.
bool TLabeledEdit::UnclaimedInput(UINT message, WPARAM wParam, LPARAM) {
  if (!stepper_) return false;
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    ShowStepperPosition();
    return false;
  }
  if (message == WM_KEYDOWN && stepper_->ArrowKeys() && (wParam == VK_UP || wParam == VK_DOWN)) {
    stepper_->Step(wParam == VK_UP ? 1 : -1);
    return true;
  }
  // Integer division drops partial notches: a delta of 240 steps 2, 60 steps nothing, and −120
  // steps −1. A turn with Shift or Ctrl held is left alone.
  if (message == WM_MOUSEWHEEL && !(GET_KEYSTATE_WPARAM(wParam) & (MK_SHIFT | MK_CONTROL))) {
    // Whole notches only, as the system's up-down counts them; the turn goes on.
    if (const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA) stepper_->Step(notches);
  }
  return false;
}

std::wstring TLabeledEdit::Text() const { return WindowText(); }

// Setting the same text again is skipped, so a no-op assignment raises no EN_CHANGE and no
// OnChange.
void TLabeledEdit::SetText(const std::wstring& text) {
  if (WindowText() == text) return;
  SetWindowString(text);
}

// The label's width follows its text, so it is placed again after every caption change.
void TLabeledEdit::SetLabelCaption(const std::wstring& caption) {
  labelCaption_ = caption;
  if (label_) SetWindowTextW(label_, labelCaption_.c_str());
  PlaceLabel();
}

// Only WM_COMMAND from this edit is handled here, and only EN_CHANGE is answered. OnChange is held
// back while the stepper's position is being shown. changing_ is set for the handler's duration,
// and the outer value is saved and restored so a nested change leaves the outer state intact.
bool TLabeledEdit::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == Handle()) {
    if (HIWORD(wParam) != EN_CHANGE) return false;
    if (OnChange && !showingPosition_) {
      const bool outer = changing_;
      changing_ = true;
      Fire([&] { OnChange(this); });  // lets no exception through
      changing_ = outer;
    }
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------------
// TMemo

TMemo::TMemo(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {
  // Memos take part in Tab navigation by default; the description's TabStop can still override
  // this.
  tabStop_ = true;
}

// Without word wrap, ES_AUTOHSCROLL keeps each line unbroken. ScrollBars is the Choice index:
// ssHorizontal 1 sets bit 1, ssVertical 2 sets bit 2, and ssBoth 3 sets both. Lines are joined
// with CRLF and no trailing break, so {"a","b"} becomes "a\r\nb".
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
    // Each Lines.Strings property replaces the lines read so far instead of adding to them.
    lines_.clear();
    for (const std::wstring& line : loader.Strings(p)) lines_.push_back(line);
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

// A limit of 0 raises the edit control's text limit to the largest it allows, so long texts are
// not cut at the default.
void TMemo::AfterCreate(TLoader&) { SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0); }

int TMemo::LineCount() const {
  // An empty memo counts as 0 lines, whereas EM_GETLINECOUNT reports 1 for an empty control. For
  // non-empty text, the count comes from the control itself.
  if (WindowText().empty()) return 0;
  return static_cast<int>(SendMessageW(Handle(), EM_GETLINECOUNT, 0, 0));
}

std::wstring TMemo::Line(int index) const {
  // Lines as separated by line breaks, not as wrapped on screen.
  const std::wstring text = WindowText();
  // The start position is advanced past one CRLF per index. If the text runs out first, the result
  // is empty; a negative index skips the loop and gives the first line. For "a\r\nb", index 1
  // starts at 3, finds no further break, and returns "b".
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t next = text.find(L"\r\n", start);
    if (next == std::wstring::npos) return {};
    start = next + 2;
  }
  const std::size_t end = text.find(L"\r\n", start);
  return text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

// An empty selection at the end of the text is replaced, which appends the line without resetting
// the whole text. The piece is prefixed with CRLF unless the memo is empty.
void TMemo::AddLine(const std::wstring& line) {
  const auto length = static_cast<WPARAM>(GetWindowTextLengthW(Handle()));
  const std::wstring piece = (length ? L"\r\n" : L"") + line;
  SendMessageW(Handle(), EM_SETSEL, length, static_cast<LPARAM>(length));
  SendMessageW(Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
}

std::wstring TMemo::Text() const { return WindowText(); }
void TMemo::SetText(const std::wstring& text) { SetWindowString(text); }

// Every EN_CHANGE that reaches the memo is answered here; OnChange runs through Fire, so it only
// fires while the form is loaded.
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

TUpDown::TUpDown(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {}

// No buddy style is set (see Loaded). UDS_NOTHOUSANDS keeps the control's own text free of
// separators.
TControl::TWindowParams TUpDown::WindowParams() {
  DWORD style = UDS_NOTHOUSANDS;
  if (arrowKeys_) style |= UDS_ARROWKEYS;
  if (horizontal_) style |= UDS_HORZ;
  return {UPDOWN_CLASSW, style, 0, {}};
}

bool TUpDown::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  // Min, Max and Position must fit in 16 bits; a value outside −32768..32767 stops the load
  // through loader.Fail. Increment is read as a full int.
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

// Runs after every reference is resolved, so associate_ is final here. The range is sent now that
// Min and Max have both been read. Setting the position last writes it into the edit.
void TUpDown::Loaded(TLoader&) {
  SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
  // The edit is not made the system up-down's buddy: its subclass on the edit would
  // cost a server call per message under Wine. The toolkit does what it did: arrow
  // keys and wheel turns in the edit step the up-down (after the form has seen them),
  // and a press on the arrows puts the focus into the edit.
  if (associate_) associate_->SetStepper(this);
  // The control takes the system's default width on the way; keep the place.
  ApplyBounds(BoundsRect());
  SetPosition(position_);
}

// Without an edit, or when its text is not a number, there is no typed position. The bounds are
// ordered first, so a reversed range (Min greater than Max) clamps the same way. With Min 0 and
// Max 100, "250" reads as 100, and "abc" reads as nothing.
std::optional<std::int16_t> TUpDown::TextPosition() const {
  if (!associate_) return std::nullopt;
  const auto n = common::TryStrToInt(associate_->Text());
  if (!n) return std::nullopt;
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(*n, std::min(min_, max_), std::max(min_, max_)));
}

std::int16_t TUpDown::Position() const {
  // A number typed in the edit takes precedence over the stored position and replaces it, even in
  // this const reader.
  if (const auto typed = TextPosition()) position_ = *typed;
  return position_;
}

// The position is stored first, then sent to the control if it has a window, then written to the
// edit.
void TUpDown::SetPosition(std::int32_t value) {
  position_ = UpDownPosition(value, min_, max_);
  if (Handle()) SendMessageW(Handle(), UDM_SETPOS32, 0, position_);
  if (!associate_) return;
  // A text that is no number reads as the last position, which is now this one.
  const bool readsAsPosition = TextPosition().value_or(position_) == position_;
  // While the edit's own OnChange is running and its text already reads as this position, the text
  // is left alone. This way, text being typed, such as "007" for 7, is not rewritten mid-edit.
  if (associate_->Changing() && readsAsPosition) return;
  associate_->SetText(std::to_wstring(position_));
}

// Steps from the current position, typed text included. With Wrap, going past either end jumps to
// the other end; without it, the value is clamped. For example, with range 0..10, increment 3 and
// position 9, a step up gives 12: Wrap makes it 0, and without Wrap it becomes 10.
void TUpDown::Step(int count) {
  const std::int32_t lo = std::min(min_, max_), hi = std::max(min_, max_);
  std::int32_t next = Position() + count * increment_;
  if (wrap_ && next > hi) next = lo;
  if (wrap_ && next < lo) next = hi;
  SetPosition(std::clamp(next, lo, hi));
}

LRESULT TUpDown::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A press on the arrows moves the focus into the edit before the control handles the press.
  if (message == WM_LBUTTONDOWN && associate_) associate_->SetFocus();
  return TControl::WndProc(message, wParam, lParam);
}

bool TUpDown::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == UDN_DELTAPOS) {
    Step(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
    // The control's UDN_DELTAPOS is turned into Step, so Wrap, Increment and the edit's text all
    // apply.
    result = TRUE;  // the position is ours; the control does not move it itself
    return true;
  }
  // The scroll messages the up-down sends when it moves are answered here, so they go no further.
  if (message == WM_VSCROLL || message == WM_HSCROLL) {
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

}  // namespace ui
