#include <windows.h>

#include <vector>

#include "common/user_path.h"

namespace common {
namespace {

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

std::wstring ProgramPath() {
  // No path the system keeps is longer than this.
  std::vector<wchar_t> path(32768);
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return std::wstring(path.data(), n);
}

// Only in the form the system gives paths back in, with backslashes: folders are found
// as the path up to its last backslash.
bool IsFullPath(std::wstring_view name) {
  if (name.find(L'/') != std::wstring_view::npos) return false;
  if (name.size() >= 2 && name[0] == L'\\' && name[1] == L'\\') return true;
  return name.size() >= 3 && IsDriveLetter(name[0]) && name[1] == L':' && name[2] == L'\\';
}

namespace detail {

std::optional<std::wstring> FullPathOf(std::wstring_view name) {
  const std::wstring given(name);
  // The size it needs can change between the calls: the current folder may move.
  for (DWORD capacity = MAX_PATH;;) {
    std::vector<wchar_t> full(capacity);
    const DWORD n = GetFullPathNameW(given.c_str(), capacity, full.data(), nullptr);
    if (n == 0) return std::nullopt;
    if (n < capacity) return std::wstring(full.data(), n);
    capacity = n;
  }
}

}  // namespace detail
}  // namespace common
