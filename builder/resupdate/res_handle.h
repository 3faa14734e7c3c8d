#pragma once
// What the updater's source files share about an open update.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/resupdate/pe_format.h"
#include "builder/resupdate/res_update.h"
#include "common/file_system.h"

namespace resupdate {

// One temporary file holds the bytes of every leaf above kMaxInMemoryLeafSize, one
// after the other; the extent of a replaced or deleted leaf is used again (and cut off
// when it ends the file), and the file is deleted as soon as no leaf uses it any more.
// (A file per leaf costs a file creation per resource, which dominates an update of
// many large ones.)
struct TResSpill {
  ~TResSpill();
  // Stores the bytes and gives their offset; false with the last error set.
  bool Append(const TResItem& owner, const void* bytes, std::uint32_t size, std::uint64_t& offset);
  // The leaf that held these bytes is gone.
  void Release(std::uint64_t offset, std::uint64_t size);
  // Closes and deletes the file.
  void Discard();

  std::wstring FileName;
  common::File File;
  std::uint64_t End = 0;
  std::uint64_t Users = 0;
  std::map<std::uint64_t, std::uint64_t> Free;  // offset -> length of extents no leaf uses
};

// Where the debug directory's whole entries lie in the file; no entries when there is none.
struct DebugDirectoryPlace {
  std::uint64_t offset = 0;
  std::uint32_t entries = 0;
};

// The numbered RT_ICON names of an update as the icon-group loader last saw them, so
// that each new image id is found without walking every image. It stands for the tree
// only while the RT_ICON directory is the one it was made from and holds as many
// numbered names; otherwise the loader makes it again.
struct TIconIdSet {
  const TResItem* IconType = nullptr;
  std::uint32_t Entries = 0;
  std::vector<std::uint64_t> Used;  // one bit per id; empty until first made
};

// Members are released in reverse order: the tree first, then the spill file, the view
// and the module file.
struct TResUpdateHandle {
  pe::ByteRange Module() const { return pe::ByteRange(View.data(), View.size()); }

