#pragma once
// Window timers.
//
// What a window description may set on them, besides what every control takes
// (place, anchors, alignment, size limits, font, colour, tab order, hint, mouse and key
// events; see TControl::ReadProperty):
//   TTimer: Enabled, Interval, OnTimer, Left, Top
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/picture.h"

namespace ui {

class TTimer : public TComponent {
 public:
  TTimer(THost& host, std::wstring name, std::wstring className);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned milliseconds);

  TNotifyEvent OnTimer;

 protected:
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void Loaded(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void Update();
  bool enabled_ = true;
  bool running_ = false;
  bool loaded_ = false;
  unsigned interval_ = 1000;
};

}  // namespace ui
