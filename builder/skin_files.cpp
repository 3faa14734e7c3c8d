// The parts of the builder's file services that need no system call.
#include "builder/skin_files.h"

#include <vector>

namespace builder {

std::wstring ReadGrowingText(const std::function<std::uint32_t(wchar_t*, std::uint32_t)>& fill,
                             std::uint32_t initialCapacity) {
  // The longest path the system accepts is 32767 units; a call that still fills the
  // buffer beyond that will never fit.
  constexpr std::uint32_t kLimit = 65536;
  std::uint32_t capacity = initialCapacity == 0 ? 1 : initialCapacity;
  for (;;) {
    std::vector<wchar_t> buffer(capacity + 1, L'\0');
    const std::uint32_t length = fill(buffer.data(), capacity);
    if (length == 0) return {};
    if (length < capacity || capacity >= kLimit) {
      std::wstring text(buffer.data(), length < capacity ? length : capacity);
      return text.substr(0, text.find(L'\0'));
    }
    capacity *= 2;
  }
}

std::wstring ExtractFilePath(std::wstring_view path) {
  const std::size_t last = path.find_last_of(L"\\/:");
  return last == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, last + 1));
}

}  // namespace builder