  common::FileReplacement Replacement;  // knows the module's full name and holds its claim from Begin on
  common::File FileHandle;
  common::FileView View;
  TResSpill Spill;
  std::uint32_t NtHeaders = 0;        // offset of the NT headers in View
  std::uint32_t ResourceSection = 0;  // index of the resource section in the section table
  DebugDirectoryPlace DebugDirectory;
  TIconIdSet IconIds;
  std::unique_ptr<TResItem> Root;
};

// The values of one section header.
struct SectionInfo {
  std::uint32_t VirtualSize = 0;
  std::uint32_t VirtualAddress = 0;
  std::uint32_t SizeOfRawData = 0;
  std::uint32_t PointerToRawData = 0;
};

inline std::uint32_t SectionHeaderOffset(std::uint32_t ntHeaders, std::uint32_t index) {
  return ntHeaders + pe::kSectionTable + pe::kSectionHeaderSize * index;
}

inline SectionInfo ReadSectionInfo(const pe::ByteRange& file, std::uint32_t ntHeaders, std::uint32_t index) {
  const std::uint64_t s = SectionHeaderOffset(ntHeaders, index);
  return {file.Get32(s + pe::kVirtualSize), file.Get32(s + pe::kVirtualAddress),
          file.Get32(s + pe::kSizeOfRawData), file.Get32(s + pe::kPointerToRawData)};
}

std::uint64_t AlignUp64(std::uint64_t value, std::uint64_t alignment);

// How many of the 16 data directories the loader reads (NumberOfRvaAndSizes, at most 16).
inline int DataDirectoryCount(const pe::ByteRange& file, std::uint32_t ntHeaders) {
  const std::uint32_t count = file.Get32(ntHeaders + pe::kNumberOfRvaAndSizes);
  return count < pe::kDataDirectoryCount ? static_cast<int>(count) : pe::kDataDirectoryCount;
}

// How many bytes of addresses a section takes once mapped: its virtual size (its raw size
// when that is 0) in whole pages. Raw bytes beyond the virtual size are not mapped, and
// the next section may start right behind them.
inline std::uint64_t VirtualExtent(const SectionInfo& s, std::uint32_t sectionAlignment) {
  return AlignUp64(s.VirtualSize != 0 ? s.VirtualSize : s.SizeOfRawData, sectionAlignment);
}

// How the image's addresses change around the rewritten resource section.
struct AddressLayout {
  std::uint32_t virtualSize = 0;  // the resource section's new VirtualSize
  std::uint32_t sizeOfImage = 0;
  std::uint32_t movedFrom = 0;  // the lowest address that moves, when anything does
  std::int64_t shift = 0;       // how far everything from movedFrom on moves; 0: nothing moves
};
// Plans the addresses for a resource section of `newSize` bytes. Nothing moves while the
// section fits the addresses up to the next section; past them the sections behind move,
// but only where nothing holds their addresses (kErrorBadExeFormat otherwise).
std::uint32_t PlanAddressLayout(const pe::ByteRange& file, std::uint32_t ntHeaders,
                                std::uint32_t resourceIndex, std::uint64_t newSize, AddressLayout& layout);

// Offset of the NT headers when the bytes start with an MZ header whose e_lfanew leads
// to a "PE\0\0" signature inside them.
std::optional<std::uint32_t> GetNtHeaders(const pe::ByteRange& file);

// The common::File open modes the updater uses: read-write without sharing, or
// read-only while others may read and write.
common::File OpenFileWide(const wchar_t* FileName, bool ReadWrite, bool Create);

// What a type or name argument stands for: an id, or a name as it is stored.
struct TResKey {
  bool Named = false;
  std::uint32_t Id = 0;
  std::wstring Name;  // in the loader's capitals
};
TResKey KeyOf(const wchar_t* typeOrName);

// Finds the resource section of a module (module_layout.cpp): 0 or the Win32 code of the
// reason it cannot be rewritten.
std::uint32_t LocateResourceSection(const pe::ByteRange& file, std::uint32_t& ntHeaders,
                                    std::uint32_t& sectionIndex, DebugDirectoryPlace& debugPlace);
// Reads the resource directory at the start of the section's raw data into `root`,
// trusting nothing in it (tree_reader.cpp); 0 or the Win32 code of the failure.
std::uint32_t ReadResourceTree(const pe::ByteRange& section, std::uint32_t rva, TResItem& root);
// Removes the spill files that killed updates left in `folder` (temp_names.cpp).
void RemoveLeftoverSpillFiles(const std::wstring& folder);

// The child index (child_index.cpp). IndexOf makes it on first use; nil for a list read
// from a file in another order than the tree's, which is walked instead.
TResChildIndex* IndexOf(TResItem& dir);
// The link that holds the first directory child of that id or exactly that name, or the
// final link, which holds nil.
TResLink* FindChild(TResItem& parent, const TResKey& key);
// The link before which a new directory child goes: named children first in name order
// (before those equal to it), then numeric ones by id.
TResLink* DirectoryInsertPosition(TResItem& parent, const TResItem& dir);
// Links in a directory child at the position DirectoryInsertPosition gave.
TResItem* InsertDirEntry(TResItem& parent, std::unique_ptr<TResItem> dir, TResLink& at);
// Takes a child that is about to be unlinked out of its parent's index.
void UnindexChild(TResItem& parent, const TResItem& item);
void LinkIn(TResLink& at, std::unique_ptr<TResItem> item) noexcept;

// The changes to the tree (tree_edits.cpp), by the links a lookup gives.
struct Lookup {
  TResLink* type = nullptr;
  TResLink* name = nullptr;
  TResLink* language = nullptr;
};
inline bool Holds(const TResLink* link) { return link != nullptr && *link != nullptr; }
Lookup FindEntry(TResUpdateHandle& h, const TResKey& resType, const TResKey& resName, std::uint16_t language);
// Deletion by the lookup's outcome: the leaf; with language 0 the whole name; with
// language 0 and name 0 the whole type.
void DeleteEntry(TResUpdateHandle& h, const Lookup& at, const TResKey& resName, std::uint16_t language);
// False (last error set) when the bytes cannot be stored; the tree is unchanged then.
bool AddOrReplace(TResUpdateHandle& h, const Lookup& at, const TResKey& resType, const TResKey& resName,
                  std::uint16_t language, const void* buffer, std::uint32_t size);

// Whether name `a` sorts before name `b` in the tree's order of named entries.
bool NameSortsBefore(std::wstring_view a, std::wstring_view b);

}  // namespace resupdate
