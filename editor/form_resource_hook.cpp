/*
 * Replaces only the main window's description. Returning false leaves any other form, an empty
 * description name, or a resource the module lacks to the toolkit's ordinary reading.
 */
#include "editor/form_resource_hook.h"

#include "common/command_line.h"
#include "common/text_codec.h"
#include "editor/window_language.h"
#include "ui/resources.h"

namespace editor {

bool ReadFormResourceHook(const std::string& resourceName, HMODULE module, ui::TForm& component) {
  if (resourceName != "TNimbrelEditorForm") return false;
  const std::vector<std::wstring> args = common::CommandLineArgs();
  const std::string name = FormDescriptionName(GetUserDefaultLangID(), args);
  if (name.empty()) return false;  // the built-in English description
  const auto text = ui::FindResourceBytes(module, common::AnsiToWide(name), RT_RCDATA);
  if (!text) return false;
  ui::ReadComponentFromText(*text, component);
  return true;
}

}  // namespace editor
