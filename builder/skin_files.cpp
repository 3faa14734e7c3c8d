// The parts of the builder's file services that need no system call.
#include "builder/skin_files.h"

#include <array>
#include <new>
#include <vector>

#include "common/file_system.h"
#include "common/text_compare.h"

namespace builder {

// Calls `fill` with a buffer and its capacity, and reads its return as the text's length. A length
// equal to the capacity counts as possibly cut short, so the capacity doubles and `fill` runs
// again. For example, 260 with a return of 300 retries at 520 and keeps those 300 units. A return
// of 0 gives empty text.
std::wstring ReadGrowingText(const std::function<std::uint32_t(wchar_t*, std::uint32_t)>& fill,
                             std::uint32_t initialCapacity) {
  // The longest path the system accepts is 32767 units; a call that still fills the
  // buffer beyond that will never fit.
  constexpr std::uint32_t kLimit = 65536;
  // A capacity of 0 would never grow by doubling, so it starts at 1.
  std::uint32_t capacity = initialCapacity == 0 ? 1 : initialCapacity;
  for (;;) {
    std::vector<wchar_t> buffer(capacity + 1, L'\0');
    const std::uint32_t length = fill(buffer.data(), capacity);
    if (length == 0) return {};
    // At the limit, whatever fits is taken, even if cut short, so the loop always ends.
    if (length < capacity || capacity >= kLimit) {
      std::wstring text(buffer.data(), length < capacity ? length : capacity);
      // Text after an embedded null is dropped.
      return text.substr(0, text.find(L'\0'));
    }
    capacity *= 2;
  }
}

// Keeps everything up to and including the last backslash, slash or colon, so "C:x" gives "C:". A
// name with none of these gives empty text.
std::wstring ExtractFilePath(std::wstring_view path) {
  const std::size_t last = path.find_last_of(L"\\/:");
  return last == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, last + 1));
}

