// POSIX files behind the Windows-style seam: UTF-8 paths, errno mapped to Win32 codes,
// share modes as advisory locks.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "file_system.h"
#include "text_codec.h"

namespace common {
namespace {

// The per-thread last-error value behind GetLastError and SetLastError; it starts at success (0),
// and each thread sees only the codes that its own calls set.
thread_local std::uint32_t t_lastError = 0;

// Turns an errno value into the Win32 code that callers test for. Values not listed here become
// kErrorGenFailure; for example, EISDIR reads as access denied.
std::uint32_t Win32CodeOf(int error) {
  switch (error) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kErrorAccessDenied;
    case EBADF:
      return kErrorInvalidHandle;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EROFS:
      return kErrorWriteProtect;
    // A nonblocking flock that meets a conflicting lock fails this way, so Open reports a
    // share-mode clash as kErrorSharingViolation.
    case EWOULDBLOCK:
      return kErrorSharingViolation;
    case EEXIST:
      return kErrorFileExists;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kErrorDiskFull;
    case EIO:
      return kErrorGenFailure;
    default:
      return kErrorGenFailure;
  }
}

// Reads errno at once, before any other call can overwrite it, and always returns false so that
// failing paths can return its result directly.
bool FailWithErrno() {
  SetLastError(Win32CodeOf(errno));
  return false;
}

// Replacing bytes one at a time is sound because every byte of a multibyte UTF-8 sequence is 0x80
// or above and so never equals '\\'; L"Files\\graph.rc" becomes "Files/graph.rc".
std::string NativePath(std::wstring_view path) {
  std::string out = WideToUtf8(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// A relative path gets the current folder in front, so later changes of the current folder do not
// move it. When getcwd fails (a folder longer than 4096 bytes, say), the relative path comes back
// unchanged.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return path;
  // Cuts the buffer back to the terminated string that getcwd wrote.
  cwd.resize(std::strlen(cwd.c_str()));
  return cwd + "/" + path;
}

}  // namespace

std::uint32_t GetLastError() { return t_lastError; }
void SetLastError(std::uint32_t code) { t_lastError = code; }
std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(getpid()); }

