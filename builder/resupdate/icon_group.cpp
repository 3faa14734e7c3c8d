#include "builder/resupdate/icon_group.h"

#include <algorithm>
#include <bit>
#include <new>
#include <vector>

#include "builder/resupdate/res_handle.h"

namespace resupdate {
namespace {

constexpr std::uint32_t kIconDirHeaderSize = 6;
constexpr std::uint32_t kIconFileEntrySize = 16;
constexpr std::uint32_t kGroupEntrySize = 14;
constexpr std::uint32_t kGroupEntryIdOffset = 12;
constexpr std::uint32_t kMaxIconId = 0xFFFF;

std::int32_t ErrorCode(std::uint32_t code) {
  return static_cast<std::int32_t>(code != 0 ? code : common::kErrorGenFailure);
}
std::int32_t LastErrorCode() { return ErrorCode(common::GetLastError()); }

// A copy of the group's directory, wherever its bytes are held (the file, memory or a
// spill file): a group stored earlier in this update is read as well as one from the file.
bool CopyGroupDirectory(TResUpdateHandle* h, const wchar_t* resName, std::uint16_t language,
                        std::vector<std::uint8_t>& directory) {
  directory.clear();
  TResLink* type = FindDirEntry(RootOf(h), ResourceIdArg(kRtGroupIcon));
  if (!*type) return false;
  TResLink* name = FindDirEntry(type->get(), resName);
  if (!*name) return false;
  TResLink* leaf = FindLanguageEntry(name->get(), language);
  if (!*leaf) return false;
  // A directory that cannot be read back counts as one without images.
  if (!CopyLeafBytes(**leaf, directory)) directory.clear();
  return true;
}

// The image ids a group directory lists; only the entries that its size holds count.
std::vector<std::uint16_t> GroupIconIds(const std::vector<std::uint8_t>& directory) {
  std::vector<std::uint16_t> ids;
  if (directory.size() < kIconDirHeaderSize) return ids;
  const std::size_t fits = (directory.size() - kIconDirHeaderSize) / kGroupEntrySize;
  const pe::ByteRange bytes(directory);
  const std::size_t count = std::min<std::size_t>(bytes.Get16(4), fits);
  for (std::size_t i = 0; i < count; ++i)
    ids.push_back(bytes.Get16(kIconDirHeaderSize + kGroupEntrySize * i + kGroupEntryIdOffset));
  return ids;
}

bool HasLeaf(TResUpdateHandle* h, std::uint32_t type, std::uint16_t id, std::uint16_t language) {
  return GetResourceEntry(h, ResourceIdArg(type), ResourceIdArg(id), language, nullptr, nullptr) == kResTrue;
}

// The image ids in use during one call of the loader. The update keeps the set between
// calls (walking every image for each new id made thousands of icon lines quadratic);
// made or checked at the start of each call, it then follows the loader's own changes.
class TIconIds {
 public:
  explicit TIconIds(TResUpdateHandle* h) : h_(h), set_(h->IconIds) {
    TResItem* type = IconType();
    if (!set_.Used.empty() && set_.IconType == type && set_.Entries == EntriesOf(type)) return;
    // Not what the set was made from: something else changed the images, or this is
    // the first call. The tree's order is not relied on: a module read from a file may
    // list them in any order.
    set_.Used.assign(kIdWords, 0);
    if (type)
      for (const TResItem* child = type->FirstChild.get(); child; child = child->Next.get())
        if (child->IsDir && child->Name.empty() && static_cast<std::uint32_t>(child->Id) <= kMaxIconId)
          Mark(static_cast<std::uint32_t>(child->Id), true);
    Remember(type);
  }

  // The lowest id at or above StartId that no image uses (0 when none is left); StartId
  // is set to it.
  std::uint16_t FindFreeIconId(std::uint32_t& StartId) {
    TResItem* type = IconType();
    for (std::uint32_t id = NextUnmarked(std::max<std::uint32_t>(StartId, 1)); id <= kMaxIconId;
         id = NextUnmarked(id + 1)) {
      // The set may still miss an image that another caller stored under a count that
      // came out the same; the tree has the last word.
      if (!Holds(type, id)) {
        StartId = id;
        return static_cast<std::uint16_t>(id);
      }
      Mark(id, true);
    }
    return 0;
  }

