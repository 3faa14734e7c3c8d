#pragma once
// Drop-down lists of colours.
//
// What a window description may set on them, besides what every control takes
// (place, anchors, alignment, size limits, font, colour, tab order, hint, mouse and key
// events; see TControl::ReadProperty):
//   TColorBox: Selected, Style, DropDownCount, ItemHeight, OnClick, OnChange
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/picture.h"

namespace ui {

// A drop-down list of colours, each shown with a swatch and its name.
class TColorBox : public TControl {
 public:
  TColorBox(THost& host, std::wstring name, std::wstring className);
  TColor Selected() const;
  void SetSelected(TColor color);
  int ItemCount() const;
  TColor Colors(int index) const;

  TNotifyEvent OnClick;
  TNotifyEvent OnChange;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void ApplyBounds(const TBounds& bounds) override;

 private:
  struct TEntry {
    TColor Value;
    std::wstring Name;
  };
  void DrawEntry(const DRAWITEMSTRUCT& item);
  std::vector<TEntry> entries_;
  TColor selected_ = clBlack;
  bool standard_ = true, extended_ = true, system_ = true, includeNone_ = false, includeDefault_ = false,
       prettyNames_ = false;
  int dropDownCount_ = 8;
};

}  // namespace ui
