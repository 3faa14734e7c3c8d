#pragma once
// The folder and file services the builder needs beyond common/file_system.h: tests
// for files and folders, folder creation and removal, copying, the system's text for
// an error code and the running program's path, and the guarded reading of the files a
// script names. Paths are UTF-16 with Windows separators; on POSIX every backslash
// stands for a slash, as in common/file_system.h.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace builder {

// Separator the program folder ends with.
#ifdef _WIN32
inline constexpr wchar_t kPathDelim = L'\\';
#else
inline constexpr wchar_t kPathDelim = L'/';
#endif

bool DirectoryExists(const std::wstring& path);
// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::wstring& path);
// Removes an empty folder; a folder with contents stays.
bool RemoveDir(const std::wstring& path);
// Copies `from` over `to`; a read-only `to` is not replaced.
bool CopyFileReplacing(const std::wstring& from, const std::wstring& to);
bool DeleteFileAt(const std::wstring& path);

// The full path of the running program; empty when the system does not give it.
std::wstring GetExeFileName();

// Calls `fill(buffer, capacity)`, which gives the length it wrote, with a buffer that
// grows until the text fits (a result of `capacity` or more means it was cut). Gives the
// text, or nothing when `fill` gives 0.
std::wstring ReadGrowingText(const std::function<std::uint32_t(wchar_t*, std::uint32_t)>& fill,
                             std::uint32_t initialCapacity = 261);

// The folder part of a path, up to and including its last backslash, slash or colon.
std::wstring ExtractFilePath(std::wstring_view path);

// Whether any part of a relative name is one of the system's device names (CON, PRN,
// AUX, NUL, COM0 to COM9, LPT0 to LPT9 and their superscript forms, CONIN$, CONOUT$),
// with or without an extension: the system opens the device whatever folder is named.
bool IsDeviceName(std::wstring_view name);

// A relative name as the system reads it: empty and "." parts dropped, each part of
// only dots and blanks (two or more) taking back the part before it, the rest joined by
// backslashes. Empty when nothing is left or it climbs above its start.
std::wstring NormalizedName(std::wstring_view name);

// A folder and its final path: where it lies on the disk with every link and junction
// on the way followed. Whatever is opened under it is checked against that.
class TResolvedFolder {
 public:
  // `path` ends with a separator. A folder that cannot be opened holds nothing.
  explicit TResolvedFolder(std::wstring path);
  const std::wstring& Path() const { return path_; }
  // Whether the final path of an opened file or folder lies inside this folder.
  bool Holds(std::wstring_view finalPath) const;
  // The final path, without a closing separator; empty when unresolved.
  const std::wstring& FinalPath() const { return final_; }

 private:
  std::wstring path_;
  std::wstring final_;
};

enum class TSourceStatus {
  Read,         // Bytes() holds the whole file
  Missing,      // no file of that name (a folder counts as none)
  Outside,      // the file opened lies outside the folder: a link leads out
  NotDiskFile,  // a device, a pipe or anything else that is no regular disk file
  Failed,       // it exists but cannot be opened or read: Error() tells why
};

// Reads the files a script names, each with one open and one read into a buffer that
// the next read reuses. Only a regular disk file whose opened handle lies inside the
// folder is read; a device name is refused before anything is opened.
class TSourceReader {
 public:
  TSourceStatus Read(const TResolvedFolder& folder, std::wstring_view name);
  std::span<const std::uint8_t> Bytes() const { return {buffer_.get(), size_}; }
  std::uint32_t Error() const { return error_; }

 private:
  // Room for `size` bytes, not cleared.
  std::uint8_t* Reserve(std::size_t size);
  TSourceStatus Fail(std::uint32_t error) {
    error_ = error;
    return TSourceStatus::Failed;
  }

  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::uint32_t error_ = 0;
};

enum class TPathKind {
  Missing,      // it is not there (the folders before it are plain)
  Plain,        // a file or folder reached through no link
  Linked,       // it, or a folder on the way, is a link or junction
  NotDiskFile,  // a device or pipe
};

// How a normalized name under the folder is reached, for the mover, which must never
// copy over or delete through a link. Under Wine a Linux symbolic link to a file looks
// like the file itself; it shows only in the final path of an opened handle.
TPathKind InspectPath(const TResolvedFolder& folder, std::wstring_view name);

}  // namespace builder
