#pragma once
// Paint boxes: windows that their owner draws.
//
// What a window description may set on them, besides what every control takes
// (place, anchors, alignment, size limits, font, colour, tab order, hint, mouse and key
// events; see TControl::ReadProperty):
//   TPaintBox: OnPaint
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/picture.h"

namespace ui {

// A window for drawing of one's own: OnPaint draws on Canvas().
class TPaintBox : public TControl {
 public:
  TPaintBox(THost& host, std::wstring name, std::wstring className);
  // The paint box's device context; valid inside and outside OnPaint.
  HDC Canvas() const;
  int Width() const { return BoundsRect().Width; }
  int Height() const { return BoundsRect().Height; }

  TNotifyEvent OnPaint;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  // Behind the owner's drawing lies the parent's colour, never the box's own: a new
  // colour alone would only repeat the owner's drawing, which for a large layout is long.
  bool ShowsOwnColor() const override { return false; }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace ui