  // The image `id` was stored or removed through the updater.
  void Changed(std::uint16_t id) {
    TResItem* type = IconType();
    Mark(id, Holds(type, id));
    Remember(type);
  }

 private:
  static constexpr std::size_t kIdWords = (kMaxIconId + 1) / 64;

  TResItem* IconType() const { return FindDirEntry(RootOf(h_), ResourceIdArg(kRtIcon))->get(); }
  static std::uint32_t EntriesOf(const TResItem* type) { return type ? type->NumberOfIdEntries : 0; }
  // Any language of the id counts.
  static bool Holds(TResItem* type, std::uint32_t id) {
    return type && *FindDirEntry(type, ResourceIdArg(id));
  }
  void Remember(const TResItem* type) {
    set_.IconType = type;
    set_.Entries = EntriesOf(type);
  }
  void Mark(std::uint32_t id, bool used) {
    const std::uint64_t bit = std::uint64_t{1} << (id % 64);
    if (used)
      set_.Used[id / 64] |= bit;
    else
      set_.Used[id / 64] &= ~bit;
  }
  // The first id at or above `from` that the set does not mark; kMaxIconId + 1 for none.
  std::uint32_t NextUnmarked(std::uint32_t from) const {
    for (std::size_t word = from / 64; word < kIdWords; ++word) {
      std::uint64_t free = ~set_.Used[word];
      if (word == from / 64) free &= ~std::uint64_t{0} << (from % 64);
      if (free != 0)
        return static_cast<std::uint32_t>(word * 64 + static_cast<unsigned>(std::countr_zero(free)));
    }
    return kMaxIconId + 1;
  }

  TResUpdateHandle* h_;
  TIconIdSet& set_;
};

ResBool DeleteGroupAndImages(TResUpdateHandle* h, TIconIds& iconIds, const wchar_t* resName,
                             std::uint16_t language, const std::vector<std::uint16_t>& ids) {
  if (UpdateResourceEntry(h, ResourceIdArg(kRtGroupIcon), resName, language, nullptr, 0) != kResTrue)
    return kResFalse;
  ResBool result = kResTrue;
  for (const std::uint16_t id : ids) {
    // Id 0 names no image; deleting it would widen to the whole icon type.
    if (id == 0) continue;
    if (UpdateResourceEntry(h, ResourceIdArg(kRtIcon), ResourceIdArg(id), language, nullptr, 0) != kResTrue)
      result = kResFalse;
    iconIds.Changed(id);
  }
  return result;
}

// The icon file's header, entries and image ranges lie inside it.
bool IsWellFormedIconFile(std::span<const std::uint8_t> file) {
  const pe::ByteRange bytes(file);
  if (file.size() < kIconDirHeaderSize) return false;
  const std::uint32_t count = bytes.Get16(4);
  if (kIconDirHeaderSize + std::uint64_t{kIconFileEntrySize} * count > file.size()) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t entry = kIconDirHeaderSize + kIconFileEntrySize * i;
    if (!bytes.Holds(bytes.Get32(entry + 12), bytes.Get32(entry + 8))) return false;
  }
  return true;
}

std::int32_t ReadIconFile(const wchar_t* fileName, std::vector<std::uint8_t>& bytes) {
  common::File file = OpenFileWide(fileName, false, false);
  if (!file) return LastErrorCode();
  std::uint64_t size = 0;
  if (!file.Size(size)) return LastErrorCode();
  if (size > 0x7FFFFFFF) return ErrorCode(common::kErrorFileTooLarge);
  bytes.resize(static_cast<std::size_t>(size));
  if (size > 0 && !file.ReadExact(bytes.data(), bytes.size())) return LastErrorCode();
  return 0;
}

std::int32_t StoreIconGroup(TResUpdateHandle* h, const wchar_t* resName, std::uint16_t language,
                            std::span<const std::uint8_t> file) {
  std::vector<std::uint8_t> oldDirectory;
  const bool hadGroup = CopyGroupDirectory(h, resName, language, oldDirectory);
  const std::vector<std::uint16_t> oldIds = GroupIconIds(oldDirectory);
  std::uint32_t startId = kFirstIconId;
  if (!oldIds.empty()) startId = *std::min_element(oldIds.begin(), oldIds.end());
  TIconIds iconIds(h);
  if (hadGroup && DeleteGroupAndImages(h, iconIds, resName, language, oldIds) != kResTrue)
    return LastErrorCode();

  const pe::ByteRange bytes(file);
  const std::uint32_t count = bytes.Get16(4);
  std::vector<std::uint8_t> group(kIconDirHeaderSize + std::size_t{kGroupEntrySize} * count);
  std::copy_n(bytes.At(0, kIconDirHeaderSize), kIconDirHeaderSize, group.data());
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t entry = kIconDirHeaderSize + kIconFileEntrySize * i;
    std::uint8_t* groupEntry = group.data() + kIconDirHeaderSize + kGroupEntrySize * i;
    std::copy_n(bytes.At(entry, kGroupEntryIdOffset), kGroupEntryIdOffset, groupEntry);
    // An old id is used again unless an image of this language still holds it: one that
    // was not removed, or one this group already took (an old directory may list an id
    // twice).
    std::uint16_t id = 0;
    if (i < oldIds.size() && oldIds[i] != 0 && !HasLeaf(h, kRtIcon, oldIds[i], language)) id = oldIds[i];
    if (id == 0) id = iconIds.FindFreeIconId(startId);
    if (id == 0) return ErrorCode(common::kErrorNoMoreItems);
    pe::Put16(groupEntry + kGroupEntryIdOffset, id);
    const ResBool stored = UpdateResourceEntry(h, ResourceIdArg(kRtIcon), ResourceIdArg(id), language,
                                               bytes.At(bytes.Get32(entry + 12), bytes.Get32(entry + 8)),
                                               bytes.Get32(entry + 8));
    iconIds.Changed(id);
    if (stored != kResTrue) return LastErrorCode();
  }
  if (UpdateResourceEntry(h, ResourceIdArg(kRtGroupIcon), resName, language, group.data(),
                          static_cast<std::uint32_t>(group.size())) != kResTrue)
    return LastErrorCode();
  return 0;
}

