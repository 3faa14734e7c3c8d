#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/owned_handle.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "common/user_path.h"

namespace common {
namespace {

// File names are UTF-16 everywhere in the programs; the file system takes UTF-8.
std::string NativeName(const std::wstring& fileName) { return WideToUtf8(fileName); }

std::wstring SystemReason(int error) { return Utf8ToWide(std::strerror(error)); }

}  // namespace

std::wstring FullFileName(const std::wstring& fileName) {
  if (!fileName.empty() && fileName[0] == L'/') return fileName;
  return detail::FullPathOf(fileName).value_or(fileName);
}

std::vector<std::uint8_t> ReadFileBytes(const std::wstring& fileName) {
  FileDescriptor file(::open(NativeName(fileName).c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) throw FileOpenError(fileName, SystemReason(errno));
  std::vector<std::uint8_t> bytes;
  // Sized once, so that a large file does not pass through ever larger copies.
  struct stat info {};
  if (::fstat(file.Get(), &info) == 0 && info.st_size > 0 &&
      static_cast<std::uint64_t>(info.st_size) < bytes.max_size())
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileOpenError(fileName, SystemReason(errno));
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

}  // namespace common
