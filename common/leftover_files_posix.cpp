// POSIX side of the leftover sweep: entries opened relative to the folder's descriptor
// with O_NOFOLLOW, and unlinked only while their name still names the checked file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/leftover_files.h"
#include "common/text_codec.h"

namespace common {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

CheckedFolder::CheckedFolder(std::wstring_view path) {
  const std::string native = path.empty() ? std::string(".") : detail::NativePathOf(path);
  handle_ = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

CheckedFolder::~CheckedFolder() {
  if (IsOpen()) ::close(static_cast<int>(handle_));
}

bool CheckedFolder::IsOpen() const { return handle_ >= 0; }

File CheckedFolder::OpenPlainFile(std::wstring_view name, FileAccess access) const {
  const std::string native = WideToUtf8(name);
  SetLastError(kErrorFileNotFound);
  if (!IsOpen() || native.empty() || native.find('/') != std::string::npos) return File();
  const int dir = static_cast<int>(handle_);
  // No blocking on a fifo or a device that took the name.
  const int flags =
      (access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  File file = File::FromNative(::openat(dir, native.c_str(), flags));
  struct stat opened {
  }, named{};
  if (!file || ::fstat(static_cast<int>(file.NativeHandle()), &opened) != 0 || !S_ISREG(opened.st_mode)) {
    SetLastError(kErrorFileNotFound);
    return File();
  }
  // Every user of these files holds a lock on it (see File::Open).
  if (::flock(static_cast<int>(file.NativeHandle()), LOCK_EX | LOCK_NB) != 0) {
    SetLastError(errno == EWOULDBLOCK ? kErrorSharingViolation : kErrorAccessDenied);
    return File();
  }
  if (::fstatat(dir, native.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named)) {
    SetLastError(kErrorFileNotFound);
    return File();
  }
  return file;
}

bool CheckedFolder::Remove(std::wstring_view name, File& file) const {
  const std::string native = WideToUtf8(name);
  struct stat opened {
  }, named{};
  const bool same = file && ::fstat(static_cast<int>(file.NativeHandle()), &opened) == 0 &&
                    ::fstatat(static_cast<int>(handle_), native.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                    SameFile(opened, named);
  const bool removed = same && ::unlinkat(static_cast<int>(handle_), native.c_str(), 0) == 0;
  file.Drop();
  if (!removed) SetLastError(kErrorFileNotFound);
  return removed;
}

}  // namespace common
