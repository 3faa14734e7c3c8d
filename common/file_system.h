#pragma once
// Files with Windows semantics for portable code: UTF-16 paths, share modes, whole-file
// mappings and the thread's last-error value with Win32 codes.
//
// On POSIX a path is converted to UTF-8 and every backslash becomes a slash, so the
// Windows-style names the programs build ("Files\graph.rc") work there too. Share modes
// are emulated with advisory locks: a file opened without sharing conflicts with every
// other open of it (also inside one process); files opened with any sharing coexist. An
// open always reaches the file that its name names once the lock is taken, also when
// another process has just replaced that file by renaming.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#ifdef _WIN32
#include <optional>
#endif

namespace common {

// Win32 error codes, with the values the system uses.
inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorInvalidData = 13;
inline constexpr std::uint32_t kErrorWriteProtect = 19;
inline constexpr std::uint32_t kErrorWriteFault = 29;
inline constexpr std::uint32_t kErrorReadFault = 30;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorHandleEof = 38;
inline constexpr std::uint32_t kErrorFileExists = 80;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorDiskFull = 112;
inline constexpr std::uint32_t kErrorAlreadyExists = 183;
inline constexpr std::uint32_t kErrorBadExeFormat = 193;
inline constexpr std::uint32_t kErrorFileTooLarge = 223;
inline constexpr std::uint32_t kErrorNoMoreItems = 259;
inline constexpr std::uint32_t kErrorFileInvalid = 1006;

// The calling thread's last-error value (GetLastError/SetLastError on Windows).
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

std::uint32_t CurrentProcessId();

enum class FileAccess { Read, ReadWrite };
enum FileShare : unsigned { kShareNone = 0, kShareRead = 1, kShareWrite = 2, kShareDelete = 4 };
enum class FileCreation { OpenExisting, CreateAlways, CreateNew };

// An open file; closed when the object goes. Every failing call leaves a Win32 code in
// the last-error value.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static File Open(std::wstring_view path, FileAccess access, unsigned share, FileCreation creation);
  // Takes over a handle (a descriptor on POSIX) that the system opened.
  static File FromNative(std::intptr_t handle) { return File(handle); }

  bool IsOpen() const;
  explicit operator bool() const { return IsOpen(); }
  // Closing can report a late write error; the file is closed either way.
  bool Close();
  // Closes a file whose last writes no longer matter (cleaning up, or already in place).
  void Drop() { Release(); }

  // False on failure; the size otherwise in `size`.
  bool Size(std::uint64_t& size) const;
  bool Seek(std::uint64_t position);
  // Reads exactly `count` bytes; a file that ends first is a failure (kErrorHandleEof).
  bool ReadExact(void* buffer, std::size_t count);
  // Writes all `count` bytes or fails.
  bool Write(const void* buffer, std::size_t count);
  // Grows (the new bytes are zero and take disk space at once) or truncates the file.
  bool SetSize(std::uint64_t size);
  // Waits until what was written is on the disk.
  bool Flush();

  std::intptr_t NativeHandle() const { return handle_; }

 private:
  explicit File(std::intptr_t handle) : handle_(handle) {}
  bool Release();  // closes without asking the failure check
  std::intptr_t handle_ = -1;
};

// A read-only view of a whole file, valid while the object lives: the file mapped, or a
// small one read into memory.
class FileView {
 public:
  FileView() = default;
  ~FileView();
  FileView(FileView&& other) noexcept;
  FileView& operator=(FileView&& other) noexcept;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  // Maps the whole file; an empty file cannot be mapped (kErrorFileInvalid).
  static FileView Map(const File& file);
  // Reads a file of up to `readUpTo` bytes from its start (mapping it costs more system
  // calls than reading it), maps a larger one.
  static FileView Load(File& file, std::size_t readUpTo);

