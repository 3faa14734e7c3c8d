#pragma once
// What a component needs of the window it belongs to. A form provides it; the controls
// reach their window only through it, so none of them depends on the form or on the
// other controls.
#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/colors.h"
#include "ui/input.h"

namespace ui {

class TComponent;
class TControl;
struct TFontSpec;

class THost {
 public:
  THost(const THost&) = delete;
  THost& operator=(const THost&) = delete;

  // Whether events reach the handlers: from the end of loading until the window goes.
  virtual bool IsLoaded() const = 0;

  // A number unique within the window: a control id, a tool button command, a timer id.
  virtual int Register(TComponent* component) = 0;
  // The component a notification with that number concerns; nullptr for none.
  virtual TComponent* ComponentById(int id) const = 0;

  // Shared by every control of the window and kept as long as it.
  virtual HFONT FontHandle(const TFontSpec& font) = 0;
  virtual HBRUSH Brush(TColor color) = 0;

  // The top-level window, which receives the timers.
  virtual HWND Window() const = 0;
  // The module whose resources the window description names (pictures).
  virtual HMODULE ResourceModule() const = 0;

  // The one hint window of the window; nullptr while it cannot be made.
  virtual HWND HintWindow() = 0;
  // Tool entry of a control in the hint window.
  virtual void AddHintTool(HWND control, const std::wstring& text) = 0;
  virtual void UpdateHintTool(HWND control, const std::wstring& text) = 0;

  // Offers a key that reached `control` to the window's own key handlers first, when it
  // previews keys; true when they used it up (set `key` to 0).
  virtual bool PreviewKey(const TControl& control, bool down, std::uint16_t& key, TShiftState shift) = 0;
  // Offers a wheel turn to the window's wheel handler first; true when the handler took it.
  virtual bool PreviewMouseWheel(WPARAM wParam, LPARAM lParam) = 0;
  // Set while a wheel turn is offered or handled, so that a control that passes it on to
  // its parent does not offer it again.
  virtual bool InMouseWheel() const = 0;
  virtual void SetInMouseWheel(bool inWheel) = 0;

 protected:
  THost() = default;
  ~THost() = default;
};

}  // namespace ui
