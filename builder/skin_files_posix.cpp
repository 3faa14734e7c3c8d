// POSIX backend of the builder's file services: backslashes stand for slashes, and a
// file without any write permission counts as read-only, as the attribute does on
// Windows (also for a user whom the permission bits would not stop).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "builder/skin_files.h"
#include "common/file_system.h"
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

}  // namespace

bool FileExists(const std::wstring& path) {
  struct stat info {};
  return ::stat(NativePath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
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
