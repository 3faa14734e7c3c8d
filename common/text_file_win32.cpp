#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/file_system.h"
#include "common/owned_handle.h"
#include "common/text_file.h"
#include "common/user_path.h"

namespace common {
namespace {}  // namespace

// The system's own form also of a full name ("." and ".." parts taken away).
std::wstring FullFileName(const std::wstring& fileName) {
  return detail::FullPathOf(fileName).value_or(fileName);
}

std::vector<std::uint8_t> ReadFileBytes(const std::wstring& fileName) {
  FileHandle file(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) throw FileOpenError(fileName, SystemErrorText(GetLastError()));
  const auto read = [&](std::uint8_t* into, std::size_t room) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), into, static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30)), &got, nullptr))
      throw FileOpenError(fileName, SystemErrorText(GetLastError()));
    return static_cast<std::size_t>(got);
  };
  // Read straight into bytes of the file's size, each call taking all the room left:
  // one call for the whole file, where pieces through a buffer cost a call and a copy
  // each. A file that grows meanwhile is read on to its end.
  LARGE_INTEGER size{};
  std::vector<std::uint8_t> bytes;
  if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 &&
      static_cast<std::uint64_t>(size.QuadPart) < bytes.max_size())
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t filled = 0;
  for (;;) {
    if (filled < bytes.size()) {
      const std::size_t got = read(bytes.data() + filled, bytes.size() - filled);
      if (got == 0) break;
      filled += got;
      continue;
    }
    std::uint8_t more[4096];
    const std::size_t got = read(more, sizeof more);
    if (got == 0) break;
    bytes.insert(bytes.end(), more, more + got);
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace common