  explicit operator bool() const { return data_ != nullptr; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  void Unmap();

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  [[maybe_unused]] std::intptr_t mapping_ = 0;  // the mapping object where the system has one
  std::vector<std::uint8_t> read_;              // the bytes of a file that was read, not mapped
};

// The folder for temporary files, ending in a separator; empty when the system names none.
std::wstring TempFolder();
// The folder part of a path, up to and including its last separator; empty for a bare name.
std::wstring FolderPart(std::wstring_view path);
// Whether `path` names something that is there and is not a folder.
bool IsExistingFile(std::wstring_view path);
bool RemoveFile(std::wstring_view path);
// The names of the entries of a folder that begin with `prefix` (without case on
// Windows, whose file system ignores it); none when the folder cannot be read.
std::vector<std::wstring> FolderEntriesStartingWith(std::wstring_view folder, std::wstring_view prefix);
// Whether a process of this id runs now (of this system: a Windows process under Wine).
bool ProcessIsRunning(std::uint32_t processId);
// A number that tells the open file from every other file of the system (its volume and
// its index there, hashed); false with the last error when the system does not say.
bool FileIdentity(const File& file, std::uint64_t& identity);
// Renames `from` to `to`, replacing `to` when it exists; `to` keeps no trace of a failure.
bool MoveFileReplacing(std::wstring_view from, std::wstring_view to);

// Replaces a file so that it is never half-written: the new content goes to a new file
// beside it, and only once that is complete does it take the old content's place. The
// file keeps its attributes (permissions, hidden flag). A read-only file is not replaced.
//
// Two modes say what is replaced. Mode::Content (the default) replaces the content of the
// file the name leads to: through a symbolic link, the file the link points to is
// replaced and the link stays; a file with more than one hard link gets the new content
// under all its names (its content is then copied over in place, and the old content put
// back should that fail; killed meanwhile, the old content is saved beside it and put back
// by the next replacement of that name, RemoveLeftoverReplacements). Mode::Name gives the name itself a new
// file: a symbolic link or a hard link found there is never written through, only that directory entry
// changes.
//
//   FileReplacement r;
//   if (r.Begin(path) && Write(r.Output()) && r.Commit(true)) ...   // else `path` is as it was
//
// Another writer may fill the new file instead: close Output(), let it rewrite the file
// at OutputPath() (through a FileReplacement of its own, say), then Commit flushes what is
// there and puts it in place.
class FileReplacement {
 public:
  enum class Mode { Content, Name };

  FileReplacement() = default;
  ~FileReplacement();  // an output that was not committed is deleted
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Finds out which file `path` names now, so that the replacement reaches that file
  // whatever the current folder is later. The path need not exist yet; an existing file
  // that is read-only (the read-only attribute, or no write permission for its owner) is
  // refused with kErrorAccessDenied, also where the process could write it anyway.
  bool Inspect(std::wstring_view path, Mode mode = Mode::Content);
  // The inspected file's name, made absolute; in Mode::Content with a link resolved.
  const std::wstring& TargetPath() const { return target_.path; }
  // Creates the new content's file beside the inspected one, after finishing what earlier
  // replacements of it left behind when their process ended (RemoveLeftoverReplacements,
  // through `held` when the caller holds the file; false when saved content cannot be put
  // back).
  bool Begin(File* held = nullptr);
  // Inspect and Begin.
  bool Begin(std::wstring_view path, Mode mode = Mode::Content);
  // Keeps every other claim of the inspected file out, in this process or another, until
  // this replacement is committed or dropped; false (kErrorSharingViolation) while
  // another holds one. It covers the moment before the rename in which Commit must close
  // `held` where the system cannot replace an open file: otherwise another updater could
  // open the old content right then and later write it back, losing this one's. A file
  // held without sharing keeps everyone out at all other times.
  bool Claim();
  File& Output() { return output_; }
  // The new content's file, from Begin until Commit or the end of the replacement.
  const std::wstring& OutputPath() const { return temporary_; }
  // Makes the completed output the file's content; with `flush`, only once it is on the
  // disk. `held` is the caller's own handle on the file, if it has one: opened without
  // sharing, it keeps others out until the new content is in place and is closed by then
  // (just before, where the system cannot replace an open file: Claim covers that moment).
  // Anyone else who holds the file open must have let it go. False (last error set): the
  // file is as it was.
  bool Commit(bool flush, File* held = nullptr);

