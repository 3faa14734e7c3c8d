#pragma once
// The maker of each component by its description class name. Only its source knows
// every control; the form that reads a description needs no more than this.
#include <memory>
#include <string>

#include "ui/component.h"

namespace ui {

// Creates the component for a description class name (TPanel, TCheckBoxW, ...), or
// nullptr when the toolkit has no such class.
std::unique_ptr<TComponent> CreateComponent(THost& host, const std::wstring& name,
                                            const std::wstring& className);

}  // namespace ui
