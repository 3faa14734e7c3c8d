#pragma once
// State of one form load: the scale, the handlers the form offers, references between
// components resolved at the end, and typed reading of property values with errors that
// name the line, the component and the property.
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/colors.h"
#include "ui/events.h"
#include "ui/form_text.h"
#include "ui/geometry.h"

namespace ui {

class TComponent;
class TForm;

class TLoader {
 public:
  TLoader(TForm& form, std::int32_t pixelsPerInch, const THandlerBindings& handlers);

  std::int32_t PixelsPerInch() const { return pixelsPerInch_; }

  // Control geometry scale (measured text height over the stored one); 1:1 by default.
  void SetScale(std::int32_t m, std::int32_t d);
  std::int32_t Scale(std::int32_t value) const { return MulDivRound(value, scaleM_, scaleD_); }
  TBounds Scale(const TBounds& bounds) const { return ScaleBounds(bounds, scaleM_, scaleD_); }
  TSizeConstraints Scale(const TSizeConstraints& c) const { return ScaleConstraints(c, scaleM_, scaleD_); }
  bool Scaled() const { return scaleM_ != scaleD_; }
  // Font heights stored for 96 pixels per inch, at this load's pixels per inch.
  std::int32_t FontHeight(std::int32_t storedHeight) const;

  // The component whose properties are being read, for error messages.
  void SetCurrent(const TComponent* component) { current_ = component; }
  [[noreturn]] void Fail(int line, const std::string& message) const;

  std::int32_t Int(const TFormProperty& p) const;
  bool Bool(const TFormProperty& p) const;
  std::wstring String(const TFormProperty& p) const;
  std::wstring Identifier(const TFormProperty& p) const;
  // The position of the identifier among `names` (compared without regard to case).
  int Choice(const TFormProperty& p, std::initializer_list<std::wstring_view> names) const;
  // The set's members, each of which must be among `allowed`.
  std::vector<std::wstring> Set(const TFormProperty& p,
                                std::initializer_list<std::wstring_view> allowed) const;
  bool SetHas(const std::vector<std::wstring>& set, std::wstring_view name) const;
  TColor Color(const TFormProperty& p) const;
  std::vector<std::wstring> Strings(const TFormProperty& p) const;   // ( 'a' 'b' )
  std::vector<std::int32_t> Integers(const TFormProperty& p) const;  // ( 1 2 )

  // Binds the handler named by the property's value to `target`; the handler must have
  // the event's signature.
  template <class Event>
  void BindEvent(Event& target, const TFormProperty& p) const {
    const TEventHandler& handler = FindHandler(p);
    const Event* event = std::get_if<Event>(&handler);
    if (!event)
      Fail(p.Line, "handler '" + MessageText(p.Value.Text) + "' does not fit event " + MessageText(p.Name));
    target = *event;
  }

  // Resolves the component named by the property once the whole form exists.
  template <class T>
  void Reference(const TFormProperty& p, std::function<void(T*)> assign) {
    const std::wstring name = Identifier(p);
    const int line = p.Line;
    const std::string owner = CurrentName();
    fixups_.push_back([this, name, line, owner, assign = std::move(assign)] {
      T* target = dynamic_cast<T*>(FindComponent(name));
      if (!target) Fail(line, owner + ": no suitable component named '" + MessageText(name) + "'");
      assign(target);
    });
  }
  void RunFixups();

 private:
  const TEventHandler& FindHandler(const TFormProperty& p) const;
  TComponent* FindComponent(std::wstring_view name) const;
  std::string CurrentName() const;

  TForm& form_;
  std::int32_t pixelsPerInch_;
  const THandlerBindings& handlers_;
  std::int32_t scaleM_ = 1;
  std::int32_t scaleD_ = 1;
  const TComponent* current_ = nullptr;
  std::vector<std::function<void()>> fixups_;
};

// The lines windowed controls and tool buttons read alike: place, visibility, enabled
// state and hint. The hint is stored as read; the caller keeps it as it can show it.
struct TCommonFields {
  TBounds& Design;
  bool& Visible;
  bool& Enabled;
  std::wstring& Hint;
  std::optional<bool>& ShowHint;
};
// False for any other property.
bool ReadCommonProperty(const TFormProperty& p, TLoader& loader, const TCommonFields& fields);

}  // namespace ui
