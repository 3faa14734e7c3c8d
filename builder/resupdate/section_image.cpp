// The image of the new resource section: its tables, names and the order of its data.
#include "builder/resupdate/module_writing.h"

namespace resupdate {
namespace {

using pe::Put16;
using pe::Put32;

// Running byte totals of the image's three regions: directory tables with data entries, name
// strings, and leaf data with each leaf padded to 4 bytes.
struct TreeSizes {
  std::uint64_t dir = 0;
  std::uint64_t name = 0;
  std::uint64_t data = 0;
};

// Adds the node's and its subtree's sizes; false when the tree does not fit the format
// (a count or a name beyond 16 bits, counts that disagree with the children).
bool MeasureResourceTree(const TResItem& node, TreeSizes& sizes) {
  if (!node.IsDir) {
    sizes.dir += pe::kResDataEntrySize;
    // A leaf of Size 5 adds 8 here, so the next leaf's data starts on a 4-byte boundary.
    sizes.data += AlignUp64(node.Size, 4);
    return true;
  }
  // The counts are written by Put16, so larger ones cannot be represented.
  if (node.NumberOfNamedEntries > 0xFFFF || node.NumberOfIdEntries > 0xFFFF) return false;
  sizes.dir += pe::kResDirHeaderSize +
               std::uint64_t{pe::kResDirEntrySize} * (node.NumberOfNamedEntries + node.NumberOfIdEntries);
  std::uint32_t index = 0;
  for (const TResItem* child = node.FirstChild.get(); child; child = child->Next.get(), ++index) {
    const bool named = index < node.NumberOfNamedEntries;
    // Children must be named first, then numbered, and a child is named exactly when its Name is
    // non-empty; the name's length prefix is 16 bits.
    if (named != !child->Name.empty() || child->Name.size() > 0xFFFF) return false;
    // A 2-byte length, then one 2-byte unit per character: "ABC" adds 8.
    if (named) sizes.name += 2 + 2 * std::uint64_t{child->Name.size()};
    if (!MeasureResourceTree(*child, sizes)) return false;
  }
  // Without this, the counts written to the table would not match the entries that are filled in.
  return index == node.NumberOfNamedEntries + node.NumberOfIdEntries;
}

// Writes the tree using three cursors: dirPos_ for tables and data entries, namePos_ for names
// after all tables, and dataPos_ for where the next leaf's bytes will lie. Only offsets go into
// the buffer; the leaves are recorded so their bytes can be written in the same order. The sizes
// must come from MeasureResourceTree on the same tree.
class ImageBuilder {
 public:
  ImageBuilder(SectionImage& image, std::uint32_t rva, const TreeSizes& sizes)
      : image_(image),
        rva_(rva),
        dirPos_(0),
        namePos_(sizes.dir),
        dataPos_(AlignUp64(sizes.dir + sizes.name, 4)) {
    // The buffer holds tables and names only, zero-filled so any padding reads as zero.
    image_.directory.assign(static_cast<std::size_t>(dataPos_), 0);
  }

  // Depth first: a directory's table, then each child's table or data entry followed by
  // the child's subtree.
  void WriteResourceTree(TResItem& node) {
    std::uint8_t* at = image_.directory.data() + dirPos_;
    if (!node.IsDir) {
      // The RVA of the leaf's bytes is the section RVA plus their offset in the image.
      Put32(at, static_cast<std::uint32_t>(rva_ + dataPos_));
      Put32(at + 4, node.Size);
      Put32(at + 8, node.CodePage);
      Put32(at + 12, node.Reserved);
      dirPos_ += pe::kResDataEntrySize;
      // Leaves are listed in the order their data offsets were given, so the writer must write
      // them in this order.
      image_.leaves.push_back(&node);
      dataPos_ += AlignUp64(node.Size, 4);
      return;
    }
    Put32(at, node.Characteristics);
    Put32(at + 4, node.TimeDateStamp);
    Put16(at + 8, node.MajorVersion);
    Put16(at + 10, node.MinorVersion);
    Put16(at + 12, node.NumberOfNamedEntries);
    Put16(at + 14, node.NumberOfIdEntries);
    const std::uint64_t entries = dirPos_ + pe::kResDirHeaderSize;
    // The slots of all the children's entries are reserved before any child is written, so each
    // child's table follows this table's entries.
    dirPos_ =
        entries + std::uint64_t{pe::kResDirEntrySize} * (node.NumberOfNamedEntries + node.NumberOfIdEntries);
    std::uint32_t index = 0;
    for (TResItem* child = node.FirstChild.get(); child; child = child->Next.get(), ++index) {
      std::uint8_t* entry = image_.directory.data() + entries + pe::kResDirEntrySize * index;
      if (index < node.NumberOfNamedEntries) {
        // High bit set: a named entry whose field holds the name's offset in the section.
        Put32(entry, static_cast<std::uint32_t>(namePos_) | pe::kHighBit);
        std::uint8_t* name = image_.directory.data() + namePos_;
        Put16(name, static_cast<std::uint32_t>(child->Name.size()));
        for (std::size_t i = 0; i < child->Name.size(); ++i)
          Put16(name + 2 + 2 * i, static_cast<std::uint16_t>(child->Name[i]));
        namePos_ += 2 + 2 * child->Name.size();
      } else {
        Put32(entry, static_cast<std::uint32_t>(child->Id));
      }
      // The child is written next at dirPos_, so its table or data entry lands at exactly this
      // offset; the high bit marks a subdirectory.
      Put32(entry + 4, static_cast<std::uint32_t>(dirPos_) | (child->IsDir ? pe::kHighBit : 0));
      WriteResourceTree(*child);
    }
  }

  std::uint64_t End() const { return dataPos_; }

 private:
  SectionImage& image_;
  std::uint64_t rva_;
  std::uint64_t dirPos_;
  std::uint64_t namePos_;
  std::uint64_t dataPos_;
};

}  // namespace

bool BuildResourceImage(std::uint32_t rva, TResItem& root, SectionImage& image) {
  TreeSizes sizes;
  if (!MeasureResourceTree(root, sizes)) {
    common::SetLastError(common::kErrorInvalidData);
    return false;
  }
  // Total image size, the same value End returns after writing.
  const std::uint64_t n = AlignUp64(sizes.dir + sizes.name, 4) + sizes.data;
  // Data entry RVAs are 32-bit, so the image must end below the 4 GiB address limit.
  if (n > kMaxModuleSize || rva + n > 0xFFFFFFFF) {
    common::SetLastError(common::kErrorFileTooLarge);
    return false;
  }
  ImageBuilder builder(image, rva, sizes);
  builder.WriteResourceTree(root);
  image.size = builder.End();
  return true;
}

}  // namespace resupdate
