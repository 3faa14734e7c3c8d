// The update handle, the resource tree read from a module, and the changes made to it.
#include <algorithm>
#include <bit>
#include <initializer_list>
#include <map>
#include <new>
#include <string_view>
#include <unordered_set>

#include "builder/resupdate/res_handle.h"
#include "common/leftover_files.h"

namespace resupdate {

// The child directories of a directory whose children have the tree's own shape (named
// directories first, then numeric ones by ascending id, no leaves), so that thousands of
// siblings are found without walking them: numeric ones by id, named ones in the names'
// order. A child's link is its predecessor's Next field, and the predecessor is the entry
// before it here.
struct TResChildIndex {
  struct NameOrder {
    bool operator()(std::wstring_view a, std::wstring_view b) const { return NameSortsBefore(a, b); }
  };
  // In list order: names equal but for case stand in the order the list has them. The
  // keys view the children's own names, which never change.
  using NamedChildren = std::multimap<std::wstring_view, TResItem*, NameOrder>;
  NamedChildren named;
  // A list read from a file with its names in another order keeps them unindexed; they
  // are walked, and `lastNamed` tells where the numeric ones begin.
  bool namesInOrder = true;
  TResItem* lastNamed = nullptr;
  std::map<std::uint32_t, TResItem*> numeric;
};

namespace {

using pe::Get16;
using pe::Get32;

// A module up to this size is read rather than mapped: for a small one, mapping and
// letting go of the view cost more than the copy.
constexpr std::size_t kReadModulesUpTo = 1 << 20;

// How the names of the updater's temporary files begin, up to the process id.
constexpr std::wstring_view kSpillFilePrefix = L"$vix$res$";

// Real modules nest three directories deep; a file that goes much further is broken.
constexpr int kMaxDirectoryDepth = 8;

// Entries may share a name string or a data entry, so a small section can describe a
// tree far larger than itself (one long name behind every entry). The tree read may take
// this many times the section's size; real modules need a small fraction of it.
constexpr std::uint64_t kTreeBytesPerSectionByte = 64;
constexpr std::uint64_t kTreeBytesAllowance = 1 << 20;

// Reads a resource directory from the section's raw data, trusting nothing in it: every
// table, name and datum must lie inside the section, and no directory may be reached
// twice (which also rules out cycles).
class TreeReader {
 public:
  TreeReader(const std::uint8_t* section, std::uint32_t size, std::uint32_t rva)
      : section_(section),
        size_(size),
        rva_(rva),
        budget_(kTreeBytesPerSectionByte * size + kTreeBytesAllowance) {}

  // Whether reading stopped because the tree would outgrow what the section can hold.
  bool TooLarge() const { return tooLarge_; }

  bool ReadDirectory(TResItem& dir, std::uint32_t offset, int depth) {
    if (depth > kMaxDirectoryDepth || !visited_.insert(offset).second) return false;
    if (!Fits(offset, pe::kResDirHeaderSize)) return false;
    const std::uint8_t* table = section_ + offset;
    const std::uint32_t named = Get16(table + 12);
    const std::uint32_t ids = Get16(table + 14);
    if (!Fits(offset + std::uint64_t{pe::kResDirHeaderSize},
              std::uint64_t{pe::kResDirEntrySize} * (named + ids)))
      return false;
    dir.IsDir = true;
    dir.Characteristics = Get32(table);
    dir.TimeDateStamp = Get32(table + 4);
    dir.MajorVersion = Get16(table + 8);
    dir.MinorVersion = Get16(table + 10);
    dir.NumberOfNamedEntries = named;
    dir.NumberOfIdEntries = ids;

    TResLink* link = &dir.FirstChild;
    for (std::uint32_t i = 0; i < named + ids; ++i) {
      const std::uint8_t* entry = table + pe::kResDirHeaderSize + pe::kResDirEntrySize * i;
      const std::uint32_t nameField = Get32(entry);
      const std::uint32_t offsetField = Get32(entry + 4);
      // The counts say which entries are named; the entries must agree.
      const bool isNamed = (nameField & pe::kHighBit) != 0;
      if (isNamed != (i < named)) return false;
      if (!Spend(sizeof(TResItem))) return false;
      auto child = std::make_unique<TResItem>();
      if (isNamed) {
        if (!ReadDirName(nameField & ~pe::kHighBit, child->Name)) return false;
      } else {
        child->Id = static_cast<std::int32_t>(nameField);
      }
      const bool ok = (offsetField & pe::kHighBit) != 0
                          ? ReadDirectory(*child, offsetField & ~pe::kHighBit, depth + 1)
                          : ReadLeaf(*child, offsetField);
      if (!ok) return false;
      *link = std::move(child);
      link = &(*link)->Next;
    }
    return true;
  }