// No exception leaves the loader: running out of memory, or anything else, becomes
// the code of what failed.
template <typename F>
std::int32_t WithoutExceptions(F run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    return ErrorCode(common::kErrorNotEnoughMemory);
  } catch (...) {
    return ErrorCode(common::kErrorGenFailure);
  }
}

}  // namespace

std::int32_t LoadIconGroupFromFile(TResUpdateHandle* Handle, const wchar_t* ResName, std::uint16_t Language,
                                   const wchar_t* FileName) {
  if (Handle == nullptr) return ErrorCode(common::kErrorInvalidHandle);
  if (FileName == nullptr) return ErrorCode(common::kErrorInvalidParameter);
  return WithoutExceptions([&] {
    std::vector<std::uint8_t> file;
    if (const std::int32_t error = ReadIconFile(FileName, file); error != 0) return error;
    return LoadIconGroupFromBytes(Handle, ResName, Language, file);
  });
}

std::int32_t LoadIconGroupFromBytes(TResUpdateHandle* Handle, const wchar_t* ResName, std::uint16_t Language,
                                    std::span<const std::uint8_t> IconFile) {
  if (Handle == nullptr) return ErrorCode(common::kErrorInvalidHandle);
  if (!IsWellFormedIconFile(IconFile)) return ErrorCode(common::kErrorInvalidData);
  return WithoutExceptions([&] { return StoreIconGroup(Handle, ResName, Language, IconFile); });
}

ResBool GetIconGroup(TResUpdateHandle* Handle, const wchar_t* ResName, std::uint16_t Language,
                     const void** Buffer) {
  return GetResourceEntry(Handle, ResourceIdArg(kRtGroupIcon), ResName, Language, Buffer, nullptr);
}

ResBool DeleteIconGroup(TResUpdateHandle* Handle, const wchar_t* ResName, std::uint16_t Language) {
  if (Handle == nullptr) return kResTrue;
  try {
    std::vector<std::uint8_t> directory;
    if (!CopyGroupDirectory(Handle, ResName, Language, directory)) return kResTrue;
    TIconIds iconIds(Handle);
    return DeleteGroupAndImages(Handle, iconIds, ResName, Language, GroupIconIds(directory));
  } catch (...) {
    common::SetLastError(common::kErrorNotEnoughMemory);
    return kResFalse;
  }
}

}  // namespace resupdate
