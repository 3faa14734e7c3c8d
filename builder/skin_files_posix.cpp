// POSIX backend of the builder's file services: backslashes stand for slashes, and a
// file without any write permission counts as read-only, as the attribute does on
// Windows (also for a user whom the permission bits would not stop). Below an opened
// folder every part is opened relative to its folder's descriptor with O_NOFOLLOW, so
// no link is followed however the names change meanwhile.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "builder/skin_files.h"
#include "common/file_system.h"
#include "common/owned_handle.h"
#include "common/text_codec.h"

namespace builder {
namespace {

std::string NativePath(const std::wstring& path) {
  std::string out = common::WideToUtf8(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool IsReadOnly(const struct stat& info) { return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

std::uint32_t Win32CodeOfErrno(int error) {
  switch (error) {
    case ENOENT:
      return common::kErrorFileNotFound;
    case ENOTDIR:
      return common::kErrorPathNotFound;
    case EACCES:
    case EPERM:
      return common::kErrorAccessDenied;
    case EWOULDBLOCK:
      return common::kErrorSharingViolation;
    case EMFILE:
    case ENFILE:
      return common::kErrorTooManyOpenFiles;
    case EEXIST:
      return common::kErrorFileExists;
    case ENOSPC:
    case EDQUOT:
      return common::kErrorDiskFull;
    case EROFS:
      return common::kErrorWriteProtect;
    default:
      return common::kErrorGenFailure;
  }
}

bool FailWithErrno() {
  common::SetLastError(Win32CodeOfErrno(errno));
  return false;
}

int Descriptor(const TCheckedPath& path) { return static_cast<int>(path.Node()->Handle); }

// Where an open file lies, every link resolved; realpath of its name where /proc is
// missing.
std::wstring FinalPathOf(int fd, const std::string& fallback) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::vector<char> target(PATH_MAX + 1);
  const ssize_t got = ::readlink(link.c_str(), target.data(), target.size());
  if (got > 0 && static_cast<std::size_t>(got) < target.size())
    return common::Utf8ToWide(std::string_view(target.data(), static_cast<std::size_t>(got)));
  char* resolved = ::realpath(fallback.c_str(), nullptr);
  if (resolved == nullptr) return {};
  const std::wstring wide = common::Utf8ToWide(resolved);
  std::free(resolved);
  return wide;
}

bool IsFolderKind(TOpenAs as) {
  return as == TOpenAs::Folder || as == TOpenAs::MadeFolder || as == TOpenAs::RemovedFolder;
}

// Why a part could not be opened without following a link.
TCheckedPath Refusal(int parent, const std::string& part, int error) {
  struct stat info {};
  switch (error) {
    case ENOENT:
    case EISDIR:
    case ENAMETOOLONG:  // no file can have such a name
      return TPathKind::Missing;
    case ELOOP:
    case ENOTDIR:
      if (::fstatat(parent, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode))
        return TPathKind::Missing;
      // A link to a device is as much no disk file as the device is.
      if (::fstatat(parent, part.c_str(), &info, 0) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return TPathKind::NotDiskFile;
      return TPathKind::Linked;
    default:
      return TCheckedPath(TPathKind::Failed, Win32CodeOfErrno(error));
  }
}

TFileId IdOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// An opened part, checked through its descriptor, which `node` owns.
TCheckedPath Checked(const std::shared_ptr<const TOpenNode>& node, const TCheckedPath& folder,
                     const std::string& part, bool wantFolder) {
  const int fd = static_cast<int>(node->Handle);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return TCheckedPath(TPathKind::Failed, Win32CodeOfErrno(errno));
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return TPathKind::NotDiskFile;
  if (S_ISDIR(info.st_mode) != wantFolder) return TPathKind::Missing;
  std::wstring finalPath = FinalPathOf(fd, NativePath(folder.FinalPath()) + "/" + part);
  // A mount or anything else that puts the part elsewhere than in its folder.
  if (finalPath != ChildPath(folder.FinalPath(), node->Name)) return TPathKind::Linked;
  return TCheckedPath::Opened(node, std::move(finalPath), ChildName(folder.RelativeName(), node->Name),
                              IdOf(info), IsReadOnly(info));
}

// Removes a part's name from its folder (unlinkat with `flags`) only while the name
// still names the part that was checked: whatever was put in its place meanwhile stays.
bool RemoveName(const TCheckedPath& path, int flags) {
  const TOpenNode& node = *path.Node();
  if (!node.Parent) throw std::logic_error("only a part opened in a folder is removed through its folder");
  const int folder = static_cast<int>(node.Parent->Handle);
  const std::string name = common::WideToUtf8(node.Name);
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return FailWithErrno();
  if (IdOf(info) != path.Id()) {
    common::SetLastError(common::kErrorFileNotFound);
    return false;
  }
  return ::unlinkat(folder, name.c_str(), flags) == 0 || FailWithErrno();
}

}  // namespace

TOpenNode::~TOpenNode() {
  if (Handle >= 0) ::close(static_cast<int>(Handle));
}

bool DirectoryExists(const std::wstring& path) {
  struct stat info {};
  return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ForceDirectories(const std::wstring& path) {
  std::string native = NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (native.empty()) return false;
  for (std::size_t at = 1; at <= native.size(); ++at) {
    if (at < native.size() && native[at] != '/') continue;
    const std::string part = native.substr(0, at);
    struct stat info {};
    if (::stat(part.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return false;
      continue;
    }
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return DirectoryExists(path);
}

TCheckedPath OpenFolderAt(const std::wstring& path) {
  const std::string native = NativePath(path);
  const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return TCheckedPath(error == ENOENT ? TPathKind::Missing : TPathKind::Failed, Win32CodeOfErrno(error));
  }
  const auto node = std::make_shared<const TOpenNode>(fd, nullptr, std::wstring());
  struct stat info {};
  if (::fstat(fd, &info) != 0) return TCheckedPath(TPathKind::Failed, Win32CodeOfErrno(errno));
  std::wstring finalPath = FinalPathOf(fd, native);
  if (finalPath.empty()) return TCheckedPath(TPathKind::Failed, common::kErrorPathNotFound);
  return TCheckedPath::Opened(node, std::move(finalPath), {}, IdOf(info), IsReadOnly(info));
}

std::wstring FinalPathAt(const std::wstring& path) {
  const std::string native = NativePath(path);
  const common::FileDescriptor opened(::open(native.c_str(), O_PATH | O_CLOEXEC));
  return opened.Valid() ? FinalPathOf(opened.Get(), native) : std::wstring();
}

TCheckedPath OpenPart(const TCheckedPath& folder, std::wstring_view part, TOpenAs as) {
  if (!folder.Plain())
    return folder.Kind() == TPathKind::Missing ? folder : TCheckedPath(TPathKind::Failed, folder.Error());
  const int parent = Descriptor(folder);
  const std::string native = common::WideToUtf8(part);
  const bool wantFolder = IsFolderKind(as);
  if (as == TOpenAs::MadeFolder && ::mkdirat(parent, native.c_str(), 0777) != 0 && errno != EEXIST)
    return TCheckedPath(TPathKind::Failed, Win32CodeOfErrno(errno));
  // Without blocking: a pipe with no writer would hold the open for ever.
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_RDONLY | (wantFolder ? O_DIRECTORY : O_NONBLOCK);
  if (as == TOpenAs::LookedAtFile) flags = O_CLOEXEC | O_NOFOLLOW | O_PATH;
  const int fd = ::openat(parent, native.c_str(), flags);
  if (fd < 0) return Refusal(parent, native, errno);
  const auto node = std::make_shared<const TOpenNode>(fd, folder.Node(), std::wstring(part));
  // O_PATH opens a link itself rather than failing on it.
  struct stat info {};
  if (as == TOpenAs::LookedAtFile && ::fstat(fd, &info) == 0 && S_ISLNK(info.st_mode))
    return Refusal(parent, native, ELOOP);
  return Checked(node, folder, native, wantFolder);
}

std::uint32_t ReadContent(const TCheckedPath& file, const std::function<std::uint8_t*(std::size_t)>& reserve,
                          std::size_t& size) {
  size = 0;
  const int fd = Descriptor(file);
  // Others may read it meanwhile, as the share mode of common::File says, not write it.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) return Win32CodeOfErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Win32CodeOfErrno(errno);
  if (info.st_size > 0x7FFFFFFF) return common::kErrorFileTooLarge;
  const auto total = static_cast<std::size_t>(info.st_size);
  std::uint8_t* at = reserve(total);
  for (std::size_t done = 0; done < total;) {
    const ssize_t got = ::pread(fd, at + done, total - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Win32CodeOfErrno(errno);
    if (got == 0) return common::kErrorHandleEof;
    done += static_cast<std::size_t>(got);
  }
  size = total;
  return 0;
}

bool CopyInto(const TCheckedPath& source, const TCheckedPath& folder, std::wstring_view name, TFileId& copy) {
  static std::atomic<unsigned> counter{0};
  const int from = Descriptor(source), into = Descriptor(folder);
  const std::string temporary =
      ".~used-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
  common::FileDescriptor to(
      ::openat(into, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!to.Valid()) return FailWithErrno();
  const auto fail = [&] {
    const int error = errno;
    ::unlinkat(into, temporary.c_str(), 0);
    errno = error;
    return FailWithErrno();
  };
  struct stat from_info {
  }, to_info{};
  if (::fstat(from, &from_info) != 0) return fail();
  const std::size_t room = CopyRoom(static_cast<std::uint64_t>(from_info.st_size));
  const auto buffer = std::make_unique_for_overwrite<char[]>(room);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(from, buffer.get(), room, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail();
    if (got == 0) break;
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote = ::write(to.Get(), buffer.get() + put, static_cast<std::size_t>(got - put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return fail();
      put += wrote;
    }
    offset += got;
  }
  const struct timespec times[2] = {{0, UTIME_OMIT}, from_info.st_mtim};
  if (::futimens(to.Get(), times) != 0 || ::fsync(to.Get()) != 0 || ::fstat(to.Get(), &to_info) != 0 ||
      !to.Close())
    return fail();
  if (::renameat(into, temporary.c_str(), into, common::WideToUtf8(name).c_str()) != 0) return fail();
  copy = IdOf(to_info);
  return true;
}

bool DeleteChecked(const TCheckedPath& file) { return RemoveName(file, 0); }

bool RemoveEmptyFolder(const TCheckedPath& folder) { return RemoveName(folder, AT_REMOVEDIR); }

}  // namespace builder