  // What is known of the file to replace.
  struct Target {
    std::wstring path;  // where its content lives: a link resolved, the name made absolute
    bool exists = false;
    std::uint32_t links = 1;
    std::uint32_t attributes = 0;  // Windows attributes, or the POSIX mode bits
    std::uint32_t owner = 0, group = 0;
  };

 private:
  bool CommitInPlace(bool flush, File* held);
  // Copies the first `size` bytes of `file` to a new file beside it, on the disk, named
  // `savedName` only once complete.
  bool SaveContent(File& file, std::uint64_t size, std::wstring& savedName);

  void ReleaseClaim();

  Target target_;
  Mode mode_ = Mode::Content;
  std::wstring temporary_;
  File output_;
  std::intptr_t claim_ = 0;  // the system's lock object, where the system needs one
};

// Finishes, beside the file `path` names, what replacements of that name left when their
// process ended before Commit. First the content that a killed in-place replacement
// saved, `<file name>.~<process id>-<n>-<file identity>.saved`, is put back into the file
// it was saved from (through `held`, the caller's handle on the file opened without
// sharing, if it has one) and then removed; false,
// with the last error, when that cannot be done: the file then holds neither its old
// content nor its new and must be neither read nor replaced. Then the new-content files
// `<file name>.~<process id>-<n>.tmp`, also with further `.~<process id>-<n>.tmp` parts (a
// replacement of such a file), go. Each only when no process named runs any more and it
// is a plain file there, reached through no link, that no one holds open; nothing else.
bool RemoveLeftoverReplacements(std::wstring_view path, File* held = nullptr);

// FileReplacement with the given bytes, flushed to the disk.
bool ReplaceFileContent(std::wstring_view path, const void* bytes, std::size_t size);

// The system's description of a Win32 error code, without a closing full stop.
std::wstring SystemErrorText(std::uint32_t code);

#ifdef _WIN32
// The path as the system's module loader and private-profile reader take it, which
// under Wine is below MAX_PATH whatever the manifest says: the path itself when it is
// short enough, else its short form when that is; none otherwise.
std::optional<std::wstring> PathWithinMaxPath(const std::wstring& path);
#endif

namespace detail {
// Asked before every fallible file operation (opens, reads, writes, seeks, size changes,
// mappings and renames): true makes the operation fail as if the system had refused it,
// with the last error the check set. Only tests install one; the programs have none.
using FailureCheck = bool (*)();
void SetFailureCheck(FailureCheck check);
// The installed check's answer for the current operation; false without one. The
// backends call it first.
bool InjectedFailure();
// The size of a file that can be mapped whole; false (with the last error) for an empty
// or too large file.
bool MappableSize(const File& file, std::size_t& size);
// FileReplacement's system parts: what the file to replace is; giving a new file its
// attributes; deleting a temporary file whatever its attributes.
bool InspectReplacedFile(std::wstring_view path, FileReplacement::Mode mode, FileReplacement::Target& target);
bool ApplyAttributes(const std::wstring& path, const FileReplacement::Target& target);
bool RemoveTemporary(const std::wstring& path);
// Closes `held` (if given) and renames `from` to `to` in the order the system needs: where
// an open file cannot be renamed over, the close comes first, and no inspection of the
// file by another replacement may fall between the close and the rename.
bool MoveIntoPlace(File* held, const std::wstring& from, const std::wstring& to);
// FileReplacement's claim: a lock named after the file, or nothing where an open file
// can be renamed over (0 then stands for a claim that holds).
bool ClaimFile(const std::wstring& path, std::intptr_t& claim);
void ReleaseClaim(std::intptr_t claim);
#ifndef _WIN32
// The path as the system takes it: UTF-8, slashes for backslashes.
std::string NativePathOf(std::wstring_view path);
#endif
}  // namespace detail

}  // namespace common
