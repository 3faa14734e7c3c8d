#pragma once
// The folder and file services the builder needs beyond common/file_system.h: tests
// for files and folders, folder creation, the running program's path, and the files and
// folders of a skin opened through checked handles: read, copied and deleted through
// the handle that was checked, never through a link. Paths are UTF-16 with Windows separators; on POSIX every
// backslash stands for a slash, as in common/file_system.h.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/user_path.h"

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

// The full path of the running program; empty when the system does not give it.
inline std::wstring GetExeFileName() { return common::ProgramPath(); }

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

// A file's identity on its volume: one file under each of its names.
struct TFileId {
  std::uint64_t Volume = 0;
  std::uint64_t Index = 0;
  auto operator<=>(const TFileId&) const = default;
};

enum class TPathKind {
  Missing,      // it is not there, or is a folder where a file is wanted (or the reverse)
  Plain,        // reached through no link, and of the kind wanted
  Linked,       // it, or a folder on the way, is a link or junction, or it kept changing
  NotDiskFile,  // a device, a pipe or anything else that is no regular disk file or folder
  Failed,       // it cannot be opened: Error() tells why
};

// What a part of a name is opened as.
enum class TOpenAs {
  Folder,         // a folder to open things in
  MadeFolder,     // the same, made first when it is missing
  RemovedFolder,  // a folder that RemoveEmptyFolder may remove
  ReadFile,       // a file to read; others may read it meanwhile, not write it
  MovedFile,      // a file to copy and then delete through DeleteChecked
  LookedAtFile,   // a file only looked at
};

// The system's handle (descriptor on POSIX) of an opened part, closed with the last
// TCheckedPath that holds it.
struct TOpenNode {
  TOpenNode(std::intptr_t handle, std::shared_ptr<const TOpenNode> parent, std::wstring name)
      : Handle(handle), Parent(std::move(parent)), Name(std::move(name)) {}
  TOpenNode(const TOpenNode&) = delete;
  TOpenNode& operator=(const TOpenNode&) = delete;
  ~TOpenNode();

  std::intptr_t Handle;
  std::shared_ptr<const TOpenNode> Parent;  // the folder it was opened in, held open
  std::wstring Name;                        // its own name there
};

// A file or folder opened from a checked folder with no link followed on the way, and
// checked itself through its handle: what is read, copied or deleted through it is the
// file that the checks saw, whatever its name leads to a moment later.
class TCheckedPath {
 public:
  TCheckedPath() = default;
  TCheckedPath(TPathKind kind, std::uint32_t error = 0) : kind_(kind), error_(error) {}

  TPathKind Kind() const { return kind_; }
  bool Plain() const { return kind_ == TPathKind::Plain; }
  std::uint32_t Error() const { return error_; }
  // Where it lies on the disk, without a closing separator; empty unless Plain.
  const std::wstring& FinalPath() const { return final_; }
  // The name below the folder the walk began in, each part as its folder lists it: the
  // long name in its own case where a short 8.3 name or another case was asked for.
  const std::wstring& RelativeName() const { return relative_; }
  TFileId Id() const { return id_; }
  bool ReadOnly() const { return readOnly_; }
  const std::shared_ptr<const TOpenNode>& Node() const { return node_; }

  // For the system backends: a part that passed every check.
  static TCheckedPath Opened(std::shared_ptr<const TOpenNode> node, std::wstring finalPath,
                             std::wstring relative, TFileId id, bool readOnly);

 private:
  TPathKind kind_ = TPathKind::Missing;
  std::uint32_t error_ = 0;
  std::shared_ptr<const TOpenNode> node_;
  std::wstring final_, relative_;
  TFileId id_;
  bool readOnly_ = false;
};

// `name` in the folder whose final path is `folder`.
std::wstring ChildPath(std::wstring_view folder, std::wstring_view name);
// `name` below the relative name `folder` (empty for the folder a walk begins in).
std::wstring ChildName(std::wstring_view folder, std::wstring_view name);

