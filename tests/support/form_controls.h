#pragma once
// A control of a window found by the name its window description gives it: tests reach
// the controls from outside the window, as a user does, not through its fields.
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/text_codec.h"
#include "ui/form.h"

namespace testsupport {

template <class T>
T* Control(const ui::TForm& form, std::wstring_view name) {
  auto* control = dynamic_cast<T*>(form.FindComponent(name));
  if (!control)
    throw std::logic_error("the window holds no control " + common::WideToUtf8(name) + " of that kind");
  return control;
}

}  // namespace testsupport
