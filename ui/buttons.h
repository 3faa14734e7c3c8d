#pragma once
// Check boxes, radio buttons and push buttons (the "W" classes are the same controls).
//
// What a window description may set on them, besides what every control takes
// (place, anchors, alignment, size limits, font, colour, tab order, hint, mouse and key
// events; see TControl::ReadProperty):
//   TCheckBox: Caption, Checked, State, WordWrap, Alignment, AllowGrayed, OnClick
//   TRadioButton: Caption, Checked, WordWrap, OnClick
//   TButton: Caption, Default, OnClick
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/picture.h"

namespace ui {

class TCheckBox : public TControl {
 public:
  TCheckBox(THost& host, std::wstring name, std::wstring className);
  bool Checked() const { return checked_; }
  // Raises OnClick when the state changes, as a click does.
  void SetChecked(bool checked);
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& caption);

  TNotifyEvent OnClick;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  std::wstring caption_;
  bool checked_ = false;
  bool wordWrap_ = false;
  bool leftText_ = false;
};

class TRadioButton : public TControl {
 public:
  TRadioButton(THost& host, std::wstring name, std::wstring className);
  bool Checked() const { return checked_; }
  // Checking unchecks the other radio buttons of the same parent and raises OnClick;
  // unchecking raises nothing.
  void SetChecked(bool checked);
  const std::wstring& Caption() const { return caption_; }

  TNotifyEvent OnClick;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // The arrow keys move the focus to the next (Down, Right) or previous (Up, Left) radio
  // button of the same parent, round the group, and check it.
  bool UnclaimedInput(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring caption_;
  bool checked_ = false;
  bool wordWrap_ = false;
};

class TButton : public TControl {
 public:
  TButton(THost& host, std::wstring name, std::wstring className);
  const std::wstring& Caption() const { return caption_; }
  bool Default() const { return default_; }
  void Click();

  TNotifyEvent OnClick;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  std::wstring caption_;
  bool default_ = false;
};

}  // namespace ui
