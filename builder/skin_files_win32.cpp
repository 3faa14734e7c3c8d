// Win32 backend of the builder's file services.
#include <windows.h>

#include "builder/skin_files.h"

namespace builder {

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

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

std::wstring GetExeFileName() {
  return ReadGrowingText([](wchar_t* buffer, std::uint32_t capacity) -> std::uint32_t {
    return GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, capacity);
  });
}

}  // namespace builder