 private:
  bool Fits(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  bool Spend(std::uint64_t bytes) {
    if (bytes > budget_) {
      tooLarge_ = true;
      return false;
    }
    budget_ -= bytes;
    return true;
  }

  bool ReadDirName(std::uint32_t offset, std::wstring& name) {
    if (!Fits(offset, 2)) return false;
    const std::uint32_t length = Get16(section_ + offset);
    // An empty name would make a named entry that counts as a numeric one.
    if (length == 0 || !Fits(offset + 2ull, 2ull * length)) return false;
    if (!Spend(std::uint64_t{sizeof(wchar_t)} * length)) return false;
    name.resize(length);
    for (std::uint32_t i = 0; i < length; ++i)
      name[i] = static_cast<wchar_t>(Get16(section_ + offset + 2 + 2 * i));
    return true;
  }

  bool ReadLeaf(TResItem& leaf, std::uint32_t offset) const {
    if (!Fits(offset, pe::kResDataEntrySize)) return false;
    const std::uint8_t* entry = section_ + offset;
    const std::uint32_t dataRva = Get32(entry);
    const std::uint32_t size = Get32(entry + 4);
    if (dataRva < rva_ || !Fits(dataRva - rva_, size)) return false;
    leaf.IsDir = false;
    leaf.MappedData = section_ + (dataRva - rva_);
    leaf.Size = size;
    leaf.CodePage = Get32(entry + 8);
    leaf.Reserved = Get32(entry + 12);
    return true;
  }

  const std::uint8_t* section_;
  std::uint32_t size_;
  std::uint32_t rva_;
  std::uint64_t budget_;
  bool tooLarge_ = false;
  std::unordered_set<std::uint32_t> visited_;
};

bool Overlaps(std::uint64_t a, std::uint64_t aLength, std::uint64_t b, std::uint64_t bLength) {
  return aLength > 0 && bLength > 0 && a < b + bLength && b < a + aLength;
}

// Whether data that a header places at `start` meets a region; 0 means "no data", and data
// of no stated size still take the byte they start at (the loader does not look at every
// size).
bool DataMeets(std::uint64_t start, std::uint64_t length, std::uint64_t region, std::uint64_t regionLength) {
  return start != 0 && Overlaps(start, std::max<std::uint64_t>(length, 1), region, regionLength);
}

// What the writer moves and adjusts around the resource section must be where the
// headers say, or the rewrite would overwrite or "adjust" bytes that are something else.
// The resource section is replaced whole, so nothing but the resource directory may live
// in it: no other section's raw data or addresses, no other data directory (packed
// programs keep imports there), no debug data. Nor may data lie between its end and the
// next section (or behind it, when it is the last), addresses that the rewrite moves by
// other rules than the sections' own. The debug directory must be whole entries inside
// another section's raw data.
std::uint32_t CheckAroundResourceSection(const std::uint8_t* file, std::uint64_t size,
                                         std::uint32_t ntHeaders, std::uint32_t sections,
                                         std::uint32_t resourceIndex, DebugDirectoryPlace& debugPlace) {
  const std::uint32_t sectionAlignment = Get32(file + ntHeaders + pe::kSectionAlignment);
  const SectionInfo r = ReadSectionInfo(file, ntHeaders, resourceIndex);
  const std::uint64_t extent = VirtualExtent(r, sectionAlignment);
  std::uint64_t nextSection = std::uint64_t{1} << 32;
  for (std::uint32_t j = 0; j < sections; ++j) {
    const SectionInfo s = ReadSectionInfo(file, ntHeaders, j);
    if (j == resourceIndex) continue;
    if (s.PointerToRawData != 0 &&
        Overlaps(s.PointerToRawData, s.SizeOfRawData, r.PointerToRawData, r.SizeOfRawData))
      return common::kErrorBadExeFormat;
    if (Overlaps(s.VirtualAddress, VirtualExtent(s, sectionAlignment), r.VirtualAddress, extent))
      return common::kErrorBadExeFormat;
    if (s.VirtualAddress > r.VirtualAddress)
      nextSection = std::min<std::uint64_t>(nextSection, s.VirtualAddress);
  }
  // The addresses the resources own: their section and any gap behind it.
  const std::uint64_t owned = nextSection - r.VirtualAddress;

  const std::uint8_t* directories = file + ntHeaders + pe::kDataDirectory;
  const int directoryCount = DataDirectoryCount(file + ntHeaders);
  for (int i = 0; i < directoryCount; ++i) {
    if (i == pe::kResourceDirectory) continue;
    const std::uint32_t start = Get32(directories + 8 * i), length = Get32(directories + 8 * i + 4);
    // The certificate table is addressed by file offset and lies outside the image.
    if (i == pe::kCertificateDirectory ? DataMeets(start, length, r.PointerToRawData, r.SizeOfRawData)
                                       : DataMeets(start, length, r.VirtualAddress, owned))
      return common::kErrorBadExeFormat;
  }
  // The COFF records that headers place by file offset: inside the resources' raw data
  // they would be new resource bytes after the rewrite (behind it they move with it).
  const std::uint8_t* nt = file + ntHeaders;
  if (DataMeets(Get32(nt + pe::kPointerToSymbolTable),
                std::uint64_t{pe::kSymbolSize} * Get32(nt + pe::kNumberOfSymbols), r.PointerToRawData,
                r.SizeOfRawData))
    return common::kErrorBadExeFormat;
  for (std::uint32_t j = 0; j < sections; ++j) {
    const std::uint8_t* header = file + SectionHeaderOffset(ntHeaders, j);
    if (DataMeets(Get32(header + pe::kPointerToRelocations),
                  std::uint64_t{pe::kRelocationSize} * Get16(header + pe::kNumberOfRelocations),
                  r.PointerToRawData, r.SizeOfRawData) ||
        DataMeets(Get32(header + pe::kPointerToLinenumbers),
                  std::uint64_t{pe::kLinenumberSize} * Get16(header + pe::kNumberOfLinenumbers),
                  r.PointerToRawData, r.SizeOfRawData))
      return common::kErrorBadExeFormat;
  }

  const std::uint8_t* debug = directories + 8 * pe::kDebugDirectory;
  const std::uint32_t address = Get32(debug);
  const std::uint64_t entries =
      directoryCount > pe::kDebugDirectory ? Get32(debug + 4) / pe::kDebugEntrySize : 0;
  debugPlace = {};
  if (entries == 0) return common::kErrorSuccess;
  const std::uint64_t length = entries * pe::kDebugEntrySize;
  for (std::uint32_t j = 0; j < sections; ++j) {
    const SectionInfo s = ReadSectionInfo(file, ntHeaders, j);
    if (address < s.VirtualAddress || address - s.VirtualAddress >= VirtualExtent(s, sectionAlignment))
      continue;
    const std::uint64_t inSection = address - s.VirtualAddress;
    if (j == resourceIndex || s.PointerToRawData == 0 || inSection + length > s.SizeOfRawData ||
        s.PointerToRawData + inSection + length > size)
      return common::kErrorBadExeFormat;
    debugPlace.offset = s.PointerToRawData + inSection;
    debugPlace.entries = static_cast<std::uint32_t>(entries);
    for (std::uint32_t k = 0; k < debugPlace.entries; ++k) {
      const std::uint8_t* entry = file + debugPlace.offset + std::uint64_t{pe::kDebugEntrySize} * k;
      const std::uint32_t dataSize = Get32(entry + pe::kDebugSizeOfData);
      if (DataMeets(Get32(entry + pe::kDebugAddressOfRawData), dataSize, r.VirtualAddress, owned) ||
          DataMeets(Get32(entry + pe::kDebugPointerToRawData), dataSize, r.PointerToRawData, r.SizeOfRawData))
        return common::kErrorBadExeFormat;
    }
    return common::kErrorSuccess;
  }
  return common::kErrorBadExeFormat;
}

// Finds the resource section of a mapped module; 0 or the Win32 code of the failure.
std::uint32_t LocateResourceSection(const std::uint8_t* file, std::uint64_t size, std::uint32_t& ntHeaders,
                                    std::uint32_t& sectionIndex, DebugDirectoryPlace& debugPlace) {
  const auto nt = GetNtHeaders(file, size);
  if (!nt) return common::kErrorBadExeFormat;
  ntHeaders = *nt;
  // Only the PE32 layout is understood; a PE32+ or unusual optional header would be misread.
  if (std::uint64_t{ntHeaders} + pe::kSectionTable > size) return common::kErrorBadExeFormat;
  const std::uint8_t* h = file + ntHeaders;
  if (Get16(h + pe::kMagic) != pe::kPe32Magic ||
      Get16(h + pe::kSizeOfOptionalHeader) != pe::kPe32OptionalHeaderSize)
    return common::kErrorBadExeFormat;
  const std::uint32_t sections = Get16(h + pe::kNumberOfSections);
  const std::uint64_t tableEnd =
      std::uint64_t{ntHeaders} + pe::kSectionTable + std::uint64_t{pe::kSectionHeaderSize} * sections;
  if (tableEnd > size) return common::kErrorBadExeFormat;
  // Alignments the system loader accepts; others would make the writer pad the file
  // without bound.
  const std::uint32_t fileAlignment = Get32(h + pe::kFileAlignment);
  const std::uint32_t sectionAlignment = Get32(h + pe::kSectionAlignment);
  if (!std::has_single_bit(fileAlignment) || !std::has_single_bit(sectionAlignment) ||
      fileAlignment > 0x10000 || sectionAlignment < fileAlignment)
    return common::kErrorBadExeFormat;
  // The loader reads only the data directories the header counts: without the third,
  // the module has no resources that it would see.
  if (DataDirectoryCount(h) <= pe::kResourceDirectory) return common::kErrorBadExeFormat;

  const std::uint32_t rva = Get32(h + pe::kDataDirectory + 8 * pe::kResourceDirectory);
  if (rva == 0) return common::kErrorFileNotFound;
  for (std::uint32_t i = 0; i < sections; ++i) {
    const SectionInfo s = ReadSectionInfo(file, ntHeaders, i);
    if (s.VirtualAddress != rva) continue;
    // The writer puts the new section at its raw data and keeps the headers before it.
    if (s.PointerToRawData == 0 || s.PointerToRawData < tableEnd ||
        std::uint64_t{s.PointerToRawData} + s.SizeOfRawData > size)
      return common::kErrorBadExeFormat;
    sectionIndex = i;
    return CheckAroundResourceSection(file, size, ntHeaders, sections, i, debugPlace);
  }
  return common::kErrorFileNotFound;
}

// The process id in the name of a spill file ("$vix$res$<process>$<item>$"), or none for
// any other name.
std::vector<std::uint32_t> SpillFileOwner(std::wstring_view name) {
  std::uint64_t process = 0, item = 0;
  if (!name.starts_with(kSpillFilePrefix)) return {};
  name.remove_prefix(kSpillFilePrefix.size());
  if (!common::TakeNumber(name, 16, 8, process) || !name.starts_with(L"$")) return {};
  name.remove_prefix(1);
  if (!common::TakeNumber(name, 16, 16, item) || name != L"$") return {};
  return {static_cast<std::uint32_t>(process)};
}

// Spill files whose update was killed stay in the temporary folder; nothing else would
// ever remove them.
void RemoveLeftoverSpillFiles(const std::wstring& folder) {
  common::RemoveLeftovers(folder, kSpillFilePrefix, SpillFileOwner);
}

std::unique_ptr<TResItem> MakeDirectory(const TResKey& key) {
  auto dir = std::make_unique<TResItem>();
  dir->IsDir = true;
  if (key.Named)
    dir->Name = key.Name;
  else
    dir->Id = static_cast<std::int32_t>(key.Id);
  return dir;
}

// A leaf holding a copy of the bytes: in memory up to kMaxInMemoryLeafSize, else in the
// spill file. Nil when the spill file cannot be created or written (last error set).
std::unique_ptr<TResItem> MakeLeaf(TResSpill& spill, std::uint16_t language, std::uint32_t reserved,
                                   const void* buffer, std::uint32_t size) {
  auto leaf = std::make_unique<TResItem>();
  leaf->Id = language;
  leaf->Size = size;
  leaf->Reserved = reserved;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (size <= kMaxInMemoryLeafSize) {
    leaf->Data.assign(bytes, bytes + size);
    return leaf;
  }
  if (!spill.Append(*leaf, bytes, size, leaf->SpillOffset)) return nullptr;
  leaf->SpillFile = &spill;
  return leaf;
}

TResChildIndex* IndexOf(TResItem& dir) {
  if (dir.ChildIndex || dir.ChildIndexUnusable) return dir.ChildIndex.get();
  auto index = std::make_unique<TResChildIndex>();
  for (TResItem* child = dir.FirstChild.get(); child; child = child->Next.get()) {
    const auto id = static_cast<std::uint32_t>(child->Id);
    const bool fits =
        child->IsDir && (child->Name.empty() ? index->numeric.empty() || id > index->numeric.rbegin()->first
                                             : index->numeric.empty());
    if (!fits) {
      // A list read from a file in another order is searched by walking it.
      dir.ChildIndexUnusable = true;
      return nullptr;
    }
    if (child->Name.empty()) {
      index->numeric.emplace_hint(index->numeric.end(), id, child);
      continue;
    }
    if (index->lastNamed && NameSortsBefore(child->Name, index->lastNamed->Name)) index->namesInOrder = false;
    if (index->namesInOrder) index->named.emplace_hint(index->named.end(), child->Name, child);
    index->lastNamed = child;
  }
  if (!index->namesInOrder) index->named.clear();
  dir.ChildIndex = std::move(index);
  return dir.ChildIndex.get();
}

// The link that holds the named child at `at` (in an index whose names are in order), or
// the link behind the last named child for end().
TResLink& NamedLinkAt(TResItem& dir, TResChildIndex& index, TResChildIndex::NamedChildren::iterator at) {
  return at != index.named.begin() ? std::prev(at)->second->Next : dir.FirstChild;
}

// The link that holds the numeric child at `at`, or the final link for end().
TResLink& LinkAt(TResItem& dir, TResChildIndex& index, std::map<std::uint32_t, TResItem*>::iterator at) {
  if (at != index.numeric.begin()) return std::prev(at)->second->Next;
  return index.lastNamed ? index.lastNamed->Next : dir.FirstChild;
}

// The link before which a new directory child goes: named children first in name order
// (before those equal to it), then numeric ones by id.
TResLink* DirectoryInsertPosition(TResItem& parent, const TResItem& dir) {
  TResChildIndex* index = IndexOf(parent);
  TResLink* link = &parent.FirstChild;
  if (dir.Name.empty()) {
    const auto id = static_cast<std::uint32_t>(dir.Id);
    if (index) return &LinkAt(parent, *index, index->numeric.lower_bound(id));
    while (*link && (!(*link)->Name.empty() || static_cast<std::uint32_t>((*link)->Id) < id))
      link = &(*link)->Next;
  } else {
    if (index && index->namesInOrder) return &NamedLinkAt(parent, *index, index->named.lower_bound(dir.Name));
    while (*link && !(*link)->Name.empty() && NameSortsBefore((*link)->Name, dir.Name)) link = &(*link)->Next;
  }
  return link;
}

void LinkIn(TResLink& at, std::unique_ptr<TResItem> item) noexcept {
  item->Next = std::move(at);
  at = std::move(item);
}

// Links in a directory child at the position DirectoryInsertPosition gave.
TResItem* InsertDirEntry(TResItem& parent, std::unique_ptr<TResItem> dir, TResLink& at) {
  TResItem* raw = dir.get();
  TResChildIndex* index = parent.ChildIndex.get();
  if (index && raw->Name.empty())
    index->numeric.emplace(static_cast<std::uint32_t>(raw->Id), raw);
  else if (index && index->namesInOrder)
    index->named.emplace_hint(index->named.lower_bound(raw->Name), raw->Name, raw);
  if (raw->Name.empty())
    ++parent.NumberOfIdEntries;
  else
    ++parent.NumberOfNamedEntries;
  LinkIn(at, std::move(dir));
  if (index && !raw->Name.empty() && (!raw->Next || raw->Next->Name.empty())) index->lastNamed = raw;
  return raw;
}

// Takes a named child that is about to be unlinked out of its parent's index.
void UnindexNamed(TResItem& parent, const TResItem& item) {
  TResChildIndex* index = parent.ChildIndex.get();
  if (!index->namesInOrder) {
    // Without the names in order the child before it is not known: index again on demand.
    parent.ChildIndex.reset();
    return;
  }
  auto [at, end] = index->named.equal_range(item.Name);
  while (at != end && at->second != &item) ++at;
  if (&item == index->lastNamed)
    index->lastNamed = at == index->named.begin() ? nullptr : std::prev(at)->second;
  index->named.erase(at);
}

void InsertLanguageEntry(TResItem& nameDir, std::unique_ptr<TResItem> leaf) noexcept {
  TResLink* link = &nameDir.FirstChild;
  while (*link && static_cast<std::uint32_t>((*link)->Id) < static_cast<std::uint32_t>(leaf->Id))
    link = &(*link)->Next;
  LinkIn(*link, std::move(leaf));
  ++nameDir.NumberOfIdEntries;
}

// Removes the item held by the first link, then each ancestor that this leaves empty;
// the links run from the item up to the handle's Root, which is never removed.
void DeleteEntryChain(std::initializer_list<TResLink*> links) noexcept {
  TResLink* const* chain = links.begin();
  for (std::size_t i = 0; i + 1 < links.size(); ++i) {
    TResLink& itemLink = *chain[i];
    TResItem& parent = **chain[i + 1];
    std::uint32_t& count = itemLink->Name.empty() ? parent.NumberOfIdEntries : parent.NumberOfNamedEntries;
    if (count > 0) --count;
    if (parent.ChildIndex) {
      if (itemLink->Name.empty())
        parent.ChildIndex->numeric.erase(static_cast<std::uint32_t>(itemLink->Id));
      else
        UnindexNamed(parent, *itemLink);
    }
    std::unique_ptr<TResItem> dead = std::move(itemLink);
    itemLink = std::move(dead->Next);
    dead.reset();
    if (parent.FirstChild) break;
  }
}

// The link that holds the first directory child of that id or exactly that name, or the
// final link, which holds nil.
TResLink* FindChild(TResItem& parent, const TResKey& key) {
  TResLink* link = &parent.FirstChild;
  TResChildIndex* index = IndexOf(parent);
  if (!key.Named) {
    if (index) return &LinkAt(parent, *index, index->numeric.find(key.Id));
    while (*link &&
           !((*link)->IsDir && (*link)->Name.empty() && static_cast<std::uint32_t>((*link)->Id) == key.Id))
      link = &(*link)->Next;
    return link;
  }
  const std::wstring_view name(key.Name);
  if (index && index->namesInOrder) {
    // Exactly this name among those a file may hold twice.
    auto [at, end] = index->named.equal_range(name);
    while (at != end && at->second->Name != name) ++at;
    return at != end ? &NamedLinkAt(parent, *index, at) : &LinkAt(parent, *index, index->numeric.end());
  }
  while (*link && !((*link)->IsDir && !(*link)->Name.empty() && (*link)->Name == name)) {
    // In an indexed list the names end where the numeric children begin.
    if (index && (*link)->Name.empty()) return &LinkAt(parent, *index, index->numeric.end());
    link = &(*link)->Next;
  }
  return link;
}

struct Lookup {
  TResLink* type = nullptr;
  TResLink* name = nullptr;
  TResLink* language = nullptr;
};

Lookup FindEntry(TResUpdateHandle& h, const TResKey& resType, const TResKey& resName,
                 std::uint16_t language) {
  Lookup found;
  found.type = FindChild(*h.Root, resType);
  if (*found.type) found.name = FindChild(**found.type, resName);
  if (found.name && *found.name) found.language = FindLanguageEntry(found.name->get(), language);
  return found;
}

bool Holds(const TResLink* link) { return link != nullptr && *link != nullptr; }

// Deletion by the lookup's outcome: the leaf; with language 0 the whole name; with
// language 0 and name 0 the whole type.
void DeleteEntry(TResUpdateHandle& h, const Lookup& at, const TResKey& resName, std::uint16_t language) {
  if (Holds(at.language)) {
    DeleteEntryChain({at.language, at.name, at.type, &h.Root});
  } else if (Holds(at.name)) {
    if (language == 0) DeleteEntryChain({at.name, at.type, &h.Root});
  } else if (Holds(at.type) && language == 0 && !resName.Named && resName.Id == 0) {
    DeleteEntryChain({at.type, &h.Root});
  }
}

bool AddOrReplace(TResUpdateHandle& h, const Lookup& at, const TResKey& resType, const TResKey& resName,
                  std::uint16_t language, const void* buffer, std::uint32_t size) {
  if (Holds(at.language)) {
    // The new bytes go into a fresh leaf that takes the old one's place, so a failure
    // leaves the old bytes where they were.
    TResLink& link = *at.language;
    std::unique_ptr<TResItem> leaf = MakeLeaf(h.Spill, language, link->Reserved, buffer, size);
    if (!leaf) return false;
    leaf->Next = std::move(link->Next);
    link = std::move(leaf);
    return true;
  }
  // Everything that can fail comes first; the tree changes only once nothing can.
  std::unique_ptr<TResItem> leaf = MakeLeaf(h.Spill, language, 0, buffer, size);
  if (!leaf) return false;
  if (Holds(at.name)) {
    InsertLanguageEntry(**at.name, std::move(leaf));
    return true;
  }
  std::unique_ptr<TResItem> nameDir = MakeDirectory(resName);
  if (Holds(at.type)) {
    TResItem& type = **at.type;
    TResLink* position = DirectoryInsertPosition(type, *nameDir);
    InsertLanguageEntry(*InsertDirEntry(type, std::move(nameDir), *position), std::move(leaf));
    return true;
  }
  std::unique_ptr<TResItem> typeDir = MakeDirectory(resType);
  TResLink* position = DirectoryInsertPosition(*h.Root, *typeDir);
  InsertLanguageEntry(*nameDir, std::move(leaf));
  TResLink& nameLink = typeDir->FirstChild;
  InsertDirEntry(*typeDir, std::move(nameDir), nameLink);
  InsertDirEntry(*h.Root, std::move(typeDir), *position);
  return true;
}

}  // namespace

TResItem::~TResItem() {
  FreeResourceTree(FirstChild);
  // Siblings are released one after the other, not by recursion along Next.
  std::unique_ptr<TResItem> next = std::move(Next);
  while (next) next = std::move(next->Next);
  if (SpillFile) SpillFile->Release(SpillOffset, Size);
}

bool TResSpill::Append(const TResItem& owner, const void* bytes, std::uint32_t size, std::uint64_t& offset) {
  if (!File) {
    FileName = TempFileName(&owner);
    File = common::File::Open(FileName, common::FileAccess::ReadWrite, common::kShareNone,
                              common::FileCreation::CreateAlways);
    if (!File) return false;
    End = 0;
    Free.clear();
  }
  // The smallest freed extent that takes the bytes, else the end of the file.
  auto fit = Free.end();
  for (auto it = Free.begin(); it != Free.end(); ++it)
    if (it->second >= size && (fit == Free.end() || it->second < fit->second)) fit = it;
  const std::uint64_t at = fit != Free.end() ? fit->first : End;
  // A write that failed half-way is overwritten by a later one.
  if (!File.Seek(at) || !File.Write(bytes, size)) {
    if (Users == 0) Discard();
    return false;
  }
  if (fit != Free.end()) {
    const std::uint64_t rest = fit->second - size;
    Free.erase(fit);
    if (rest > 0) Free.emplace(at + size, rest);
  } else {
    End += size;
  }
  offset = at;
  ++Users;
  return true;
}

void TResSpill::Release(std::uint64_t offset, std::uint64_t size) {
  if (Users > 0) --Users;
  if (Users == 0) {
    Discard();
    return;
  }
  // Merge the extent with its free neighbours; what ends the file is cut off.
  auto next = Free.lower_bound(offset);
  if (next != Free.end() && next->first == offset + size) {
    size += next->second;
    next = Free.erase(next);
  }
  if (next != Free.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == offset) {
      offset = previous->first;
      size += previous->second;
      Free.erase(previous);
    }
  }
  if (offset + size < End) {
    Free.emplace(offset, size);
    return;
  }
  End = offset;
  const std::uint32_t error = common::GetLastError();
  File.SetSize(End);  // only gives the disk space back; the file works either way
  common::SetLastError(error);
}

void TResSpill::Discard() {
  Users = 0;
  End = 0;
  Free.clear();
  if (!File) return;
  const std::uint32_t error = common::GetLastError();
  File.Drop();
  common::RemoveFile(FileName);
  common::SetLastError(error);
}

TResSpill::~TResSpill() { Discard(); }

void FreeResourceTree(TResLink& List) {
  while (List) {
    std::unique_ptr<TResItem> node = std::move(List);
    List = std::move(node->Next);
  }
}

std::optional<std::uint32_t> GetNtHeaders(const std::uint8_t* Base, std::uint64_t Size) {
  if (Base == nullptr || Size < pe::kDosHeaderSize || Get16(Base) != pe::kDosMagic) return std::nullopt;
  const std::uint32_t lfanew = Get32(Base + pe::kDosLfanew);
  if (std::uint64_t{lfanew} + 4 > Size || Get32(Base + lfanew) != pe::kPeSignature) return std::nullopt;
  return lfanew;
}

common::File OpenFileWide(const wchar_t* FileName, bool ReadWrite, bool Create) {
  return common::File::Open(FileName, ReadWrite ? common::FileAccess::ReadWrite : common::FileAccess::Read,
                            ReadWrite ? common::kShareNone : (common::kShareRead | common::kShareWrite),
                            Create ? common::FileCreation::CreateAlways : common::FileCreation::OpenExisting);
}

TResUpdateHandle* BeginResourceUpdate(const wchar_t* FileName, ResBool DeleteExisting) {
  std::uint32_t error = common::kErrorSuccess;
  try {
    if (FileName == nullptr) {
      common::SetLastError(common::kErrorInvalidParameter);
      return nullptr;
    }
    auto h = std::make_unique<TResUpdateHandle>();
    // The name is resolved now, so that End writes this module wherever the current folder
    // has moved by then. The claim keeps other updates out until End has put the new
    // content in place, also in the moment when the module itself is no longer held.
    if (h->Replacement.Inspect(FileName) && h->Replacement.Claim())
      h->FileHandle = OpenFileWide(h->Replacement.TargetPath().c_str(), true, false);
    // What a killed in-place replacement of the module saved goes back before its bytes
    // are read.
    if (h->FileHandle && !common::RemoveLeftoverReplacements(h->Replacement.TargetPath(), &h->FileHandle)) {
      const std::uint32_t failure = common::GetLastError();
      h->FileHandle = common::File();
      common::SetLastError(failure);
    }
    if (h->FileHandle) RemoveLeftoverSpillFiles(common::TempFolder());
    if (h->FileHandle) h->View = common::FileView::Load(h->FileHandle, kReadModulesUpTo);
    if (!h->View) {
      error = common::GetLastError();
    } else if (h->View.size() > 0x7FFFFFFF) {
      // Offsets inside a module are 32-bit and the file is rewritten whole.
      error = common::kErrorFileTooLarge;
    } else {
      error = LocateResourceSection(h->View.data(), h->View.size(), h->NtHeaders, h->ResourceSection,
                                    h->DebugDirectory);
    }
    if (error == common::kErrorSuccess) {
      h->Root = std::make_unique<TResItem>();
      h->Root->IsDir = true;
      if (DeleteExisting == kResFalse) {
        const SectionInfo s = ReadSectionInfo(h->View.data(), h->NtHeaders, h->ResourceSection);
        TreeReader reader(h->View.data() + s.PointerToRawData, s.SizeOfRawData, s.VirtualAddress);
        if (!reader.ReadDirectory(*h->Root, 0, 0))
          error = reader.TooLarge() ? common::kErrorNotEnoughMemory : common::kErrorInvalidData;
      }
    }
    if (error == common::kErrorSuccess) return h.release();
    h.reset();
  } catch (const std::bad_alloc&) {
    error = common::kErrorNotEnoughMemory;
  } catch (...) {
    error = common::kErrorGenFailure;
  }
  common::SetLastError(error);
  return nullptr;
}

ResBool UpdateResourceEntry(TResUpdateHandle* Handle, const wchar_t* ResType, const wchar_t* ResName,
                            std::uint16_t Language, const void* Buffer, std::uint32_t Size) {
  if (Handle == nullptr) return kResTrue;
  for (const wchar_t* typeOrName : {ResType, ResName}) {
    if (IsResourceIdArg(typeOrName)) continue;
    // An empty name would be taken for a numeric entry; the section stores a name's length
    // in 16 bits, so a longer one could never be written.
    const std::size_t length = std::wstring_view(typeOrName).size();
    if (length == 0 || length > kMaxNameLength) {
      common::SetLastError(length == 0 ? common::kErrorInvalidParameter : common::kErrorInvalidData);
      return kResFalse;
    }
  }
  try {
    const TResKey type = KeyOf(ResType), name = KeyOf(ResName);
    const Lookup at = FindEntry(*Handle, type, name, Language);
    if (Buffer == nullptr) {
      DeleteEntry(*Handle, at, name, Language);
      return kResTrue;
    }
    return AddOrReplace(*Handle, at, type, name, Language, Buffer, Size) ? kResTrue : kResFalse;
  } catch (const std::bad_alloc&) {
    common::SetLastError(common::kErrorNotEnoughMemory);
  } catch (...) {
    common::SetLastError(common::kErrorGenFailure);
  }
  return kResFalse;
}

ResBool GetResourceEntry(TResUpdateHandle* Handle, const wchar_t* ResType, const wchar_t* ResName,
                         std::uint16_t Language, const void** Buffer, std::uint32_t* Size) {
  if (Buffer) *Buffer = nullptr;
  if (Size) *Size = 0;
  if (Handle == nullptr) return kResFalse;
  try {
    const Lookup at = FindEntry(*Handle, KeyOf(ResType), KeyOf(ResName), Language);
    if (!Holds(at.language)) return kResFalse;
    if (Buffer) *Buffer = (*at.language)->MappedData;
    if (Size) *Size = (*at.language)->Size;
    return kResTrue;
  } catch (const std::bad_alloc&) {
    common::SetLastError(common::kErrorNotEnoughMemory);
    return kResFalse;
  }
}

TResItem* RootOf(TResUpdateHandle* Handle) { return Handle ? Handle->Root.get() : nullptr; }

TResLink* FindDirEntry(TResItem* Parent, const wchar_t* ResTypeOrName) {
  return FindChild(*Parent, KeyOf(ResTypeOrName));
}

TResLink* FindLanguageEntry(TResItem* NameDir, std::uint16_t Language) {
  TResLink* link = &NameDir->FirstChild;
  while (*link && ((*link)->IsDir || static_cast<std::uint32_t>((*link)->Id) != Language))
    link = &(*link)->Next;
  return link;
}

bool CopyLeafBytes(TResItem& Leaf, std::vector<std::uint8_t>& Bytes) {
  if (Leaf.MappedData != nullptr) {
    Bytes.assign(Leaf.MappedData, Leaf.MappedData + Leaf.Size);
    return true;
  }
  if (Leaf.SpillFile) {
    Bytes.resize(Leaf.Size);
    return Leaf.SpillFile->File.Seek(Leaf.SpillOffset) &&
           Leaf.SpillFile->File.ReadExact(Bytes.data(), Bytes.size());
  }
  Bytes = Leaf.Data;
  return true;
}

std::wstring IntToPaddedHex(std::uint64_t Value, int Digits) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring digits;
  do {
    digits.insert(digits.begin(), kDigits[Value & 0xF]);
    Value >>= 4;
  } while (Value != 0);
  if (static_cast<int>(digits.size()) < Digits)
    digits.insert(0, static_cast<std::size_t>(Digits) - digits.size(), L'0');
  return L"$" + digits;
}

std::wstring TempFileNameFor(const std::wstring& Folder, std::uint32_t ProcessId, std::uintptr_t Address) {
  std::wstring name = Folder;
  if (!name.empty() && name.back() != L'\\' && name.back() != L'/') name += L'\\';
  // The whole address, so that items of a 64-bit process never share a name.
  return name + L"$vix$res" + IntToPaddedHex(ProcessId, 8) + IntToPaddedHex(Address, 1) + L"$";
}

std::wstring TempFileNameIn(const std::wstring& Folder, const TResItem* Item) {
  return TempFileNameFor(Folder, common::CurrentProcessId(), reinterpret_cast<std::uintptr_t>(Item));
}

std::wstring TempFileName(const TResItem* Item) { return TempFileNameIn(common::TempFolder(), Item); }

std::uint32_t AlignUp(std::uint32_t Value, std::uint32_t Alignment) {
  return static_cast<std::uint32_t>(AlignUp64(Value, Alignment));
}

std::uint64_t AlignUp64(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

}  // namespace resupdate