File File::Open(std::wstring_view path, FileAccess access, unsigned share, FileCreation creation) {
  if (detail::InjectedFailure()) return File();
  // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs this process starts.
  int flags = O_CLOEXEC | (access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY);
  // CreateAlways gets no O_TRUNC here: emptying the file waits until the lock is held and the name
  // is checked.
  if (creation != FileCreation::OpenExisting) flags |= O_CREAT;
  if (creation == FileCreation::CreateNew) flags |= O_EXCL;
  const std::string native = NativePath(path);
  // Whoever held the lock may have put a new file in this one's place before letting go:
  // then the name leads to that file, and the open starts again there.
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // The 0666 mode of a created file is reduced by the umask.
    const int fd = ::open(native.c_str(), flags, 0666);
    if (fd < 0) {
      FailWithErrno();
      return File();
    }
    // Wrapping the descriptor at once closes it, and releases its lock, on every early return and
    // on each new attempt.
    File file(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
      FailWithErrno();
      return File();
    }
    // A folder can be opened read-only on POSIX; Windows refuses that, so this does too.
    if (S_ISDIR(st.st_mode)) {
      SetLastError(kErrorAccessDenied);
      return File();
    }
    // The lock comes before any truncation, so a file in use elsewhere is left alone.
    if (flock(fd, (share == kShareNone ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      // Because flock locks belong to the open file description, a second open inside this process
      // conflicts just as one from another process does.
      FailWithErrno();
      return File();
    }
    struct stat named {};
    // Compares the name's device and inode with the descriptor's; a name that now leads to another
    // file, or to none, makes the loop open it again.
    if (::stat(native.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino)
      continue;
    // Emptying comes only after the identity check, so a file that was swapped in while this one
    // waited is never truncated by mistake.
    if (creation == FileCreation::CreateAlways && st.st_size != 0 && ftruncate(fd, 0) != 0) {
      FailWithErrno();
      return File();
    }
    return file;
  }
  // Reached only when the name led to a different file after every one of the 100 locks.
  SetLastError(kErrorSharingViolation);
  return File();
}

bool File::IsOpen() const { return handle_ >= 0; }

// The handle is marked closed before close is called, so the object counts as closed whatever
// close returns.
bool File::Release() {
  if (handle_ < 0) return true;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  if (::close(fd) != 0) return FailWithErrno();
  return true;
}

bool File::Size(std::uint64_t& size) const {
  struct stat st {};
  if (fstat(static_cast<int>(handle_), &st) != 0) return FailWithErrno();
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool File::Seek(std::uint64_t position) {
  if (detail::InjectedFailure()) return false;
  if (lseek(static_cast<int>(handle_), static_cast<off_t>(position), SEEK_SET) < 0) return FailWithErrno();
  return true;
}

bool File::ReadExact(void* buffer, std::size_t count) {
  if (detail::InjectedFailure()) return false;
  auto* at = static_cast<char*>(buffer);
  // read may return fewer bytes than asked; the loop carries on from there and retries after
  // EINTR.
  while (count > 0) {
    const ssize_t n = ::read(static_cast<int>(handle_), at, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailWithErrno();
    }
    // Asking for 10 bytes with 4 left reads the 4, then gets 0 and fails with kErrorHandleEof; the
    // buffer is then partly filled and the position has moved.
    if (n == 0) {
      SetLastError(kErrorHandleEof);
      return false;
    }
    at += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool File::Write(const void* buffer, std::size_t count) {
  if (detail::InjectedFailure()) return false;
  const auto* at = static_cast<const char*>(buffer);
  // Short writes are continued and EINTR is retried, so the call returns only after every byte is
  // written or on an error.
  while (count > 0) {
    const ssize_t n = ::write(static_cast<int>(handle_), at, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailWithErrno();
    }
    at += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool File::SetSize(std::uint64_t size) {
  if (detail::InjectedFailure()) return false;
  std::uint64_t current = 0;
  if (!Size(current)) return false;
  const int fd = static_cast<int>(handle_);
  // Growing from 100 to 4096 bytes reserves 3996 bytes at offset 100; the call extends the file
  // itself, so success returns without ftruncate.
  if (size > current) {
    // Reserve the blocks now, so that a full disk shows here and not later.
    const int rc = posix_fallocate(fd, static_cast<off_t>(current), static_cast<off_t>(size - current));
    if (rc == 0) return true;
    // posix_fallocate returns its error instead of setting errno. A file system without support
    // for it falls through to ftruncate, which grows the file without reserving its blocks.
    if (rc != EOPNOTSUPP && rc != EINVAL) {
      SetLastError(Win32CodeOf(rc));
      return false;
    }
  }
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return FailWithErrno();
  return true;
}

bool File::Flush() {
  if (detail::InjectedFailure()) return false;
  if (::fsync(static_cast<int>(handle_)) != 0) return FailWithErrno();
  return true;
}

FileView FileView::Map(const File& file) {
  FileView view;
  std::size_t size = 0;
  // An empty file or one too large to map is refused here, with the last error set.
  if (!detail::MappableSize(file, size)) return view;
  // A read-only shared mapping; under POSIX it stays valid after the descriptor is closed.
  void* at = mmap(nullptr, size, PROT_READ, MAP_SHARED, static_cast<int>(file.NativeHandle()), 0);
  if (at == MAP_FAILED) {
    FailWithErrno();
    return view;
  }
  view.data_ = static_cast<const std::uint8_t*>(at);
  view.size_ = size;
  return view;
}

void FileView::Unmap() {
  // A non-empty read_ means Load copied the file into memory, so only a real mapping is unmapped.
  if (data_ != nullptr && read_.empty()) munmap(const_cast<std::uint8_t*>(data_), size_);
  read_ = {};
  data_ = nullptr;
  size_ = 0;
}

std::wstring TempFolder() {
  const char* env = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp, and a separator is appended when missing.
  std::string folder = (env != nullptr && *env != '\0') ? env : "/tmp";
  if (folder.back() != '/') folder.push_back('/');
  return Utf8ToWide(folder);
}

bool IsExistingFile(std::wstring_view path) {
  struct stat info {};
  // stat follows symbolic links: a link to a file counts as existing, and a dangling link does
  // not.
  return ::stat(NativePath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool RemoveFile(std::wstring_view path) {
  if (::unlink(NativePath(path).c_str()) != 0) return FailWithErrno();
  return true;
}

std::vector<std::wstring> FolderEntriesStartingWith(std::wstring_view folder, std::wstring_view prefix) {
  std::vector<std::wstring> names;
  // An empty folder means the current one. The prefix match is case-sensitive and works on UTF-8
  // bytes, so "." and ".." match a prefix they begin with.
  const std::string native = folder.empty() ? std::string(".") : NativePath(folder);
  const std::string start = WideToUtf8(prefix);
  DIR* dir = ::opendir(native.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.starts_with(start)) names.push_back(Utf8ToWide(name));
  }
  ::closedir(dir);
  return names;
}

bool ProcessIsRunning(std::uint32_t processId) {
  // kill treats 0 and negative ids as process groups, and ids above INT_MAX would turn negative,
  // so both are refused. Signal 0 only checks that the process exists, and EPERM means the process
  // exists but belongs to another user.
  if (processId == 0 || processId > static_cast<std::uint32_t>(INT_MAX)) return false;
  return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

bool FileIdentity(const File& file, std::uint64_t& identity) {
  struct stat st {};
  if (::fstat(static_cast<int>(file.NativeHandle()), &st) != 0) return FailWithErrno();
  // The multiplication happens before the ^, so the device number, times a constant, is XORed with
  // the inode.
  identity = static_cast<std::uint64_t>(st.st_dev) * 1099511628211ull ^ static_cast<std::uint64_t>(st.st_ino);
  return true;
}

bool MoveFileReplacing(std::wstring_view from, std::wstring_view to) {
  if (detail::InjectedFailure()) return false;
  const std::string source = NativePath(from);
  const std::string target = NativePath(to);
  // The replacement keeps the permissions of the file it replaces.
  struct stat st {};
  // Copies the mode of the file being replaced onto the new one before the rename; a missing
  // target or a failed chmod leaves the mode unchanged.
  if (::stat(target.c_str(), &st) == 0) ::chmod(source.c_str(), st.st_mode & 07777);
  if (::rename(source.c_str(), target.c_str()) != 0) return FailWithErrno();
  return true;
}

namespace detail {

bool InspectReplacedFile(std::wstring_view path, FileReplacement::Mode mode,
                         FileReplacement::Target& target) {
  const std::string native = NativePath(path);
  target = {};
  struct stat st {};
  // stat follows links, so a dangling link counts as a file that has yet to be made.
  if (::stat(native.c_str(), &st) != 0) {
    // A file yet to be made; creating it will tell whether that is possible.
    target.path = Utf8ToWide(AbsolutePath(native));
    return true;
  }
  // Refused whoever runs this: a privileged process could write it anyway.
  if ((st.st_mode & S_IWUSR) == 0) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  char resolved[PATH_MAX];
  // Name mode keeps the name itself, made absolute; Content mode follows links through realpath
  // and keeps the name as given when realpath fails.
  if (mode == FileReplacement::Mode::Name)
    target.path = Utf8ToWide(AbsolutePath(native));
  else
    target.path = Utf8ToWide(::realpath(native.c_str(), resolved) ? resolved : native.c_str());
  target.exists = true;
  // A count above 1 means the content has other hard links.
  target.links = static_cast<std::uint32_t>(st.st_nlink);
  target.attributes = st.st_mode & 07777;
  target.owner = st.st_uid;
  target.group = st.st_gid;
  return true;
}

bool ApplyAttributes(const std::wstring& path, const FileReplacement::Target& target) {
  const std::string native = NativePath(path);
  // The owner can be kept only by a privileged process; the others get their own.
  if (::chown(native.c_str(), target.owner, target.group) != 0 && errno != EPERM) return FailWithErrno();
  if (::chmod(native.c_str(), target.attributes) != 0) return FailWithErrno();
  return true;
}

// unlink does not look at the file's own permissions, so unlike Windows there are no attributes to
// clear first.
bool RemoveTemporary(const std::wstring& path) { return RemoveFile(path); }

// A file open elsewhere can be renamed over, and the held lock lasts until the new file
// is in place.
bool MoveIntoPlace(File* held, const std::wstring& from, const std::wstring& to) {
  // Renaming before the drop keeps the held lock until the new file is in place; an Open that was
  // waiting for that lock then finds the new file by name through its identity check.
  if (!MoveFileReplacing(from, to)) return false;
  if (held) held->Drop();
  return true;
}

// The held file's own lock lasts until the rename: there is no moment to cover.
bool ClaimFile(const std::wstring&, std::intptr_t& claim) {
  // 0 stands for a claim that holds, so ReleaseClaim has nothing to undo.
  claim = 0;
  return true;
}

void ReleaseClaim(std::intptr_t) {}

std::string NativePathOf(std::wstring_view path) { return NativePath(path); }

}  // namespace detail

std::wstring SystemErrorText(std::uint32_t code) {
  struct Known {
    std::uint32_t code;
    int error;
  };
  // strerror texts for the errno values that stand for these codes; any other code, such as
  // kErrorHandleEof, falls through.
  static constexpr Known kKnown[] = {
      {kErrorFileNotFound, ENOENT},     {kErrorPathNotFound, ENOTDIR},
      {kErrorTooManyOpenFiles, EMFILE}, {kErrorAccessDenied, EACCES},
      {kErrorInvalidHandle, EBADF},     {kErrorNotEnoughMemory, ENOMEM},
      {kErrorWriteProtect, EROFS},      {kErrorSharingViolation, EWOULDBLOCK},
      {kErrorFileExists, EEXIST},       {kErrorInvalidParameter, EINVAL},
      {kErrorDiskFull, ENOSPC},         {kErrorGenFailure, EIO},
  };
  for (const Known& k : kKnown)
    if (k.code == code) return Utf8ToWide(std::strerror(k.error));
  // Code 38, for example, yields "System error 38".
  return L"System error " + std::to_wstring(code);
}

}  // namespace common
