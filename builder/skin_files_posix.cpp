// POSIX backend of the builder's file services: backslashes stand for slashes, and a
// file without any write permission counts as read-only, as the attribute does on
// Windows (also for a user whom the permission bits would not stop).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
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
    case EACCES:
    case EPERM:
      return common::kErrorAccessDenied;
    case EWOULDBLOCK:
      return common::kErrorSharingViolation;
    case EMFILE:
    case ENFILE:
      return common::kErrorTooManyOpenFiles;
    default:
      return common::kErrorGenFailure;
  }
}

std::wstring RealPath(const std::string& native) {
  char* resolved = ::realpath(native.c_str(), nullptr);
  if (resolved == nullptr) return {};
  const std::wstring wide = common::Utf8ToWide(resolved);
  std::free(resolved);
  return wide;
}

// Where an open file lies, every link resolved; realpath of its name where /proc is
// missing.
std::wstring FinalPathOf(int fd, const std::string& native) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::vector<char> target(PATH_MAX + 1);
  const ssize_t got = ::readlink(link.c_str(), target.data(), target.size());
  if (got > 0 && static_cast<std::size_t>(got) < target.size())
    return common::Utf8ToWide(std::string_view(target.data(), static_cast<std::size_t>(got)));
  return RealPath(native);
}

}  // namespace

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

bool RemoveDir(const std::wstring& path) { return ::rmdir(NativePath(path).c_str()) == 0; }

bool CopyFileReplacing(const std::wstring& from, const std::wstring& to) {
  struct stat target {};
  if (::stat(NativePath(to).c_str(), &target) == 0 && (S_ISDIR(target.st_mode) || IsReadOnly(target))) {
    common::SetLastError(common::kErrorAccessDenied);
    return false;
  }
  common::File source = common::File::Open(from, common::FileAccess::Read, common::kShareRead,
                                           common::FileCreation::OpenExisting);
  std::uint64_t size = 0;
  if (!source || !source.Size(size)) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (size && !source.ReadExact(bytes.data(), bytes.size())) return false;
  common::File copy = common::File::Open(to, common::FileAccess::ReadWrite, common::kShareNone,
                                         common::FileCreation::CreateAlways);
  return copy && copy.SetSize(0) && (bytes.empty() || copy.Write(bytes.data(), bytes.size())) && copy.Close();
}

bool DeleteFileAt(const std::wstring& path) { return common::RemoveFile(path); }

TResolvedFolder::TResolvedFolder(std::wstring path) : path_(std::move(path)) {
  final_ = RealPath(NativePath(path_));
}

TSourceStatus TSourceReader::Read(const TResolvedFolder& folder, std::wstring_view name) {
  size_ = 0;
  error_ = 0;
  if (IsDeviceName(name)) return TSourceStatus::NotDiskFile;
  const std::wstring path = folder.Path() + NormalizedName(name);
  const std::string native = NativePath(path);
  // Without blocking: a pipe with no writer would hold the open for ever.
  const common::FileDescriptor file(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.Get() < 0) {
    const int error = errno;
    return common::IsExistingFile(path) ? Fail(Win32CodeOfErrno(error)) : TSourceStatus::Missing;
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return Fail(Win32CodeOfErrno(errno));
  if (S_ISDIR(info.st_mode)) return TSourceStatus::Missing;
  if (!S_ISREG(info.st_mode)) return TSourceStatus::NotDiskFile;
  if (!folder.Holds(FinalPathOf(file.Get(), native))) return TSourceStatus::Outside;
  // Others may read it meanwhile, as the share mode of common::File says, not write it.
  if (::flock(file.Get(), LOCK_SH | LOCK_NB) != 0) return Fail(Win32CodeOfErrno(errno));
  if (info.st_size > 0x7FFFFFFF) return Fail(common::kErrorFileTooLarge);
  const auto total = static_cast<std::size_t>(info.st_size);
  std::uint8_t* at = Reserve(total);
  for (std::size_t done = 0; done < total;) {
    const ssize_t got = ::read(file.Get(), at + done, total - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(Win32CodeOfErrno(errno));
    if (got == 0) return Fail(common::kErrorHandleEof);
    done += static_cast<std::size_t>(got);
  }
  size_ = total;
  return TSourceStatus::Read;
}

TPathKind InspectPath(const TResolvedFolder& folder, std::wstring_view name) {
  if (IsDeviceName(name)) return TPathKind::NotDiskFile;
  if (folder.FinalPath().empty() || name.empty()) return TPathKind::Missing;
  std::string path = NativePath(folder.Path());
  const std::string rest = NativePath(std::wstring(name));
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t end = std::min(rest.find('/', start), rest.size());
    path.append(rest, start, end - start);
    start = end + 1;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return TPathKind::Missing;
    if (S_ISLNK(info.st_mode)) return TPathKind::Linked;
    if (start > rest.size())
      return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ? TPathKind::Plain : TPathKind::NotDiskFile;
    if (!S_ISDIR(info.st_mode)) return TPathKind::Missing;
    path.push_back('/');
  }
  return TPathKind::Missing;
}

std::wstring GetExeFileName() {
  // The link's target, in a buffer that grows as GetModuleFileNameW's would.
  std::vector<char> narrow(4096);
  for (;;) {
    const ssize_t got = ::readlink("/proc/self/exe", narrow.data(), narrow.size());
    if (got <= 0) return {};
    if (static_cast<std::size_t>(got) < narrow.size())
      return common::Utf8ToWide(std::string_view(narrow.data(), static_cast<std::size_t>(got)));
    narrow.resize(narrow.size() * 2);
  }
}

}  // namespace builder
