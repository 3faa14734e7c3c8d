#pragma once
// Every control and component the two programs' window descriptions use, one family to
// a header, and the maker of each by its description class name.
#include <memory>
#include <string>

#include "ui/buttons.h"
#include "ui/color_box.h"
#include "ui/containers.h"
#include "ui/edits.h"
#include "ui/image_list.h"
#include "ui/list_box.h"
#include "ui/paint_box.h"
#include "ui/timer.h"
#include "ui/tool_bar.h"

namespace ui {

// Creates the component for a description class name (TPanel, TCheckBoxW, ...), or
// nullptr when the toolkit has no such class.
std::unique_ptr<TComponent> CreateComponent(TForm& owner, const std::wstring& name,
                                            const std::wstring& className);

}  // namespace ui
