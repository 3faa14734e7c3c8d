#pragma once
// Labelled edits, memos and the up-downs that step a labelled edit.
//
// What a window description may set on them, besides what every control takes
// (place, anchors, alignment, size limits, font, colour, tab order, hint, mouse and key
// events; see TControl::ReadProperty):
//   TLabeledEdit: Text, EditLabel.Caption, EditLabel.Width, EditLabel.Height, LabelPosition, LabelSpacing,
//   BorderStyle, ReadOnly, MaxLength, AutoSize, OnChange TMemo: Lines.Strings, ScrollBars, WordWrap,
//   ReadOnly, WantReturns, BorderStyle, OnChange TUpDown: Min, Max, Position, Increment, Wrap, ArrowKeys,
//   Orientation, Associate, Thousands, AlignButton
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/picture.h"

namespace ui {

class TLabeledEdit;
class TUpDown;

// An edit with its label at the left (or above, below, right).
class TLabeledEdit : public TControl {
 public:
  TLabeledEdit(THost& host, std::wstring name, std::wstring className);
  std::wstring Text() const;
  // Raises OnChange when the text changes, as typing does.
  void SetText(const std::wstring& text);
  // True while OnChange runs: the text is the one just typed (or set).
  bool Changing() const { return changing_; }
  // The up-down that this edit's arrow keys and wheel turns step, when one is
  // associated with it. Once the focus leaves the edit, and after Enter, the edit shows
  // the up-down's position again, without raising OnChange: a typed text that is no
  // number within the range only reads as that position.
  void SetStepper(TUpDown* stepper) { stepper_ = stepper; }
  const std::wstring& LabelCaption() const { return labelCaption_; }
  void SetLabelCaption(const std::wstring& caption);
  HWND LabelHandle() const { return label_; }
  // The label's place in the parent's client coordinates.
  TBounds LabelBounds() const { return labelBounds_; }

  TNotifyEvent OnChange;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void ApplyBounds(const TBounds& bounds) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool UnclaimedInput(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PlaceLabel();
  void ShowStepperPosition();
  TUpDown* stepper_ = nullptr;
  enum class TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
  std::wstring text_;
  std::wstring labelCaption_;
  TLabelPosition labelPosition_ = TLabelPosition::lpAbove;
  int labelSpacing_ = 3;
  bool border_ = true;
  bool readOnly_ = false;
  int maxLength_ = 0;
  int labelId_ = 0;
  bool changing_ = false;
  bool showingPosition_ = false;
  HWND label_ = nullptr;
  TBounds labelBounds_;
};

class TMemo : public TControl {
 public:
  TMemo(THost& host, std::wstring name, std::wstring className);
  int LineCount() const;
  std::wstring Line(int index) const;
  void AddLine(const std::wstring& line);
  std::wstring Text() const;
  void SetText(const std::wstring& text);
  void Clear() { SetText(L""); }

  TNotifyEvent OnChange;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  std::vector<std::wstring> lines_;
  int scrollBars_ = 0;  // bit 1 horizontal, bit 2 vertical
  bool wordWrap_ = true;
  bool readOnly_ = false;
  bool wantReturns_ = true;
  bool border_ = true;
};

// An up-down holding a signed 16-bit position inside its range; setting the position
// writes it into the associated edit as decimal text.
class TUpDown : public TControl {
 public:
  TUpDown(THost& host, std::wstring name, std::wstring className);
  // The position: the associated edit's text when it is a whole number (clamped into
  // the range), else the last position set.
  std::int16_t Position() const;
  // Takes the low 16 bits of `value` as a signed number and clamps it into the range.
  // The associated edit shows it, except while its own change is handled and its text
  // already reads as that position: what is being typed stays, caret and selection too.
  void SetPosition(std::int32_t value);
  // Moves the position by `count` increments (negative: down), wrapping when the
  // up-down wraps, and writes it as SetPosition does.
  void Step(int count);
  bool ArrowKeys() const { return arrowKeys_; }
  std::int16_t Min() const { return min_; }
  std::int16_t Max() const { return max_; }
  TLabeledEdit* Associate() const { return associate_; }

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void Loaded(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The associated edit's text as a position, clamped into the range; none when it is
  // no whole number.
  std::optional<std::int16_t> TextPosition() const;
  std::int16_t min_ = 0;
  std::int16_t max_ = 100;
  mutable std::int16_t position_ = 0;
  int increment_ = 1;
  bool wrap_ = false;
  bool arrowKeys_ = true;
  bool horizontal_ = false;
  TLabeledEdit* associate_ = nullptr;
};

}  // namespace ui
