// Check boxes, radio buttons and push buttons (the "W" classes are the same controls).
#include "ui/buttons.h"

#include <algorithm>
#include <vector>

#include "ui/loader.h"

namespace ui {
namespace {

// Only BN_CLICKED counts; the buttons' Notify returns false for every other notification code.
bool IsPlainClick(WPARAM wParam) { return HIWORD(wParam) == BN_CLICKED; }

}  // namespace

// ---------------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {
  // Check boxes are in the Tab order by default.
  tabStop_ = true;
}

TControl::TWindowParams TCheckBox::WindowParams() {
  DWORD style = BS_AUTOCHECKBOX;
  if (wordWrap_) style |= BS_MULTILINE;
  // BS_LEFTTEXT puts the text left of the box, and BS_RIGHT aligns it against the box.
  if (leftText_) style |= BS_LEFTTEXT | BS_RIGHT;
  return {WC_BUTTONW, style, 0, caption_};
}

bool TCheckBox::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Caption")) {
    caption_ = loader.String(p);
  } else if (SameName(n, L"Checked")) {
    checked_ = loader.Bool(p);
  } else if (SameName(n, L"State")) {
    // Choice gives the index in this list: 0 unchecked, 1 checked, 2 grayed.
    const int state = loader.Choice(p, {L"cbUnchecked", L"cbChecked", L"cbGrayed"});
    // A grayed state is reported as a load failure at the property's line.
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
    // Names not handled here go to the base class; the true below marks the property as consumed.
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

void TCheckBox::AfterCreate(TLoader&) {
  // The window is created unchecked; the loaded state is applied once a handle exists.
  if (checked_) SendMessageW(Handle(), BM_SETCHECK, BST_CHECKED, 0);
}

void TCheckBox::SetChecked(bool checked) {
  // Setting the current state again sends nothing and raises no OnClick.
  if (checked_ == checked) return;
  checked_ = checked;
  // Without a window only the field changes; AfterCreate applies it later.
  if (Handle()) SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (OnClick) Fire([&] { OnClick(this); });
}

void TCheckBox::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  SetWindowString(caption_);
}

bool TCheckBox::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND) {
    if (!IsPlainClick(wParam)) return false;
    // BS_AUTOCHECKBOX has already toggled the check when BN_CLICKED arrives, so the field is read
    // back from the control rather than flipped.
    checked_ = SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (OnClick) Fire([&] { OnClick(this); });
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------------
// TRadioButton

TRadioButton::TRadioButton(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {}

TControl::TWindowParams TRadioButton::WindowParams() {
  // Without an explicit tab stop, a radio button gets one only when checked. BS_RADIOBUTTON does
  // not check itself on a click; SetChecked does.
  if (!tabStop_) tabStop_ = checked_;
  return {WC_BUTTONW, static_cast<DWORD>(BS_RADIOBUTTON | (wordWrap_ ? BS_MULTILINE : 0)), 0, caption_};
}

bool TRadioButton::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Caption")) {
    caption_ = loader.String(p);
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
  // Before the window exists there is nothing to update.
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
  // Unchecking touches only this button.
  if (!checked) return;
  if (Parent()) {
    // Other checked radio buttons of the same parent are cleared through their fields, not
    // SetChecked, so they raise no OnClick.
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
    // Clicking a button that is already checked raises no OnClick, since SetChecked returns early.
    SetChecked(true);
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

bool TRadioButton::UnclaimedInput(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_KEYDOWN) return false;
  int step = 0;
  if (wParam == VK_DOWN || wParam == VK_RIGHT) step = 1;
  if (wParam == VK_UP || wParam == VK_LEFT) step = -1;
  if (step == 0 || !Parent()) return false;
  // The group: the radio buttons beside this one that the user can reach, in their order.
  std::vector<TRadioButton*> group;
  for (TControl* sibling : Parent()->Controls()) {
    auto* radio = dynamic_cast<TRadioButton*>(sibling);
    // This button is always included, even when hidden or disabled, so find always locates it and
    // the group is never empty.
    if (radio && (radio == this || (radio->Visible() && radio->Enabled()))) group.push_back(radio);
  }
  const auto at = std::find(group.begin(), group.end(), this) - group.begin();
  const auto size = static_cast<std::ptrdiff_t>(group.size());
  // Wraps round: with three buttons, Up from index 0 gives (0 - 1 + 3) % 3 = 2, and Down from 2
  // gives (2 + 1 + 3) % 3 = 0.
  TRadioButton* next = group[static_cast<std::size_t>((at + step + size) % size)];
  // A group of one leaves everything as it is but still returns true, so the key counts as
  // handled.
  if (next != this) {
    next->SetFocus();
    next->SetChecked(true);
  }
  return true;
}

// ---------------------------------------------------------------------------------
// TButton

TButton::TButton(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {
  tabStop_ = true;
}

TControl::TWindowParams TButton::WindowParams() {
  // Default picks BS_DEFPUSHBUTTON, and only when the window is created.
  return {WC_BUTTONW, static_cast<DWORD>(default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, caption_};
}

bool TButton::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Caption")) {
    caption_ = loader.String(p);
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
  // Code can call Click to act as a press; without an OnClick it does nothing.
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

}  // namespace ui
