// The parts of the file seam that need no system call.
#include "file_system.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "leftover_files.h"

namespace common {
namespace {

std::atomic<detail::FailureCheck> g_failureCheck{nullptr};

bool IsSeparator(wchar_t c) {
#ifdef _WIN32
  return c == L'\\' || c == L'/' || c == L':';
#else
  return c == L'\\' || c == L'/';
#endif
}

}  // namespace

File::~File() { Release(); }
File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

bool File::Close() {
  if (!IsOpen()) return true;
  const bool injected = detail::InjectedFailure();
  return Release() && !injected;
}

FileView::~FileView() { Unmap(); }
FileView::FileView(FileView&& other) noexcept
    : data_(other.data_), size_(other.size_), mapping_(other.mapping_), read_(std::move(other.read_)) {
  other.data_ = nullptr;
  other.size_ = 0;
  other.mapping_ = 0;
}
FileView& FileView::operator=(FileView&& other) noexcept {
  if (this != &other) {
    Unmap();
    data_ = other.data_;
    size_ = other.size_;
    mapping_ = other.mapping_;
    read_ = std::move(other.read_);
    other.data_ = nullptr;
    other.size_ = 0;
    other.mapping_ = 0;
  }
  return *this;
}

FileView FileView::Load(File& file, std::size_t readUpTo) {
  std::uint64_t size = 0;
  if (!file.Size(size)) return FileView();
  if (size == 0 || size > readUpTo) return Map(file);
  FileView view;
  view.read_.resize(static_cast<std::size_t>(size));
  if (!file.Seek(0) || !file.ReadExact(view.read_.data(), view.read_.size())) return FileView();
  view.data_ = view.read_.data();
  view.size_ = view.read_.size();
  return view;
}

namespace detail {

bool MappableSize(const File& file, std::size_t& size) {
  if (InjectedFailure()) return false;
  std::uint64_t fileSize = 0;
  if (!file.Size(fileSize)) return false;
  if (fileSize == 0) {
    SetLastError(kErrorFileInvalid);
    return false;
  }
  if (fileSize > SIZE_MAX) {
    SetLastError(kErrorNotEnoughMemory);
    return false;
  }
  size = static_cast<std::size_t>(fileSize);
  return true;
}

}  // namespace detail

namespace detail {
void SetFailureCheck(FailureCheck check) { g_failureCheck = check; }

bool InjectedFailure() {
  const FailureCheck check = g_failureCheck.load(std::memory_order_acquire);
  return check != nullptr && check();
}
}  // namespace detail

namespace {

// Copies `size` bytes from the start of one file to the start of another.
bool CopyContent(File& from, File& to, std::uint64_t size) {
  if (!from.Seek(0) || !to.Seek(0)) return false;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 20)));
  while (size > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
    if (!from.ReadExact(buffer.data(), chunk) || !to.Write(buffer.data(), chunk)) return false;
    size -= chunk;
  }
  return true;
}

