#pragma once
// The editor's answer to the toolkit's description hook: the main window is read from
// the Russian or English text description that the user's language and the command line
// choose; everything else goes the ordinary way.
#include <windows.h>

#include <string>

namespace ui {
class TForm;
}

namespace editor {

bool ReadFormResourceHook(const std::string& resourceName, HMODULE module, ui::TForm& component);

}  // namespace editor