namespace {

bool IsNameSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Calls `part` for each part of a name between separators, empty ones included.
template <typename F>
void ForEachPart(std::wstring_view name, F part) {
  std::size_t start = 0;
  // The loop also runs at `at == size`, so the last part is reported too. "a\\\\b" gives "a", ""
  // and "b".
  for (std::size_t at = 0; at <= name.size(); ++at) {
    if (at < name.size() && !IsNameSeparator(name[at])) continue;
    part(name.substr(start, at - start));
    start = at + 1;
  }
}

// "con.txt" and "NUL " both count, as do "COM1" and "LPT²". The check for four characters keeps
// `base[3]` in range.
bool IsDevicePart(std::wstring_view part) {
  // The system looks at the part before its first dot, blanks behind it dropped.
  std::wstring_view base = part.substr(0, part.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  static constexpr std::array<std::wstring_view, 6> kNames = {L"CON", L"PRN",    L"AUX",
                                                              L"NUL", L"CONIN$", L"CONOUT$"};
  for (const std::wstring_view device : kNames)
    if (common::EqualUpperCased(base, device)) return true;
  if (base.size() != 4) return false;
  const bool port = common::EqualUpperCased(base.substr(0, 3), L"COM") ||
                    common::EqualUpperCased(base.substr(0, 3), L"LPT");
  const wchar_t digit = base[3];
  return port &&
         ((digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3');
}

}  // namespace

// True when any part is a device, so "x\\nul.txt\\y" is rejected as a whole.
bool IsDeviceName(std::wstring_view name) {
  bool device = false;
  ForEachPart(name, [&device](std::wstring_view part) { device = device || IsDevicePart(part); });
  return device;
}

// Empty and "." parts are dropped. A part of two or more dots and spaces goes up one level.
// "a\\..\\b" becomes "b". A climb above the start, as in "..\\a", gives empty text. So does a name
// that cancels out, such as "a\\..".
std::wstring NormalizedName(std::wstring_view name) {
  std::vector<std::wstring_view> parts;
  bool climbs = false;
  ForEachPart(name, [&](std::wstring_view part) {
    if (part.empty() || part == L".") return;
    if (part.size() >= 2 && part.find_first_not_of(L". ") == std::wstring_view::npos) {
      if (parts.empty())
        climbs = true;
      else
        parts.pop_back();
      return;
    }
    parts.push_back(part);
  });
  std::wstring joined;
  if (climbs) return joined;
  for (const std::wstring_view part : parts) {
    if (!joined.empty()) joined.push_back(L'\\');
    joined.append(part);
  }
  return joined;
}

std::wstring ChildPath(std::wstring_view folder, std::wstring_view name) {
  std::wstring path(folder);
  // The delimiter is added only when missing. An empty folder gives the delimiter followed by the
  // name.
  if (path.empty() || path.back() != kPathDelim) path.push_back(kPathDelim);
  path.append(name);
  return path;
}

// Joins with a backslash, the script's form, and adds none when the folder is empty.
std::wstring ChildName(std::wstring_view folder, std::wstring_view name) {
  std::wstring relative(folder);
  if (!relative.empty()) relative.push_back(L'\\');
  relative.append(name);
  return relative;
}

TCheckedPath TCheckedPath::Opened(std::shared_ptr<const TOpenNode> node, std::wstring finalPath,
                                  std::wstring relative, TFileId id, bool readOnly) {
  TCheckedPath path(TPathKind::Plain);
  path.node_ = std::move(node);
  path.final_ = std::move(finalPath);
  path.relative_ = std::move(relative);
  path.id_ = id;
  path.readOnly_ = readOnly;
  return path;
}

// Opens each level of `name` through the cache, shortest prefix first. For "a\\b\\c", it opens
// "a", then "a\\b" inside it, then "c" inside that. Only Plain results are kept. Any other result
// is returned at once, so a failure at a lower level ends the walk there.
TCheckedPath TFolderCache::OpenFolder(const TCheckedPath& root, std::wstring_view name, TOpenAs as) {
  if (name.empty() || !root.Plain()) return root;
  // The root's place is part of the key: one cache may serve several roots.
  std::wstring key = root.FinalPath();
  // A newline keeps the root's path and the name apart within the key.
  key.push_back(L'\n');
  key.append(name);
  if (const auto kept = folders_.find(key); kept != folders_.end()) return kept->second;
  const std::size_t cut = name.rfind(L'\\');
  const TCheckedPath parent =
      cut == std::wstring_view::npos ? root : OpenFolder(root, name.substr(0, cut), as);
  if (!parent.Plain()) return parent;
  TCheckedPath opened = OpenPart(parent, cut == std::wstring_view::npos ? name : name.substr(cut + 1), as);
  if (!opened.Plain()) return opened;
  // The cache is emptied whole rather than trimmed once it reaches `kKept` entries.
  if (folders_.size() >= kKept) folders_.clear();
  return folders_.emplace(std::move(key), std::move(opened)).first->second;
}

// Only the last part is opened with `last`. The folders before it are opened with `folders` and
// are served from the cache.
TCheckedPath TFolderCache::Open(const TCheckedPath& root, std::wstring_view name, TOpenAs last,
                                TOpenAs folders) {
  const std::size_t cut = name.rfind(L'\\');
  if (cut == std::wstring_view::npos) return OpenPart(root, name, last);
  const TCheckedPath folder = OpenFolder(root, name.substr(0, cut), folders);
  if (!folder.Plain()) return folder;
  return OpenPart(folder, name.substr(cut + 1), last);
}

TResolvedFolder::TResolvedFolder(std::wstring path)
    : path_(std::move(path)),
      opened_(OpenFolderAt(path_)),
      final_(opened_.Plain() ? opened_.FinalPath() : FinalPathAt(path_)) {}

// Only a path strictly below the folder counts, so the folder itself does not. With a folder of
// "C:\\a", "C:\\ab" fails because the character after the prefix is not the delimiter.
bool TResolvedFolder::Holds(std::wstring_view finalPath) const {
  const std::wstring& final = FinalPath();
  if (final.empty() || finalPath.size() <= final.size() || finalPath.substr(0, final.size()) != final)
    return false;
  return final.back() == kPathDelim || finalPath[final.size()] == kPathDelim;
}

// The size and error are reset first, so nothing from an earlier read shows through. Device names
// are refused before anything is opened.
TSourceStatus TSourceReader::Read(const TResolvedFolder& folder, std::wstring_view name) {
  size_ = 0;
  error_ = 0;
  if (IsDeviceName(name)) return TSourceStatus::NotDiskFile;
  const std::wstring normalized = NormalizedName(name);
  // A name that climbs out or comes to nothing is reported as missing.
  if (normalized.empty()) return TSourceStatus::Missing;
  const TCheckedPath file = folders_.Open(folder.Opened(), normalized, TOpenAs::ReadFile);
  switch (file.Kind()) {
    case TPathKind::Missing:
      return TSourceStatus::Missing;
    case TPathKind::Linked:
      return TSourceStatus::Outside;
    case TPathKind::NotDiskFile:
      return TSourceStatus::NotDiskFile;
    case TPathKind::Failed:
      return Fail(file.Error());
    case TPathKind::Plain:
      break;
  }
  std::size_t size = 0;
  std::uint32_t error = 0;
  try {
    error = ReadContent(file, [this](std::size_t total) { return Reserve(total); }, size);
  } catch (const std::bad_alloc&) {
    // A file larger than the memory left is a failure of that file, said with its name.
    error = common::kErrorNotEnoughMemory;
  }
  if (error) return Fail(error);
  size_ = size;
  return TSourceStatus::Read;
}

// The buffer is replaced only when it must grow, and its old bytes are lost then. Smaller reads
// reuse it, and its new bytes are left uninitialized for the caller to fill.
std::uint8_t* TSourceReader::Reserve(std::size_t size) {
  if (size > capacity_) {
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    capacity_ = size;
  }
  return buffer_.get();
}

}  // namespace builder