// Opens a folder by its path, every link and junction on the way followed: the folder a
// user points at (the program folder, Files\) may itself be one.
TCheckedPath OpenFolderAt(const std::wstring& path);
// Where the file or folder a path names lies, every link and junction on the way
// followed, without a closing separator; empty when it cannot be opened.
std::wstring FinalPathAt(const std::wstring& path);
// Opens one part of a name (no separator in it) in a checked folder, following no link:
// a link there is Linked, also where the system follows links without showing them
// (Wine and Linux links), and on such a system a part whose folder changed while it was
// checked is checked again.
TCheckedPath OpenPart(const TCheckedPath& folder, std::wstring_view part, TOpenAs as);

// Reads the whole file opened as ReadFile or MovedFile into the room `reserve(size)`
// gives; 0, or the system's error code.
std::uint32_t ReadContent(const TCheckedPath& file, const std::function<std::uint8_t*(std::size_t)>& reserve,
                          std::size_t& size);
// Copies a file opened as ReadFile or MovedFile into a checked folder under `name`,
// with its last-write time, as a new file that takes the name only once it is complete
// and on the disk: a file of that name is replaced, never written through. False (last
// error set) leaves the folder as it was; `copy` is the new file's id.
bool CopyInto(const TCheckedPath& source, const TCheckedPath& folder, std::wstring_view name, TFileId& copy);
// The buffer CopyInto copies a file of `size` bytes through: the file's size, up to 1 MB.
// A fresh megabyte a file costs a skin's small pictures far more than their copying.
inline std::size_t CopyRoom(std::uint64_t size) {
  return static_cast<std::size_t>(size < 1 ? 1 : size > (1u << 20) ? (1u << 20) : size);
}
// Deletes the file opened as MovedFile: the one that was checked.
bool DeleteChecked(const TCheckedPath& file);
// Removes a folder opened as RemovedFolder when it is empty; one with contents stays.
bool RemoveEmptyFolder(const TCheckedPath& folder);

// The folders below a checked folder that a walk has opened, kept open, so that files
// side by side open their folders once.
class TFolderCache {
 public:
  // Every part of a normalized name below `root`: the folders as `folders`, the last part
  // as `last`; the first part that is not Plain tells what the whole is.
  TCheckedPath Open(const TCheckedPath& root, std::wstring_view name, TOpenAs last,
                    TOpenAs folders = TOpenAs::Folder);
  // The folder `name` (a normalized name) itself.
  TCheckedPath OpenFolder(const TCheckedPath& root, std::wstring_view name, TOpenAs as = TOpenAs::Folder);

 private:
  static constexpr std::size_t kKept = 256;
  std::map<std::wstring, TCheckedPath, std::less<>> folders_;
};

// A folder and its final path: where it lies on the disk with every link and junction
// on the way followed. Whatever is opened under it is opened from its handle.
class TResolvedFolder {
 public:
  // `path` ends with a separator. A folder that cannot be opened holds nothing; a path
  // that names a file still tells where that file lies.
  explicit TResolvedFolder(std::wstring path);
  const std::wstring& Path() const { return path_; }
  // Whether a final path lies inside this folder.
  bool Holds(std::wstring_view finalPath) const;
  // The final path, without a closing separator; empty when unresolved.
  const std::wstring& FinalPath() const { return final_; }
  // The folder itself, held open.
  const TCheckedPath& Opened() const { return opened_; }

 private:
  std::wstring path_;
  TCheckedPath opened_;
  std::wstring final_;
};

enum class TSourceStatus {
  Read,         // Bytes() holds the whole file
  Missing,      // no file of that name (a folder counts as none)
  Outside,      // it leaves the folder: a link or junction leads to it, or on the way
  NotDiskFile,  // a device, a pipe or anything else that is no regular disk file
  Failed,       // it exists but cannot be opened or read: Error() tells why
};

// Reads the files a script names, each with one open and one read into a buffer that
// the next read reuses. Only a regular disk file reached from the folder through no
// link is read; a device name is refused before anything is opened.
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
  TFolderCache folders_;
};

}  // namespace builder
