// Win32 backend of the builder's file services.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

#include "builder/skin_files.h"
#include "common/file_system.h"
#include "common/owned_handle.h"

namespace builder {
namespace {

// Opens a file or folder only to ask what it is; no share mode stands in anyone's way.
common::FileHandle OpenForQuery(const std::wstring& path) {
  return common::FileHandle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

using NtQueryObjectFunction = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);

// The object manager's name of an open file, every link resolved: \??\C:\dir\name under
// Wine, \Device\HarddiskVolume1\dir\name on Windows. Empty when there is none.
std::wstring ObjectNameOf(HANDLE handle) {
  static const auto query = reinterpret_cast<NtQueryObjectFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
  constexpr int kObjectNameInformation = 1;
  if (query == nullptr) return {};
  // UNICODE_STRING's buffer pointer wants the alignment of a pointer.
  std::vector<std::uintptr_t> buffer(512);
  for (int attempt = 0; attempt < 2; ++attempt) {
    ULONG needed = 0;
    const ULONG bytes = static_cast<ULONG>(buffer.size() * sizeof(std::uintptr_t));
    const LONG status = query(handle, kObjectNameInformation, buffer.data(), bytes, &needed);
    if (status == 0) {
      const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
      return std::wstring(name->Buffer, name->Length / sizeof(wchar_t));
    }
    if (needed <= bytes) return {};
    buffer.resize(needed / sizeof(std::uintptr_t) + 1);
  }
  return {};
}

// Where an open file or folder lies, every link and junction resolved, as
// \\?\C:\dir\name. Wine 8's GetFinalPathNameByHandleW fails on paths longer than
// MAX_PATH; the object's own name there is \??\C:\dir\name, the same path in the
// system's own spelling. A volume without a drive letter keeps its device name.
std::wstring FinalPathOf(HANDLE handle) {
  std::wstring path = ReadGrowingText([handle](wchar_t* buffer, std::uint32_t capacity) -> std::uint32_t {
    return GetFinalPathNameByHandleW(handle, buffer, capacity, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
  if (!path.empty()) return path;
  path = ObjectNameOf(handle);
  if (path.rfind(L"\\??\\", 0) == 0) path[1] = L'\\';
  return path;
}

}  // namespace

bool DirectoryExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::wstring& path) {
  std::wstring folder = path;
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  if (folder.empty()) return false;
  if (DirectoryExists(folder)) return true;
  const std::wstring parent = ExtractFilePath(folder);
  if (!parent.empty() && parent.size() < folder.size() && parent.back() != L':' && !ForceDirectories(parent))
    return false;
  return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RemoveDir(const std::wstring& path) { return RemoveDirectoryW(path.c_str()) != FALSE; }

bool CopyFileReplacing(const std::wstring& from, const std::wstring& to) {
  // The system refuses a read-only target itself; Wine run by the superuser does not.
  const DWORD target = GetFileAttributesW(to.c_str());
  if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

bool DeleteFileAt(const std::wstring& path) { return DeleteFileW(path.c_str()) != FALSE; }

TResolvedFolder::TResolvedFolder(std::wstring path) : path_(std::move(path)) {
  const common::FileHandle folder = OpenForQuery(path_);
  if (!folder.Valid()) return;
  final_ = FinalPathOf(folder.Get());
  // Only a volume's root ends with a separator.
  if (!final_.empty() && final_.back() == L'\\') final_.pop_back();
}

TSourceStatus TSourceReader::Read(const TResolvedFolder& folder, std::wstring_view name) {
  size_ = 0;
  error_ = 0;
  if (IsDeviceName(name)) return TSourceStatus::NotDiskFile;
  const std::wstring path = folder.Path() + NormalizedName(name);
  const common::FileHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.Valid()) {
    // The error path alone asks whether the name is there at all.
    const DWORD error = GetLastError();
    return common::IsExistingFile(path) ? Fail(error) : TSourceStatus::Missing;
  }
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return TSourceStatus::NotDiskFile;
  if (!folder.Holds(FinalPathOf(file.Get()))) return TSourceStatus::Outside;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) return Fail(GetLastError());
  // The updater takes 32-bit sizes, and a module holds less than 2 GB.
  if (size.QuadPart > 0x7FFFFFFF) return Fail(ERROR_FILE_TOO_LARGE);
  const DWORD total = static_cast<DWORD>(size.QuadPart);
  std::uint8_t* at = Reserve(total);
  for (DWORD done = 0; done < total;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), at + done, total - done, &got, nullptr)) return Fail(GetLastError());
    if (got == 0) return Fail(ERROR_HANDLE_EOF);
    done += got;
  }
  size_ = total;
  return TSourceStatus::Read;
}

TPathKind InspectPath(const TResolvedFolder& folder, std::wstring_view name) {
  if (IsDeviceName(name)) return TPathKind::NotDiskFile;
  if (folder.FinalPath().empty() || name.empty()) return TPathKind::Missing;
  // A file's own name, as the folder lists it, tells a link from a name that differs
  // only in case; the final path of the deepest part that exists then shows any link
  // on the way that the system does not mark.
  std::wstring path = folder.Path();
  std::wstring deepest, expected = folder.FinalPath();
  bool missing = false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find(L'\\', start), name.size());
    const std::wstring_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.find_first_of(L"*?") != std::wstring_view::npos) return TPathKind::Missing;
    path.append(part);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      missing = true;
      break;
    }
    FindClose(search);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return TPathKind::Linked;
    expected.append(L"\\").append(found.cFileName);
    deepest = path;
    path.push_back(L'\\');
  }
  const common::FileHandle opened = OpenForQuery(deepest.empty() ? folder.Path() : deepest);
  if (!opened.Valid()) return TPathKind::Missing;
  if (!deepest.empty() && GetFileType(opened.Get()) != FILE_TYPE_DISK) return TPathKind::NotDiskFile;
  if (FinalPathOf(opened.Get()) != expected) return TPathKind::Linked;
  return missing ? TPathKind::Missing : TPathKind::Plain;
}

std::wstring GetExeFileName() {
  return ReadGrowingText([](wchar_t* buffer, std::uint32_t capacity) -> std::uint32_t {
    return GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, capacity);
  });
}

}  // namespace builder
