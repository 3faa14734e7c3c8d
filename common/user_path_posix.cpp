#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/text_codec.h"
#include "common/user_path.h"

namespace common {

std::wstring ProgramPath() {
  // The link's target, in a buffer that grows until the whole of it fits.
  std::vector<char> narrow(4096);
  for (;;) {
    const ssize_t got = ::readlink("/proc/self/exe", narrow.data(), narrow.size());
    if (got <= 0) return {};
    if (static_cast<std::size_t>(got) < narrow.size())
      return Utf8ToWide(std::string_view(narrow.data(), static_cast<std::size_t>(got)));
    narrow.resize(narrow.size() * 2);
  }
}

// Backslashes stand for slashes here, as in the file seam.
bool IsFullPath(std::wstring_view name) { return !name.empty() && (name[0] == L'/' || name[0] == L'\\'); }

namespace detail {

std::optional<std::wstring> FullPathOf(std::wstring_view name) {
  std::vector<char> folder(4096);
  while (!::getcwd(folder.data(), folder.size())) {
    if (errno != ERANGE) return std::nullopt;
    folder.resize(folder.size() * 2);
  }
  std::wstring full = Utf8ToWide(folder.data());
  if (full.empty() || full.back() != L'/') full += L'/';
  return full + std::wstring(name);
}

}  // namespace detail
}  // namespace common
