#include <windows.h>

#include <string>

#include "file_system.h"
#include "owned_handle.h"
#include "text_file.h"
#include "upper_case.h"

namespace common {
namespace {

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Win32 calls need a terminated string.
std::wstring Terminated(std::wstring_view path) { return std::wstring(path); }

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kMaxChunk = 1u << 30;

// The system refuses to rename over a file that anyone holds open, even only to read its
// attributes (so Wine does, whatever the share mode). A replacement that merely looks at
// a file, as a Begin that will be refused does, would make another's rename over that
// file fail. So looking and the close-and-rename take turns, through one lock that every
// process shares; each turn lasts a few system calls.
class InspectionTurn {
 public:
  InspectionTurn() {
    static const HANDLE lock = CreateMutexW(nullptr, FALSE, L"Local\\FileReplacementInspections");
    if (lock == nullptr) return;
    // A holder that ended in its turn leaves the lock abandoned, which hands it on.
    const DWORD waited = WaitForSingleObject(lock, kLongestWaitMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) held_ = lock;
    timedOut_ = waited == WAIT_TIMEOUT;
  }
  ~InspectionTurn() {
    if (held_ != nullptr) ReleaseMutex(held_);
  }
  InspectionTurn(const InspectionTurn&) = delete;
  InspectionTurn& operator=(const InspectionTurn&) = delete;

  // False only when another kept the lock for longer than any turn takes.
  bool Taken() const { return !timedOut_; }

