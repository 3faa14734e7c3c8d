#pragma once
// Event types of the controls and the small table through which a form class offers its
// handlers by name to the window description that binds them.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ui/input.h"

namespace ui {

class TObject {
 public:
  virtual ~TObject() = default;
};

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

struct TOwnerDrawState {
  bool Selected = false;
  bool Focused = false;
  bool Disabled = false;
};

using TNotifyEvent = std::function<void(TObject* sender)>;
using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;
using TMouseWheelEvent =
    std::function<void(TObject* sender, TShiftState shift, int wheelDelta, POINT mousePos, bool& handled)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TDrawItemEvent = std::function<void(TObject* control, int index, RECT rect, TOwnerDrawState state)>;
using TMeasureItemEvent = std::function<void(TObject* control, int index, int& height)>;
using TChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

using TEventHandler = std::variant<TNotifyEvent, TMouseEvent, TMouseMoveEvent, TKeyEvent, TMouseWheelEvent,
                                   TCloseEvent, TDrawItemEvent, TMeasureItemEvent, TChangingEvent>;

// One handler a form class offers: its name in the descriptions and how to bind it to
// an instance. Build entries with Handler(L"FormCreate", &TMyForm::FormCreate).
template <class F>
struct THandlerEntry {
  std::wstring_view Name;
  std::function<TEventHandler(F&)> Bind;
};

template <class F, class... Args>
THandlerEntry<F> Handler(std::wstring_view name, void (F::*method)(Args...)) {
  return {name, [method](F& form) {
            return TEventHandler(
                std::in_place_type<std::function<void(Args...)>>,
                [&form, method](Args... args) { (form.*method)(std::forward<Args>(args)...); });
          }};
}

using THandlerBindings = std::vector<std::pair<std::wstring_view, TEventHandler>>;

template <class F>
THandlerBindings BindHandlers(F& form, const std::vector<THandlerEntry<F>>& table) {
  THandlerBindings bindings;
  bindings.reserve(table.size());
  for (const THandlerEntry<F>& e : table) bindings.emplace_back(e.Name, e.Bind(form));
  return bindings;
}

}  // namespace ui