std::wstring HexDigits(std::uint64_t value) {
  std::wstring digits;
  do {
    digits.insert(digits.begin(), L"0123456789abcdef"[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return digits;
}

// Makes `file` what `saved` holds again, on the disk.
bool PutBack(File& saved, File& file) {
  std::uint64_t size = 0;
  return saved && file && saved.Size(size) && CopyContent(saved, file, size) && file.SetSize(size) &&
         file.Flush();
}

// A new file beside `target`, named after it, that no one else has.
File CreateBeside(const std::wstring& target, std::wstring& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + L".~" + std::to_wstring(CurrentProcessId()) + L"-" + std::to_wstring(counter++) + L".tmp";
    File file = File::Open(name, FileAccess::ReadWrite, kShareNone, FileCreation::CreateNew);
    if (file || (GetLastError() != kErrorFileExists && GetLastError() != kErrorAlreadyExists)) return file;
  }
  return File();
}

// Keeps the last error of a failure while cleaning up after it.
class KeptError {
 public:
  KeptError() : code_(GetLastError()) {}
  ~KeptError() { SetLastError(code_); }
  KeptError(const KeptError&) = delete;
  KeptError& operator=(const KeptError&) = delete;

 private:
  std::uint32_t code_;
};

}  // namespace

FileReplacement::~FileReplacement() {
  KeptError kept;
  if (!temporary_.empty()) {
    output_.Drop();
    detail::RemoveTemporary(temporary_);
  }
  ReleaseClaim();
}

bool FileReplacement::Claim() {
  ReleaseClaim();
  return detail::ClaimFile(target_.path, claim_);
}

void FileReplacement::ReleaseClaim() {
  if (claim_ != 0) detail::ReleaseClaim(claim_);
  claim_ = 0;
}

bool FileReplacement::Inspect(std::wstring_view path, Mode mode) {
  mode_ = mode;
  return detail::InspectReplacedFile(path, mode, target_);
}

bool FileReplacement::Begin(File* held) {
  if (!RemoveLeftoverReplacements(target_.path, held)) return false;
  output_ = CreateBeside(target_.path, temporary_);
  if (!output_) temporary_.clear();
  return static_cast<bool>(output_);
}

bool FileReplacement::Begin(std::wstring_view path, Mode mode) { return Inspect(path, mode) && Begin(); }

bool FileReplacement::Commit(bool flush, File* held) {
  if (temporary_.empty()) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (flush && !output_) {
    // Another writer filled the file and let it go; what it wrote goes to the disk now.
    File written = File::Open(temporary_, FileAccess::ReadWrite, kShareNone, FileCreation::OpenExisting);
    if (!written || !written.Flush() || !written.Close()) return false;
  }
  if (flush && output_ && !output_.Flush()) return false;
  if (mode_ == Mode::Content && target_.exists && target_.links > 1) return CommitInPlace(flush, held);
  if (!output_.Close()) return false;
  if (target_.exists && !detail::ApplyAttributes(temporary_, target_)) return false;
  if (!detail::MoveIntoPlace(held, temporary_, target_.path)) return false;
  temporary_.clear();
  ReleaseClaim();
  return true;
}

// A file with several names cannot be replaced by renaming without parting them, so the
// new content is copied over the old one. The old content is first saved whole beside
// it, flushed, and only then named as saved (SaveContent): from that moment on until the
// new content is complete, the saved copy is what the file must be made of again, by
// this replacement when the copy fails or by the next one when this process is killed.
bool FileReplacement::CommitInPlace(bool flush, File* held) {
  std::uint64_t newSize = 0, oldSize = 0;
  if (!output_) output_ = File::Open(temporary_, FileAccess::Read, kShareNone, FileCreation::OpenExisting);
  File opened;
  if (!held) opened = File::Open(target_.path, FileAccess::ReadWrite, kShareNone, FileCreation::OpenExisting);
  File& file = held ? *held : opened;
  if (!output_ || !file || !output_.Size(newSize) || !file.Size(oldSize)) return false;
  std::wstring savedName;
  if (!SaveContent(file, oldSize, savedName)) return false;
  // Growing first claims the disk space, so that a full disk stops the copy before it
  // starts. The close belongs to the copy: it may report a write that did not happen.
  const bool copied = (newSize <= oldSize || file.SetSize(newSize)) && CopyContent(output_, file, newSize) &&
                      file.SetSize(newSize) && (!flush || file.Flush()) && file.Close();
  if (!copied) {
    KeptError kept;
    if (!file) file = File::Open(target_.path, FileAccess::ReadWrite, kShareNone, FileCreation::OpenExisting);
    // Put back, the saved copy goes; else it stays for the next replacement to put back.
    File saved = File::Open(savedName, FileAccess::Read, kShareNone, FileCreation::OpenExisting);
    if (PutBack(saved, file)) {
      saved.Drop();
      detail::RemoveTemporary(savedName);
    }
    return false;
  }
  detail::RemoveTemporary(savedName);
  output_.Drop();
  detail::RemoveTemporary(temporary_);
  temporary_.clear();
  ReleaseClaim();
  return true;
}

namespace {

constexpr std::wstring_view kSavedSuffix = L".saved";

// The process ids in what follows a file's name in the name of a replacement's new file:
// one or more `.~<process id>-<n>.tmp` parts; or, for a saved copy, one
// `.~<process id>-<n>-<file identity>.saved` part, whose identity goes to `savedFrom`.
// Empty when `rest` is anything else.
std::vector<std::uint32_t> ReplacementOwners(std::wstring_view rest, std::uint64_t* savedFrom) {
  const bool saved = savedFrom != nullptr;
  std::vector<std::uint32_t> owners;
  while (!rest.empty()) {
    std::uint64_t process = 0, serial = 0;
    if (!rest.starts_with(L".~")) return {};
    rest.remove_prefix(2);
    if (!TakeNumber(rest, 10, 10, process) || process > 0xFFFFFFFF || !rest.starts_with(L"-")) return {};
    rest.remove_prefix(1);
    if (!TakeNumber(rest, 10, 10, serial)) return {};
    owners.push_back(static_cast<std::uint32_t>(process));
    if (saved) {
      if (!rest.starts_with(L"-")) return {};
      rest.remove_prefix(1);
      if (!TakeNumber(rest, 16, 16, *savedFrom) || rest != kSavedSuffix) return {};
      return owners;
    }
    if (!rest.starts_with(L".tmp")) return {};
    rest.remove_prefix(4);
  }
  return owners;
}

}  // namespace

// The copy is complete and on the disk before it takes its name: a saved copy is never
// part of the old content.
bool FileReplacement::SaveContent(File& file, std::uint64_t size, std::wstring& savedName) {
  // Named after the file it was saved from: it is put back only into that file.
  std::uint64_t identity = 0;
  if (!FileIdentity(file, identity)) return false;
  std::wstring partial;
  File saved = CreateBeside(target_.path, partial);
  if (!saved) return false;
  savedName = partial.substr(0, partial.size() - 4) + L"-" + HexDigits(identity) + std::wstring(kSavedSuffix);
  if (CopyContent(file, saved, size) && saved.Flush() && saved.Close() &&
      MoveFileReplacing(partial, savedName))
    return true;
  KeptError kept;
  saved.Drop();
  detail::RemoveTemporary(partial);
  return false;
}

bool RemoveLeftoverReplacements(std::wstring_view path, File* held) {
  const std::wstring folder = FolderPart(path);
  const std::wstring name(path.substr(folder.size()));
  if (name.empty()) return true;
  const std::wstring prefix = name + L".~";
  const std::vector<std::wstring> entries = FolderEntriesStartingWith(folder, prefix);
  if (entries.empty()) return true;
  // Saved content first: until it is back, the file is neither its old content nor its new.
  const CheckedFolder checked(folder);
  for (const std::wstring& entry : entries) {
    std::uint64_t savedFrom = 0;
    const std::vector<std::uint32_t> owner =
        ReplacementOwners(std::wstring_view(entry).substr(name.size()), &savedFrom);
    if (owner.empty() || ProcessIsRunning(owner.front())) continue;
    File opened;
    if (!held) opened = File::Open(path, FileAccess::ReadWrite, kShareNone, FileCreation::OpenExisting);
    File& file = held ? *held : opened;
    if (!file && GetLastError() == kErrorFileNotFound) continue;  // no file left to put it into
    std::uint64_t identity = 0;
    if (!file || !FileIdentity(file, identity)) return false;
    if (identity != savedFrom) continue;  // another file took the name: the content is not its own
    File saved = checked.OpenPlainFile(entry, FileAccess::Read);
    if (!saved) {
      if (GetLastError() == kErrorFileNotFound) continue;  // gone meanwhile, or no file of ours
      return false;
    }
    if (!PutBack(saved, file)) return false;
    checked.Remove(entry, saved);
  }
  RemoveLeftovers(folder, prefix, [&name](std::wstring_view entry) {
    return ReplacementOwners(entry.substr(name.size()), nullptr);
  });
  return true;
}

bool ReplaceFileContent(std::wstring_view path, const void* bytes, std::size_t size) {
  FileReplacement replacement;
  return replacement.Begin(path) && replacement.Output().Write(bytes, size) && replacement.Commit(true);
}

std::wstring FolderPart(std::wstring_view path) {
  std::size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  return std::wstring(path.substr(0, end));
}

}  // namespace common
