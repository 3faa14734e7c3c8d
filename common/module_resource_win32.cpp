/*
 * Looks up resources in the running program's own module. Names of the form "#N" become integer
 * ids for FindResourceW, and other names are passed as strings held in caller-owned storage.
 */
#include <windows.h>

#include "common/module_resource.h"

namespace common {
namespace {

// "#101" becomes the integer resource 101; anything else is passed as a name.
LPCWSTR ResourceKey(std::wstring_view text, std::wstring& storage) {
  // Only "#" followed by one to five characters qualifies. "#70000" is above 0xFFFF, so it is
  // passed on as a plain name.
  if (text.size() > 1 && text.size() <= 6 && text[0] == L'#') {
    unsigned long id = 0;
    bool digits = true;
    for (const wchar_t c : text.substr(1)) {
      digits = digits && c >= L'0' && c <= L'9';
      id = id * 10 + static_cast<unsigned long>(c - L'0');
    }
    if (digits && id <= 0xFFFF) return MAKEINTRESOURCEW(id);
  }
  storage.assign(text);
  return storage.c_str();
}

}  // namespace

std::optional<std::span<const std::uint8_t>> FindModuleResource(std::wstring_view type,
                                                                std::wstring_view name) {
  const HMODULE module = GetModuleHandleW(nullptr);
  std::wstring typeStorage, nameStorage;
  // FindResourceW takes the name before the type. Both storage strings must outlive this call,
  // because the keys may point into them.
  const HRSRC found = FindResourceW(module, ResourceKey(name, nameStorage), ResourceKey(type, typeStorage));
  if (!found) return std::nullopt;
  const HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), SizeofResource(module, found));
}

}  // namespace common
