/*
 * Finds stored window descriptions among a module's resources and passes their text to the form
 * parser, after first letting a hook set by the program read the component instead.
 */
#include "ui/resources.h"

#include <string>

#include "common/text_codec.h"
#include "ui/form.h"

namespace ui {

// Starts unset; ReadComponentResource calls it only when it is non-null.
TReadComponentResourceHook ReadComponentResourceHook = nullptr;

std::optional<std::span<const std::uint8_t>> FindResourceBytes(HMODULE module, std::wstring_view name,
                                                               const wchar_t* type) {
  // nullptr stands for the running program's own module.
  if (!module) module = GetModuleHandleW(nullptr);
  const std::wstring n(name);
  HRSRC info = FindResourceW(module, n.c_str(), type);
  if (!info) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, info);  // resources of a loaded module need no release
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  // The span points into the loaded module's resource data, so it stays valid only while the
  // module remains loaded.
  return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), SizeofResource(module, info));
}

void ReadComponentFromText(std::span<const std::uint8_t> text, TForm& component) {
  // The bytes are viewed as narrow text without copying, and the view carries the size, so no
  // terminator is needed.
  const TFormObject root =
      ParseFormText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  component.ReadDescription(root);
}

bool ReadComponentResource(const std::string& resourceName, HMODULE module, TForm& component) {
  if (!module) module = GetModuleHandleW(nullptr);
  // The hook always receives a resolved module, never nullptr. When it returns false, the resource
  // is still looked up.
  if (ReadComponentResourceHook && ReadComponentResourceHook(resourceName, module, component)) return true;
  const auto bytes = FindResourceBytes(module, common::AnsiToWide(resourceName), RT_RCDATA);
  if (!bytes) return false;
  ReadComponentFromText(*bytes, component);
  return true;
}

}  // namespace ui
