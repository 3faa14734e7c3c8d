// Window timers.
#include "ui/timer.h"

#include "ui/loader.h"

namespace ui {

// ---------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(THost& host, std::wstring name, std::wstring className)
    : TComponent(host, std::move(name), std::move(className)) {}

// Only a timer that Update actually started is killed, and without a window there is nothing to
// kill; the component's Id doubles as the timer id.
TTimer::~TTimer() {
  if (running_ && Host().Window()) KillTimer(Host().Window(), static_cast<UINT_PTR>(Id()));
}

bool TTimer::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Enabled")) {
    enabled_ = loader.Bool(p);
  } else if (SameName(n, L"Interval")) {
    // The value is read as signed so that a negative one can be reported; converted to a 32-bit
    // unsigned, -1 would become 4294967295 milliseconds.
    const std::int32_t v = loader.Int(p);
    if (v < 0) loader.Fail(p.Line, "a timer interval cannot be negative");
    interval_ = static_cast<unsigned>(v);
  } else if (SameName(n, L"OnTimer")) {
    loader.BindEvent(OnTimer, p);
  } else if (SameName(n, L"Left") || SameName(n, L"Top")) {
    // The value is read and dropped so the property counts as handled; a timer has no place on
    // screen.
    loader.Int(p);  // where the designer showed it
  } else {
    return false;
  }
  return true;
}

void TTimer::Loaded(TLoader&) {
  // Until this flag is set, Update does nothing, so reading Enabled, Interval and OnTimer in any
  // order cannot start the timer early.
  loaded_ = true;
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(unsigned milliseconds) {
  interval_ = milliseconds;
  // A running timer is stopped first because Update leaves it alone when it should run and already
  // runs, so it would keep the old interval.
  if (running_) {
    KillTimer(Host().Window(), static_cast<UINT_PTR>(Id()));
    running_ = false;
  }
  Update();
}

void TTimer::Update() {
  HWND window = Host().Window();
  if (!loaded_ || !window) return;
  // For example, Interval 0 or an unbound OnTimer stops a running timer here.
  const bool run = enabled_ && interval_ > 0 && OnTimer;
  if (run && !running_) {
    // running_ records whether SetTimer succeeded, so a failed start is tried again on the next
    // Update.
    running_ = SetTimer(window, static_cast<UINT_PTR>(Id()), interval_, nullptr) != 0;
  } else if (!run && running_) {
    KillTimer(window, static_cast<UINT_PTR>(Id()));
    running_ = false;
  }
}

bool TTimer::Notify(UINT message, WPARAM, LPARAM, LRESULT& result) {
  if (message != WM_TIMER) return false;
  // enabled_ is checked again for messages already queued; the message counts as handled even when
  // nothing fires.
  if (enabled_ && OnTimer) Fire([&] { OnTimer(this); });
  result = 0;
  return true;
}

}  // namespace ui
