// Win32 backend of the builder's file services. Below an opened folder every part is
// opened relative to its folder's handle with FILE_OPEN_REPARSE_POINT, so that no link
// or junction is followed, and then checked through its own handle.
//
// Wine follows a Linux symbolic link whatever the flag says and marks none to a file;
// the final path it gives a handle is worked out from the name right after the open,
// so a name swapped in between gets the path of one file and the handle of another.
// There a part counts only when its folder's change time is the same before the open
// and after the checks (no entry of the folder changed meanwhile, so the path and the
// handle are of one file), its final path lies right in its folder, and the folder
// lists the name asked for under the name the final path ends in.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "builder/skin_files.h"
#include "common/file_system.h"
#include "common/owned_handle.h"
#include "common/text_compare.h"

namespace builder {
namespace {

constexpr LONG kStatusNoSuchFile = static_cast<LONG>(0xC000000F);
constexpr LONG kStatusObjectNameNotFound = static_cast<LONG>(0xC0000034);
constexpr LONG kStatusObjectNameInvalid = static_cast<LONG>(0xC0000033);
constexpr LONG kStatusObjectPathNotFound = static_cast<LONG>(0xC000003A);
constexpr LONG kStatusNameTooLong = static_cast<LONG>(0xC0000106);
constexpr LONG kStatusFileIsADirectory = static_cast<LONG>(0xC00000BA);
constexpr LONG kStatusNotADirectory = static_cast<LONG>(0xC0000103);
constexpr int kFileInternalInformation = 6;
constexpr int kFileRenameInformation = 10;
constexpr int kFileIdBothDirectoryInformation = 37;
constexpr int kObjectNameInformation = 1;

using NtCreateFileFunction = LONG(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, IO_STATUS_BLOCK*,
                                          LARGE_INTEGER*, ULONG, ULONG, ULONG, ULONG, void*, ULONG);
using NtSetInformationFileFunction = LONG(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, int);
using NtQueryInformationFileFunction = LONG(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, int);
using NtQueryDirectoryFileFunction = LONG(NTAPI*)(HANDLE, HANDLE, void*, void*, IO_STATUS_BLOCK*, void*,
                                                  ULONG, int, BOOLEAN, UNICODE_STRING*, BOOLEAN);
using NtQueryObjectFunction = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
using StatusToErrorFunction = ULONG(NTAPI*)(LONG);

template <typename F>
F NtFunction(const char* name) {
  return reinterpret_cast<F>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// The system's own calls that Win32 has no form of: opens and renames relative to a
// folder's handle, and a folder's listing of one name.
struct TNtCalls {
  NtCreateFileFunction CreateFile = NtFunction<NtCreateFileFunction>("NtCreateFile");
  NtSetInformationFileFunction SetInformationFile =
      NtFunction<NtSetInformationFileFunction>("NtSetInformationFile");
  NtQueryInformationFileFunction QueryInformationFile =
      NtFunction<NtQueryInformationFileFunction>("NtQueryInformationFile");
  NtQueryDirectoryFileFunction QueryDirectoryFile =
      NtFunction<NtQueryDirectoryFileFunction>("NtQueryDirectoryFile");
  NtQueryObjectFunction QueryObject = NtFunction<NtQueryObjectFunction>("NtQueryObject");
  StatusToErrorFunction StatusToError = NtFunction<StatusToErrorFunction>("RtlNtStatusToDosError");
  // Wine: links are followed whatever is asked, and do not show.
  bool HidesLinks = NtFunction<void (*)()>("wine_get_version") != nullptr;
};

const TNtCalls& Nt() {
  static const TNtCalls calls;
  if (!calls.CreateFile || !calls.SetInformationFile || !calls.QueryInformationFile ||
      !calls.QueryDirectoryFile || !calls.StatusToError)
    throw std::runtime_error("the system's file calls are missing from ntdll.dll");
  return calls;
}

HANDLE HandleOf(const TCheckedPath& path) { return reinterpret_cast<HANDLE>(path.Node()->Handle); }

// A part's name as a counted string; the view outlives it.
UNICODE_STRING CountedName(std::wstring_view name) {
  UNICODE_STRING counted{};
  counted.Buffer = const_cast<wchar_t*>(name.data());
  counted.Length = counted.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  return counted;
}

struct TOpened {
  LONG Status;
  HANDLE Handle;
};

// NtCreateFile for `name` in the folder `root` (the folder itself for an empty name).
TOpened OpenRelative(HANDLE root, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                     ULONG options) {
  UNICODE_STRING counted = CountedName(name);
  OBJECT_ATTRIBUTES attributes{};
  InitializeObjectAttributes(&attributes, &counted, OBJ_CASE_INSENSITIVE, root, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const LONG status =
      Nt().CreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                      disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  return {status, status == 0 ? handle : INVALID_HANDLE_VALUE};
}

bool FailWithStatus(LONG status) {
  SetLastError(Nt().StatusToError(status));
  return false;
}

// A file's index on its volume, its attributes and its reparse tag. The volume's serial
// number is left out: Wine asks another process for it, at about 2 ms a file. A part
// lies on its folder's volume (a volume mounted in a folder is a junction, which is
// refused), so only the first folder needs a volume, and its final path tells it.
struct TFileFacts {
  std::uint64_t Index = 0;
  DWORD Attributes = 0;
  DWORD ReparseTag = 0;
};

bool FactsOf(HANDLE handle, TFileFacts& facts) {
  LARGE_INTEGER index{};
  IO_STATUS_BLOCK io{};
  const LONG status = Nt().QueryInformationFile(handle, &io, &index, sizeof index, kFileInternalInformation);
  if (status != 0) return FailWithStatus(status);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
  facts = {static_cast<std::uint64_t>(index.QuadPart), tag.FileAttributes, tag.ReparseTag};
  return true;
}

// A number for the volume a final path lies on: its drive, share or device part.
std::uint64_t VolumeOf(std::wstring_view finalPath) {
  std::size_t parts = finalPath.rfind(L"\\\\?\\UNC\\", 0) == 0 ? 5
                      : finalPath.rfind(L"\\\\?\\", 0) == 0    ? 3
                                                               : 2;
  std::size_t end = 0;
  while (end != std::wstring_view::npos && parts-- > 0) end = finalPath.find(L'\\', end + 1);
  return std::hash<std::wstring_view>()(finalPath.substr(0, end));
}

// The object manager's name of an open file, every link resolved: \??\C:\dir\name under
// Wine, \Device\HarddiskVolume1\dir\name on Windows. Empty when there is none.
std::wstring ObjectNameOf(HANDLE handle) {
  const NtQueryObjectFunction query = Nt().QueryObject;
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
  if (path.empty()) {
    path = ObjectNameOf(handle);
    if (path.rfind(L"\\??\\", 0) == 0) path[1] = L'\\';
  }
  // Only a volume's root ends with a separator.
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// What a folder's listing says of one name.
struct TListed {
  std::wstring Name;
  DWORD Attributes = 0;
  std::uint64_t Id = 0;
};

// The folder's listing of `mask` (a name, no wildcards), through a handle of its own:
// Wine keeps the first name a handle was listed with for every later listing of it.
bool ListedEntry(HANDLE folder, std::wstring_view mask, TListed& listed) {
  const TOpened opened =
      OpenRelative(folder, {}, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                   FILE_OPEN, FILE_DIRECTORY_FILE);
  if (opened.Status != 0) return false;
  const common::FileHandle listing(opened.Handle);
  std::vector<std::uint64_t> buffer((sizeof(FILE_ID_BOTH_DIR_INFO) + 2 * 1024 * sizeof(wchar_t)) / 8 + 1);
  UNICODE_STRING counted = CountedName(mask);
  IO_STATUS_BLOCK io{};
  if (Nt().QueryDirectoryFile(listing.Get(), nullptr, nullptr, nullptr, &io, buffer.data(),
                              static_cast<ULONG>(buffer.size() * 8), kFileIdBothDirectoryInformation, TRUE,
                              &counted, TRUE) != 0)
    return false;
  const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data());
  listed.Name.assign(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
  listed.Attributes = entry->FileAttributes;
  listed.Id = static_cast<std::uint64_t>(entry->FileId.QuadPart);
  return true;
}

// The folder's change and last-write times: every entry made, renamed or removed in it
// changes them.
struct TStamp {
  std::int64_t Change = -1, Written = -1;
  bool operator==(const TStamp&) const = default;
};

TStamp StampOf(HANDLE folder) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(folder, FileBasicInfo, &info, sizeof info)) return {};
  return {info.ChangeTime.QuadPart, info.LastWriteTime.QuadPart};
}

bool IsFolderKind(TOpenAs as) {
  return as == TOpenAs::Folder || as == TOpenAs::MadeFolder || as == TOpenAs::RemovedFolder;
}

// Where the system follows links without showing them: whether the opened part is what
// its folder lists under the name asked for. A link shows as a final path that ends in
// another name than the folder lists (a name that differs only in case, or a short 8.3
// name, lists as the name the path ends in); a link to a folder is marked in the listing.
bool ListedAsOpened(HANDLE folder, std::wstring_view asked, const std::wstring& own, bool isFolder,
                    std::uint64_t id) {
  if (own != asked && !common::EqualUpperCased(own, asked)) {
    TListed listed;
    if (!ListedEntry(folder, asked, listed) || listed.Name != own) return false;
  }
  if (!isFolder) return true;
  TListed listed;
  return ListedEntry(folder, own, listed) && !(listed.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         listed.Id == id;
}

// One open and the checks of its handle.
TCheckedPath OpenOnce(const TCheckedPath& folder, std::wstring_view part, TOpenAs as,
                      bool reparsePointItself) {
  const bool isFolder = IsFolderKind(as);
  constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  ACCESS_MASK access = FILE_READ_ATTRIBUTES;
  ULONG share = kShareAll;
  if (isFolder) access |= FILE_LIST_DIRECTORY | FILE_TRAVERSE;
  if (as == TOpenAs::ReadFile || as == TOpenAs::MovedFile) {
    access |= FILE_READ_DATA;
    share = FILE_SHARE_READ;
  }
  if (as == TOpenAs::RemovedFolder || as == TOpenAs::MovedFile) access |= DELETE;
  const ULONG options = (isFolder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE) |
                        (reparsePointItself ? FILE_OPEN_REPARSE_POINT : 0);
  const TOpened opened = OpenRelative(HandleOf(folder), part, access, share,
                                      as == TOpenAs::MadeFolder ? FILE_OPEN_IF : FILE_OPEN, options);
  switch (opened.Status) {
    case 0:
      break;
    case kStatusNoSuchFile:
    case kStatusObjectNameNotFound:
    case kStatusObjectPathNotFound:
    case kStatusObjectNameInvalid:  // no file can have such a name
    case kStatusNameTooLong:
    case kStatusFileIsADirectory:
    case kStatusNotADirectory:
      return TPathKind::Missing;
    default:
      return TCheckedPath(TPathKind::Failed, Nt().StatusToError(opened.Status));
  }
  auto node = std::make_shared<TOpenNode>(reinterpret_cast<std::intptr_t>(opened.Handle), folder.Node(),
                                          std::wstring());
  if (GetFileType(opened.Handle) != FILE_TYPE_DISK) return TPathKind::NotDiskFile;
  TFileFacts facts;
  if (!FactsOf(opened.Handle, facts)) return TCheckedPath(TPathKind::Failed, GetLastError());
  if (facts.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (IsReparseTagNameSurrogate(facts.ReparseTag)) return TPathKind::Linked;
    // Any other reparse point (a file kept in the cloud, a deduplicated one) is the file
    // itself, whose content its driver gives only when it is opened as a plain file.
    if (reparsePointItself) {
      node.reset();
      return OpenOnce(folder, part, as, false);
    }
  }
  std::wstring finalPath = FinalPathOf(opened.Handle);
  const std::wstring& inFolder = folder.FinalPath();
  if (finalPath.size() <= inFolder.size() + 1 || finalPath.compare(0, inFolder.size(), inFolder) != 0 ||
      finalPath[inFolder.size()] != L'\\' || finalPath.find(L'\\', inFolder.size() + 1) != std::wstring::npos)
    return TPathKind::Linked;
  node->Name = finalPath.substr(inFolder.size() + 1);
  if (Nt().HidesLinks && !ListedAsOpened(HandleOf(folder), part, node->Name, isFolder, facts.Index))
    return TPathKind::Linked;
  std::wstring relative = ChildName(folder.RelativeName(), node->Name);
  return TCheckedPath::Opened(node, std::move(finalPath), std::move(relative),
                              {folder.Id().Volume, facts.Index},
                              (facts.Attributes & FILE_ATTRIBUTE_READONLY) != 0);
}

// The name the system opens for a file's name: Win32 paths drop a file name's closing
// dots and blanks.
std::wstring_view SystemFileName(std::wstring_view part) {
  while (!part.empty() && (part.back() == L'.' || part.back() == L' ')) part.remove_suffix(1);
  return part;
}

std::atomic<unsigned> g_copies{0};

}  // namespace

TOpenNode::~TOpenNode() {
  if (Handle != -1 && Handle != 0) CloseHandle(reinterpret_cast<HANDLE>(Handle));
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

TCheckedPath OpenFolderAt(const std::wstring& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return TCheckedPath(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TPathKind::Missing
                                                                                       : TPathKind::Failed,
                        error);
  }
  const auto node =
      std::make_shared<const TOpenNode>(reinterpret_cast<std::intptr_t>(handle), nullptr, std::wstring());
  TFileFacts facts;
  if (!FactsOf(handle, facts)) return TCheckedPath(TPathKind::Failed, GetLastError());
  if (!(facts.Attributes & FILE_ATTRIBUTE_DIRECTORY)) return TPathKind::Missing;
  std::wstring finalPath = FinalPathOf(handle);
  if (finalPath.empty()) return TCheckedPath(TPathKind::Failed, ERROR_PATH_NOT_FOUND);
  const std::uint64_t volume = VolumeOf(finalPath);
  return TCheckedPath::Opened(node, std::move(finalPath), {}, {volume, facts.Index},
                              (facts.Attributes & FILE_ATTRIBUTE_READONLY) != 0);
}

std::wstring FinalPathAt(const std::wstring& path) {
  const common::FileHandle opened(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return opened.Valid() ? FinalPathOf(opened.Get()) : std::wstring();
}

TCheckedPath OpenPart(const TCheckedPath& folder, std::wstring_view part, TOpenAs as) {
  if (!folder.Plain())
    return folder.Kind() == TPathKind::Missing ? folder : TCheckedPath(TPathKind::Failed, folder.Error());
  if (!IsFolderKind(as)) part = SystemFileName(part);
  if (part.empty() || part.size() > 32767) return TPathKind::Missing;
  if (!Nt().HidesLinks) return OpenOnce(folder, part, as, true);
  // A folder that changed while a part was checked may have changed the part: its path
  // and its handle may be of two files. Such a part is checked again, a few times.
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const TStamp before = StampOf(HandleOf(folder));
    TCheckedPath opened = OpenOnce(folder, part, as, true);
    if (before != TStamp{} && StampOf(HandleOf(folder)) == before) return opened;
  }
  return TPathKind::Linked;
}

std::uint32_t ReadContent(const TCheckedPath& file, const std::function<std::uint8_t*(std::size_t)>& reserve,
                          std::size_t& size) {
  size = 0;
  const HANDLE handle = HandleOf(file);
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(handle, &length)) return GetLastError();
  // The updater takes 32-bit sizes, and a module holds less than 2 GB.
  if (length.QuadPart > 0x7FFFFFFF) return ERROR_FILE_TOO_LARGE;
  const DWORD total = static_cast<DWORD>(length.QuadPart);
  std::uint8_t* at = reserve(total);
  for (DWORD done = 0; done < total;) {
    OVERLAPPED from{};
    from.Offset = done;
    DWORD got = 0;
    if (!ReadFile(handle, at + done, total - done, &got, &from)) return GetLastError();
    if (got == 0) return ERROR_HANDLE_EOF;
    done += got;
  }
  size = total;
  return 0;
}

bool CopyInto(const TCheckedPath& source, const TCheckedPath& folder, std::wstring_view name, TFileId& copy) {
  const HANDLE from = HandleOf(source);
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(from, &length)) return false;
  const std::size_t room = CopyRoom(static_cast<std::uint64_t>(length.QuadPart));
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(room);
  const std::wstring temporary = L".~used-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(g_copies.fetch_add(1)) + L".tmp";
  const TOpened created =
      OpenRelative(HandleOf(folder), temporary, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, 0, FILE_CREATE,
                   FILE_NON_DIRECTORY_FILE);
  if (created.Status != 0) return FailWithStatus(created.Status);
  const common::FileHandle to(created.Handle);
  const auto fail = [&to] {
    const DWORD error = GetLastError();
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(to.Get(), FileDispositionInfo, &remove, sizeof remove);
    SetLastError(error);
    return false;
  };
  for (std::uint64_t offset = 0;;) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(from, buffer.get(), static_cast<DWORD>(room), &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return fail();
    }
    if (got == 0) break;
    DWORD wrote = 0;
    if (!WriteFile(to.Get(), buffer.get(), got, &wrote, nullptr) || wrote != got) return fail();
    offset += got;
  }
  FILETIME written{};
  TFileFacts facts;
  if (!GetFileTime(from, nullptr, nullptr, &written) || !SetFileTime(to.Get(), nullptr, nullptr, &written) ||
      !FlushFileBuffers(to.Get()) || !FactsOf(to.Get(), facts))
    return fail();
  std::vector<std::uint64_t> rename((sizeof(FILE_RENAME_INFORMATION) + name.size() * sizeof(wchar_t)) / 8 +
                                    1);
  auto* target = reinterpret_cast<FILE_RENAME_INFORMATION*>(rename.data());
  target->ReplaceIfExists = TRUE;
  target->RootDirectory = HandleOf(folder);
  target->FileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), target->FileName);
  IO_STATUS_BLOCK io{};
  const LONG renamed = Nt().SetInformationFile(to.Get(), &io, target, static_cast<ULONG>(rename.size() * 8),
                                               kFileRenameInformation);
  if (renamed != 0) {
    SetLastError(Nt().StatusToError(renamed));
    return fail();
  }
  copy = {folder.Id().Volume, facts.Index};
  return true;
}

bool DeleteChecked(const TCheckedPath& file) {
  FILE_DISPOSITION_INFO remove{TRUE};
  return SetFileInformationByHandle(HandleOf(file), FileDispositionInfo, &remove, sizeof remove) != FALSE;
}

bool RemoveEmptyFolder(const TCheckedPath& folder) { return DeleteChecked(folder); }

}  // namespace builder
