// Reading the resource directory of a module into the tree.
#include <unordered_set>

#include "builder/resupdate/child_index.h"

namespace resupdate {
namespace {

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
  TreeReader(const pe::ByteRange& section, std::uint32_t rva)
      : section_(section),
        rva_(rva),
        budget_(kTreeBytesPerSectionByte * section.size() + kTreeBytesAllowance) {}

  // Whether reading stopped because the tree would outgrow what the section can hold.
  bool TooLarge() const { return tooLarge_; }

  bool ReadDirectory(TResItem& dir, std::uint32_t offset, int depth) {
    if (depth > kMaxDirectoryDepth || !visited_.insert(offset).second) return false;
    if (!Fits(offset, pe::kResDirHeaderSize)) return false;
    const std::uint64_t table = offset;
    const std::uint32_t named = section_.Get16(table + 12);
    const std::uint32_t ids = section_.Get16(table + 14);
    if (!Fits(offset + std::uint64_t{pe::kResDirHeaderSize},
              std::uint64_t{pe::kResDirEntrySize} * (named + ids)))
      return false;
    dir.IsDir = true;
    dir.Characteristics = section_.Get32(table);
    dir.TimeDateStamp = section_.Get32(table + 4);
    dir.MajorVersion = section_.Get16(table + 8);
    dir.MinorVersion = section_.Get16(table + 10);
    dir.NumberOfNamedEntries = named;
    dir.NumberOfIdEntries = ids;

    TResLink* link = &dir.FirstChild;
    for (std::uint32_t i = 0; i < named + ids; ++i) {
      const std::uint64_t entry = table + pe::kResDirHeaderSize + pe::kResDirEntrySize * i;
      const std::uint32_t nameField = section_.Get32(entry);
      const std::uint32_t offsetField = section_.Get32(entry + 4);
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
  bool Fits(std::uint64_t offset, std::uint64_t length) const { return section_.Holds(offset, length); }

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
    const std::uint32_t length = section_.Get16(offset);
    // An empty name would make a named entry that counts as a numeric one.
    if (length == 0 || !Fits(offset + 2ull, 2ull * length)) return false;
    if (!Spend(std::uint64_t{sizeof(wchar_t)} * length)) return false;
    name.resize(length);
    for (std::uint32_t i = 0; i < length; ++i)
      name[i] = static_cast<wchar_t>(section_.Get16(offset + 2 + 2 * i));
    return true;
  }

  bool ReadLeaf(TResItem& leaf, std::uint32_t offset) const {
    if (!Fits(offset, pe::kResDataEntrySize)) return false;
    const std::uint64_t entry = offset;
    const std::uint32_t dataRva = section_.Get32(entry);
    const std::uint32_t size = section_.Get32(entry + 4);
    if (dataRva < rva_ || !Fits(dataRva - rva_, size)) return false;
    leaf.IsDir = false;
    leaf.MappedData = section_.At(dataRva - rva_, size);
    leaf.Size = size;
    leaf.CodePage = section_.Get32(entry + 8);
    leaf.Reserved = section_.Get32(entry + 12);
    return true;
  }

  pe::ByteRange section_;
  std::uint32_t rva_;
  std::uint64_t budget_;
  bool tooLarge_ = false;
  std::unordered_set<std::uint32_t> visited_;
};

}  // namespace

std::uint32_t ReadResourceTree(const pe::ByteRange& section, std::uint32_t rva, TResItem& root) {
  TreeReader reader(section, rva);
  if (reader.ReadDirectory(root, 0, 0)) return common::kErrorSuccess;
  return reader.TooLarge() ? common::kErrorNotEnoughMemory : common::kErrorInvalidData;
}

}  // namespace resupdate
