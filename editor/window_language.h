#pragma once
// The language the editor's main window is built in: the user's default language and
// the "/ru" and "/en" switches of the command line.
#include <cstdint>
#include <span>
#include <string>

namespace editor {

// Russian (Russia): the only user language that gives the Russian window.
inline constexpr std::uint16_t kRussianLanguageId = 1049;

// "RU" or "EN" for the last argument that is exactly "/ru" or "/en", else empty.
std::string GetLangFromCmdLine(std::span<const std::wstring> args);

// The stored description to build the main window from: "RU" or "EN", or empty for the
// built-in one. A switch on the command line overrides the user's language.
std::string FormDescriptionName(std::uint16_t userLanguageId, std::span<const std::wstring> args);

}  // namespace editor
