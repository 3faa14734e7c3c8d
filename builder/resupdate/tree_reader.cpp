// Reading the resource directory of a module into the tree.
#include <unordered_set>

#include "builder/resupdate/child_index.h"

namespace resupdate {
namespace {

using pe::Get16;
using pe::Get32;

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

}  // namespace

std::uint32_t ReadResourceTree(const std::uint8_t* section, std::uint32_t size, std::uint32_t rva,
                               TResItem& root) {
  TreeReader reader(section, size, rva);
  if (reader.ReadDirectory(root, 0, 0)) return common::kErrorSuccess;
  return reader.TooLarge() ? common::kErrorNotEnoughMemory : common::kErrorInvalidData;
}

}  // namespace resupdate
