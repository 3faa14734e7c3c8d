#include <windows.h>

#include <stdexcept>
#include <vector>

#include "common/text_codec.h"
#include "common/user_path.h"

namespace common {
namespace {

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

std::wstring ProgramPath() {
  // No path the system keeps is longer than this.
  std::vector<wchar_t> path(32768);
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return std::wstring(path.data(), n);
}

bool IsFullPath(std::wstring_view name) {
  if (name.size() >= 2 && IsSlash(name[0]) && IsSlash(name[1])) return true;
  return name.size() >= 3 && IsDriveLetter(name[0]) && name[1] == L':' && IsSlash(name[2]);
}

namespace detail {

std::wstring FullPathOf(std::wstring_view name) {
  const std::wstring given(name);
  // The size it needs can change between the calls: the current folder may move.
  for (DWORD capacity = MAX_PATH;;) {
    std::vector<wchar_t> full(capacity);
    const DWORD n = GetFullPathNameW(given.c_str(), capacity, full.data(), nullptr);
    if (n == 0) throw std::runtime_error("The path of \"" + WideToUtf8(given) + "\" cannot be made full");
    if (n < capacity) return std::wstring(full.data(), n);
    capacity = n;
  }
}

}  // namespace detail
}  // namespace common
