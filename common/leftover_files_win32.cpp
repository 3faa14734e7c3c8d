// Win32 side of the leftover sweep: entries opened relative to the folder's handle with
// FILE_OPEN_REPARSE_POINT and removed by a disposition on that handle.
//
// Wine follows a Linux symbolic link whatever the flag says and shows none: there an
// entry counts only when the final path of its handle lies right in the folder under
// the name that was opened.
#include <windows.h>
#include <winternl.h>

#include <string>

#include "common/leftover_files.h"

namespace common {
namespace {

constexpr LONG kStatusSharingViolation = static_cast<LONG>(0xC0000043);

using NtCreateFileFunction = LONG(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*,
                                          LARGE_INTEGER*, ULONG, ULONG, ULONG, ULONG, void*, ULONG);

HMODULE Ntdll() { return GetModuleHandleW(L"ntdll.dll"); }

NtCreateFileFunction NtCreate() {
  static const auto create = reinterpret_cast<NtCreateFileFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(Ntdll(), "NtCreateFile")));
  return create;
}

bool HidesLinks() {
  static const bool wine = GetProcAddress(Ntdll(), "wine_get_version") != nullptr;
  return wine;
}

// Where an open file lies, every link resolved; empty when the system does not say.
std::wstring FinalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
  return {};
}

}  // namespace

CheckedFolder::CheckedFolder(std::wstring_view path) {
  const std::wstring folder = path.empty() ? std::wstring(L".") : std::wstring(path);
  const HANDLE handle = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE || NtCreate() == nullptr) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  if (HidesLinks()) {
    finalPath_ = FinalPathOf(handle);
    while (!finalPath_.empty() && finalPath_.back() == L'\\') finalPath_.pop_back();
  }
}

CheckedFolder::~CheckedFolder() {
  if (IsOpen()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool CheckedFolder::IsOpen() const { return handle_ != -1 && (!HidesLinks() || !finalPath_.empty()); }

File CheckedFolder::OpenPlainFile(std::wstring_view name, FileAccess access) const {
  SetLastError(kErrorFileNotFound);
  if (!IsOpen() || name.empty() || name.size() > 32767 || name.find_first_of(L"\\/:") != name.npos)
    return File();
  UNICODE_STRING counted{};
  counted.Buffer = const_cast<wchar_t*>(name.data());
  counted.Length = counted.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes{};
  InitializeObjectAttributes(&attributes, &counted, OBJ_CASE_INSENSITIVE, reinterpret_cast<HANDLE>(handle_),
                             nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const ACCESS_MASK wanted =
      GENERIC_READ | DELETE | SYNCHRONIZE | (access == FileAccess::ReadWrite ? GENERIC_WRITE : 0);
  // No sharing: the open fails while anyone else holds the file.
  const LONG status = NtCreate()(
      &handle, wanted, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, 0, FILE_OPEN,
      FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status != 0) {
    SetLastError(status == kStatusSharingViolation ? kErrorSharingViolation : kErrorFileNotFound);
    return File();
  }
  File file = File::FromNative(reinterpret_cast<std::intptr_t>(handle));
  FILE_ATTRIBUTE_TAG_INFO tag{};
  const bool plain = GetFileType(handle) == FILE_TYPE_DISK &&
                     GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
                     !(tag.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                     (!HidesLinks() || FinalPathOf(handle) == finalPath_ + L"\\" + std::wstring(name));
  SetLastError(kErrorFileNotFound);
  return plain ? std::move(file) : File();
}

bool CheckedFolder::Remove(std::wstring_view, File& file) const {
  FILE_DISPOSITION_INFO remove{TRUE};
  const bool removed =
      file && SetFileInformationByHandle(reinterpret_cast<HANDLE>(file.NativeHandle()), FileDispositionInfo,
                                         &remove, sizeof remove) != FALSE;
  const std::uint32_t error = GetLastError();
  file.Drop();
  SetLastError(error);
  return removed;
}

}  // namespace common