 private:
  static constexpr DWORD kLongestWaitMs = 10000;
  HANDLE held_ = nullptr;
  bool timedOut_ = false;
};

}  // namespace

std::uint32_t GetLastError() { return ::GetLastError(); }
void SetLastError(std::uint32_t code) { ::SetLastError(code); }
std::uint32_t CurrentProcessId() { return ::GetCurrentProcessId(); }

File File::Open(std::wstring_view path, FileAccess access, unsigned share, FileCreation creation) {
  if (detail::InjectedFailure()) return File();
  DWORD shareMode = 0;
  if (share & kShareRead) shareMode |= FILE_SHARE_READ;
  if (share & kShareWrite) shareMode |= FILE_SHARE_WRITE;
  if (share & kShareDelete) shareMode |= FILE_SHARE_DELETE;
  const DWORD desired = access == FileAccess::ReadWrite ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ;
  const DWORD disposition = creation == FileCreation::CreateAlways ? CREATE_ALWAYS
                            : creation == FileCreation::CreateNew  ? CREATE_NEW
                                                                   : OPEN_EXISTING;
  HANDLE h = CreateFileW(Terminated(path).c_str(), desired, shareMode, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return File();
  return File(reinterpret_cast<std::intptr_t>(h));
}

bool File::IsOpen() const { return AsHandle(handle_) != INVALID_HANDLE_VALUE; }

bool File::Release() {
  if (!IsOpen()) return true;
  HANDLE h = AsHandle(handle_);
  handle_ = -1;
  return CloseHandle(h) != 0;
}

bool File::Size(std::uint64_t& size) const {
  LARGE_INTEGER li{};
  if (!GetFileSizeEx(AsHandle(handle_), &li)) return false;
  size = static_cast<std::uint64_t>(li.QuadPart);
  return true;
}

bool File::Seek(std::uint64_t position) {
  if (detail::InjectedFailure()) return false;
  LARGE_INTEGER li{};
  li.QuadPart = static_cast<LONGLONG>(position);
  return SetFilePointerEx(AsHandle(handle_), li, nullptr, FILE_BEGIN) != 0;
}

bool File::ReadExact(void* buffer, std::size_t count) {
  if (detail::InjectedFailure()) return false;
  auto* at = static_cast<char*>(buffer);
  while (count > 0) {
    const DWORD chunk = static_cast<DWORD>(count < kMaxChunk ? count : kMaxChunk);
    DWORD done = 0;
    if (!ReadFile(AsHandle(handle_), at, chunk, &done, nullptr)) return false;
    if (done == 0) {
      ::SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    at += done;
    count -= done;
  }
  return true;
}

bool File::Write(const void* buffer, std::size_t count) {
  if (detail::InjectedFailure()) return false;
  const auto* at = static_cast<const char*>(buffer);
  while (count > 0) {
    const DWORD chunk = static_cast<DWORD>(count < kMaxChunk ? count : kMaxChunk);
    DWORD done = 0;
    if (!WriteFile(AsHandle(handle_), at, chunk, &done, nullptr)) return false;
    if (done == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    at += done;
    count -= done;
  }
  return true;
}

bool File::SetSize(std::uint64_t size) {
  if (detail::InjectedFailure()) return false;
  LARGE_INTEGER li{};
  li.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(AsHandle(handle_), li, nullptr, FILE_BEGIN)) return false;
  return SetEndOfFile(AsHandle(handle_)) != 0;
}

bool File::Flush() {
  if (detail::InjectedFailure()) return false;
  return FlushFileBuffers(AsHandle(handle_)) != 0;
}

FileView FileView::Map(const File& file) {
  FileView view;
  std::size_t size = 0;
  if (!detail::MappableSize(file, size)) return view;
  HANDLE mapping = CreateFileMappingW(AsHandle(file.NativeHandle()), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return view;
  void* at = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (at == nullptr) {
    const DWORD error = ::GetLastError();
    CloseHandle(mapping);
    ::SetLastError(error);
    return view;
  }
  view.data_ = static_cast<const std::uint8_t*>(at);
  view.size_ = size;
  view.mapping_ = reinterpret_cast<std::intptr_t>(mapping);
  return view;
}

void FileView::Unmap() {
  if (data_ != nullptr && read_.empty()) UnmapViewOfFile(data_);
  read_ = {};
  if (mapping_ != 0) CloseHandle(AsHandle(mapping_));
  data_ = nullptr;
  size_ = 0;
  mapping_ = 0;
}

std::wstring TempFolder() {
  const DWORD needed = GetTempPathW(0, nullptr);
  if (needed == 0) return {};
  std::wstring folder(needed, L'\0');
  const DWORD written = GetTempPathW(needed, folder.data());
  if (written == 0 || written >= needed) return {};
  folder.resize(written);
  return folder;
}

bool IsExistingFile(std::wstring_view path) {
  const DWORD attributes = GetFileAttributesW(Terminated(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(std::wstring_view path) { return DeleteFileW(Terminated(path).c_str()) != 0; }

std::vector<std::wstring> FolderEntriesStartingWith(std::wstring_view folder, std::wstring_view prefix) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = std::wstring(folder) + std::wstring(prefix) + L"*";
  HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  const int length = static_cast<int>(prefix.size());
  do {
    // The pattern also matches short names; the long one must begin with the prefix.
    const std::wstring_view name(found.cFileName);
    if (name.size() >= prefix.size() &&
        CompareStringOrdinal(name.data(), length, prefix.data(), length, TRUE) == CSTR_EQUAL)
      names.emplace_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool ProcessIsRunning(std::uint32_t processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  // A process this one may not look at runs all the same.
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

bool FileIdentity(const File& file, std::uint64_t& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(AsHandle(file.NativeHandle()), &info)) return false;
  const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  identity = std::uint64_t{info.dwVolumeSerialNumber} * 1099511628211ull ^ index;
  return true;
}

bool MoveFileReplacing(std::wstring_view from, std::wstring_view to) {
  if (detail::InjectedFailure()) return false;
  return MoveFileExW(Terminated(from).c_str(), Terminated(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

namespace detail {

// The attributes a replaced file keeps; the others belong to how the file is stored.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool InspectReplacedFile(std::wstring_view path, FileReplacement::Mode mode,
                         FileReplacement::Target& target) {
  target = {};
  target.path = FullFileName(Terminated(path));
  InspectionTurn turn;
  if (!turn.Taken()) {
    ::SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  // Reading attributes needs no share with whoever holds the file open.
  FileHandle file(CreateFileW(target.path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // A file yet to be made; creating it will tell whether that is possible.
  if (!file.Valid()) return true;
  // The two queries that tell only these (the one that tells all asks for the volume too,
  // which under Wine costs more than everything else here).
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(file.Get(), FileStandardInfo, &standard, sizeof standard))
    return false;
  // Refused whoever runs this: Wine run as root writes read-only files.
  if (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  target.exists = true;
  target.links = standard.NumberOfLinks;
  target.attributes = basic.FileAttributes;
  if (mode == FileReplacement::Mode::Name) return true;
  // Where the content lives, links followed; most names fit the first try.
  std::wstring resolved(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        GetFinalPathNameByHandleW(file.Get(), resolved.data(), static_cast<DWORD>(resolved.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) break;
    if (length < resolved.size()) {
      resolved.resize(length);
      target.path = resolved;
      break;
    }
    resolved.resize(length);  // the size needed, terminator included
  }
  return true;
}

bool ApplyAttributes(const std::wstring& path, const FileReplacement::Target& target) {
  const DWORD attributes = target.attributes & kKeptAttributes;
  if (attributes == FILE_ATTRIBUTE_ARCHIVE) return true;  // what a new file has already
  return SetFileAttributesW(path.c_str(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) != 0;
}

bool RemoveTemporary(const std::wstring& path) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path.c_str()) != 0;
}

bool MoveIntoPlace(File* held, const std::wstring& from, const std::wstring& to) {
  InspectionTurn turn;
  if (held) held->Drop();
  return MoveFileReplacing(from, to);
}

// One count to take, in a semaphore named after the file: unlike a mutex it belongs to no
// thread, so an update may end on another thread than it began. The name is the full path
// in the system's own capitals (the file system ignores case as they do), hashed to fit
// the system's limit on names.
bool ClaimFile(const std::wstring& path, std::intptr_t& claim) {
  claim = 0;
  const std::wstring upper = UpperCased(path);
  std::uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a over the code units
  for (const wchar_t unit : upper) {
    hash ^= static_cast<std::uint16_t>(unit);
    hash *= 1099511628211ull;
  }
  std::wstring name = L"Local\\FileReplacementClaim-";
  for (int shift = 60; shift >= 0; shift -= 4) name.push_back(L"0123456789abcdef"[(hash >> shift) & 0xF]);
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, name.c_str());
  if (semaphore == nullptr) return false;
  if (WaitForSingleObject(semaphore, 0) != WAIT_OBJECT_0) {
    CloseHandle(semaphore);
    ::SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  claim = reinterpret_cast<std::intptr_t>(semaphore);
  return true;
}

void ReleaseClaim(std::intptr_t claim) {
  HANDLE semaphore = AsHandle(claim);
  ReleaseSemaphore(semaphore, 1, nullptr);
  CloseHandle(semaphore);
}

}  // namespace detail

std::wstring SystemErrorText(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::wstring text = length ? std::wstring(buffer, length) : L"System error " + std::to_wstring(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return text;
}

std::optional<std::wstring> PathWithinMaxPath(const std::wstring& path) {
  if (path.size() < MAX_PATH) return path;
  const DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (needed == 0 || needed > MAX_PATH) return std::nullopt;
  std::wstring shortPath(needed, L'\0');
  const DWORD n = GetShortPathNameW(path.c_str(), shortPath.data(), needed);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  shortPath.resize(n);
  return shortPath;
}

}  // namespace common
