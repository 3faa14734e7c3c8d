#pragma once
// Stored window descriptions: RCDATA resources of the program holding the text form.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ui {

class TForm;

// A hook asked first whenever a stored description is read; true when it has read the
// component itself. Unset (nullptr) until a program sets it.
using TReadComponentResourceHook = bool (*)(const std::string& resourceName, HMODULE module,
                                            TForm& component);
extern TReadComponentResourceHook ReadComponentResourceHook;

// Reads `component` from the description named `resourceName` (module nullptr: the
// program). Asks ReadComponentResourceHook first; otherwise reads the RCDATA resource of
// that name. False when there is no such description.
bool ReadComponentResource(const std::string& resourceName, HMODULE module, TForm& component);

// The bytes of a resource (name looked up without regard to case), or nothing.
std::optional<std::span<const std::uint8_t>> FindResourceBytes(HMODULE module, std::wstring_view name,
                                                               const wchar_t* type);

// Parses the text form and reads the component from it.
void ReadComponentFromText(std::span<const std::uint8_t> text, TForm& component);

}  // namespace ui
