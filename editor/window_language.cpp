/*
 * Chooses the name of the stored main-window description from the user's language, with any
 * command-line switch taking precedence.
 */
#include "editor/window_language.h"

namespace editor {

std::string GetLangFromCmdLine(std::span<const std::wstring> args) {
  std::string result;
  // Later switches overwrite earlier ones, so "/ru /en" gives "EN".
  for (const std::wstring& arg : args) {
    if (arg == L"/ru") result = "RU";
    if (arg == L"/en") result = "EN";
  }
  return result;
}

std::string FormDescriptionName(std::uint16_t userLanguageId, std::span<const std::wstring> args) {
  std::string name;
  if (userLanguageId == kRussianLanguageId) name = "RU";
  if (std::string fromArgs = GetLangFromCmdLine(args); !fromArgs.empty()) name = std::move(fromArgs);
  return name;
}

}  // namespace editor
