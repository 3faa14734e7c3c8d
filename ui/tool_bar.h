#pragma once
// Tool bars and their buttons, drawn from an image list, with hints.
//
// What a window description may set on them, besides what every control takes
// (place, anchors, alignment, size limits, font, colour, tab order, hint, mouse and key
// events; see TControl::ReadProperty):
//   TToolButton: Hint, ImageIndex, Style, Down, Wrap, Caption, Grouped, AllowAllUp, OnClick
//   TToolBar: ButtonWidth, ButtonHeight, Images, Flat, Transparent, Wrapable, Indent, ShowCaptions, List,
//   AutoSize, EdgeBorders, EdgeInner, EdgeOuter, Caption
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/picture.h"

namespace ui {

class TImageList;
class TToolBar;
class TToolButton;

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsSeparator, tbsDivider };

// A button of a tool bar: no window of its own, the tool bar draws it.
class TToolButton : public TComponent {
 public:
  TToolButton(THost& host, std::wstring name, std::wstring className);

  TToolBar* ToolBar() const;
  TToolButtonStyle Style() const { return style_; }
  int ImageIndex() const { return imageIndex_; }
  bool Down() const;
  void SetDown(bool down);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  const std::wstring& Hint() const { return hint_; }
  void SetHint(const std::wstring& hint);
  // The button's place inside its tool bar, as the tool bar lays it out.
  TBounds BoundsRect() const;
  // Runs the button's click handler, as a press of it does.
  void Click();

  TNotifyEvent OnClick;

 protected:
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  // Joins its tool bar's buttons, in description order.
  void CreateHandle(TLoader& loader) override;
  bool FitsAnyContainer() const override { return false; }
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  friend class TToolBar;
  int CommandIndex() const;
  TBounds designRaw_;
  TToolButtonStyle style_ = TToolButtonStyle::tbsButton;
  int imageIndex_ = -1;
  bool down_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool wrap_ = false;
  std::wstring hint_;
  std::optional<bool> showHint_;
};

class TToolBar : public TControl {
 public:
  TToolBar(THost& host, std::wstring name, std::wstring className);
  const std::vector<TToolButton*>& Buttons() const { return buttons_; }
  TImageList* Images() const { return images_; }
  int ButtonWidth() const { return buttonWidth_; }
  int ButtonHeight() const { return buttonHeight_; }

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool CanHold(const TComponent& child) const override;
  bool IsContainer() const override { return true; }
  void Loaded(TLoader& loader) override;
  // With AutoSize, the bar takes the height its rows of buttons need at its new width.
  void ApplyBounds(const TBounds& bounds) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class TToolButton;
  std::vector<TToolButton*> buttons_;
  TImageList* images_ = nullptr;
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
  int indent_ = 0;
  bool flat_ = false;
  bool transparent_ = false;
  bool wrapable_ = true;
  bool autoSize_ = false;
  // What the description's height has beyond one row of buttons, kept below the last row.
  int spareHeight_ = 0;
};

}  // namespace ui
