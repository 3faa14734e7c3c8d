// EndResourceUpdate: lays the tree out as a new resource section and writes the module
// with it.
//
// The new module is written beside the old one and then takes its place (see
// common::FileReplacement), so whatever fails on the way (a full disk, an unreadable spill
// file, a refused rename) leaves the old file exactly as it was, and the module keeps its
// attributes, links and names. Every resource's bytes are copied once, straight into
// their place in the new file, and the checksum is summed while the bytes go out.
#include <algorithm>
#include <bit>
#include <new>

#include "builder/resupdate/res_handle.h"

namespace resupdate {
namespace {

using pe::Get16;
using pe::Get32;
using pe::Put16;
using pe::Put32;

static_assert(std::endian::native == std::endian::little, "the checksum sums little-endian words in place");

constexpr std::uint64_t kMaxModuleSize = 0x7FFFFFFF;

// The PE image checksum's running sum of 16-bit little-endian words. The sum is kept
// wide and folded at the end: folding the carry back after every word, as the checksum
// is defined, gives the same value.
class ChecksumSum {
 public:
  void Add(const std::uint8_t* p, std::size_t n) {
    if (n == 0) return;
    if (odd_) {
      sum_ += std::uint64_t{*p} << 8;
      ++p;
      --n;
      odd_ = false;
    }
    while (n >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p, 8);
      sum_ += (v & 0xFFFFFFFF) + (v >> 32);
      p += 8;
      n -= 8;
      Fold32();
    }
    while (n >= 2) {
      sum_ += Get16(p);
      p += 2;
      n -= 2;
    }
    if (n == 1) {
      sum_ += *p;
      odd_ = true;
    }
  }

  std::uint32_t Folded() const {
    std::uint64_t s = sum_;
    while (s >> 16) s = (s & 0xFFFF) + (s >> 16);
    return static_cast<std::uint32_t>(s);
  }

 private:
  // Two 32-bit halves carry two words each; 0x10000 counts as 1 once folded.
  void Fold32() {
    if (sum_ >> 62) sum_ = (sum_ & 0xFFFFFFFF) + (sum_ >> 32);
  }

  std::uint64_t sum_ = 0;
  bool odd_ = false;
};

// A 32-bit value to put at a file offset of the new module while it is written.
struct Patch {
  std::uint64_t offset;
  std::uint32_t value;
};

// Writes the new module sequentially through one buffer, applying patches and summing
// the checksum on the way; the checksum goes into the field at `checksumAt` (zero until
// then) at the end.
class ModuleWriter {
 public:
  ModuleWriter(common::File& out, std::uint64_t fileSize, std::uint64_t checksumAt,
               std::vector<Patch> patches)
      : out_(out), fileSize_(fileSize), checksumAt_(checksumAt), patches_(std::move(patches)) {
    buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kBufferSize)));
  }

  bool Put(const std::uint8_t* p, std::uint64_t n) {
    while (n > 0) {
      if (used_ == buffer_.size() && !FlushBuffer()) return false;
      const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(n, buffer_.size() - used_));
      std::memcpy(buffer_.data() + used_, p, chunk);
      used_ += chunk;
      p += chunk;
      n -= chunk;
    }
    return true;
  }

  bool PutZeros(std::uint64_t n) {
    while (n > 0) {
      if (used_ == buffer_.size() && !FlushBuffer()) return false;
      const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(n, buffer_.size() - used_));
      std::memset(buffer_.data() + used_, 0, chunk);
      used_ += chunk;
      n -= chunk;
    }
    return true;
  }

  bool PutFromFile(common::File& in, std::uint64_t offset, std::uint64_t n) {
    if (!in.Seek(offset)) return false;
    while (n > 0) {
      if (used_ == buffer_.size() && !FlushBuffer()) return false;
      const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(n, buffer_.size() - used_));
      if (!in.ReadExact(buffer_.data() + used_, chunk)) return false;
      used_ += chunk;
      n -= chunk;
    }
    return true;
  }

  // Writes what is left and the checksum. A module that the buffer holds whole gets its
  // checksum before its one write; a larger one over the field afterwards.
  bool Finish() {
    if (flushed_ == 0) {
      SumBuffer();
      Put32(buffer_.data() + checksumAt_, Checksum());
      return WriteBuffer();
    }
    std::uint8_t checksum[4];
    if (!FlushBuffer()) return false;
    Put32(checksum, Checksum());
    return out_.Seek(checksumAt_) && out_.Write(checksum, 4);
  }

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;

  std::uint32_t Checksum() const { return static_cast<std::uint32_t>(sum_.Folded() + fileSize_); }

  void SumBuffer() {
    const std::uint64_t end = flushed_ + used_;
    for (const Patch& patch : patches_) {
      for (std::uint64_t k = 0; k < 4; ++k) {
        const std::uint64_t at = patch.offset + k;
        if (at >= flushed_ && at < end)
          buffer_[at - flushed_] = static_cast<std::uint8_t>(patch.value >> (8 * k));
      }
    }
    sum_.Add(buffer_.data(), used_);
  }

  bool WriteBuffer() {
    if (!out_.Write(buffer_.data(), used_)) return false;
    flushed_ += used_;
    used_ = 0;
    return true;
  }

  bool FlushBuffer() {
    if (used_ == 0) return true;
    SumBuffer();
    return WriteBuffer();
  }

  common::File& out_;
  std::uint64_t fileSize_;
  std::uint64_t checksumAt_;
  std::vector<Patch> patches_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  std::uint64_t flushed_ = 0;
  ChecksumSum sum_;
};

// The directory part of the new section (tables, data entries, names, padding to 4)
// and the leaves in the order their bytes follow it.
struct SectionImage {
  std::vector<std::uint8_t> directory;
  std::vector<TResItem*> leaves;
  std::uint64_t size = 0;  // N: directory part plus every leaf rounded up to 4
};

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
    sizes.data += AlignUp64(node.Size, 4);
    return true;
  }
  if (node.NumberOfNamedEntries > 0xFFFF || node.NumberOfIdEntries > 0xFFFF) return false;
  sizes.dir += pe::kResDirHeaderSize +
               std::uint64_t{pe::kResDirEntrySize} * (node.NumberOfNamedEntries + node.NumberOfIdEntries);
  std::uint32_t index = 0;
  for (const TResItem* child = node.FirstChild.get(); child; child = child->Next.get(), ++index) {
    const bool named = index < node.NumberOfNamedEntries;
    if (named != !child->Name.empty() || child->Name.size() > 0xFFFF) return false;
    if (named) sizes.name += 2 + 2 * std::uint64_t{child->Name.size()};
    if (!MeasureResourceTree(*child, sizes)) return false;
  }
  return index == node.NumberOfNamedEntries + node.NumberOfIdEntries;
}

class ImageBuilder {
 public:
  ImageBuilder(SectionImage& image, std::uint32_t rva, const TreeSizes& sizes)
      : image_(image),
        rva_(rva),
        dirPos_(0),
        namePos_(sizes.dir),
        dataPos_(AlignUp64(sizes.dir + sizes.name, 4)) {
    image_.directory.assign(static_cast<std::size_t>(dataPos_), 0);
  }

  // Depth first: a directory's table, then each child's table or data entry followed by
  // the child's subtree.
  void WriteResourceTree(TResItem& node) {
    std::uint8_t* at = image_.directory.data() + dirPos_;
    if (!node.IsDir) {
      Put32(at, static_cast<std::uint32_t>(rva_ + dataPos_));
      Put32(at + 4, node.Size);
      Put32(at + 8, node.CodePage);
      Put32(at + 12, node.Reserved);
      dirPos_ += pe::kResDataEntrySize;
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
    dirPos_ =
        entries + std::uint64_t{pe::kResDirEntrySize} * (node.NumberOfNamedEntries + node.NumberOfIdEntries);
    std::uint32_t index = 0;
    for (TResItem* child = node.FirstChild.get(); child; child = child->Next.get(), ++index) {
      std::uint8_t* entry = image_.directory.data() + entries + pe::kResDirEntrySize * index;
      if (index < node.NumberOfNamedEntries) {
        Put32(entry, static_cast<std::uint32_t>(namePos_) | pe::kHighBit);
        std::uint8_t* name = image_.directory.data() + namePos_;
        Put16(name, static_cast<std::uint32_t>(child->Name.size()));
        for (std::size_t i = 0; i < child->Name.size(); ++i)
          Put16(name + 2 + 2 * i, static_cast<std::uint16_t>(child->Name[i]));
        namePos_ += 2 + 2 * child->Name.size();
      } else {
        Put32(entry, static_cast<std::uint32_t>(child->Id));
      }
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

bool BuildResourceImage(std::uint32_t rva, TResItem& root, SectionImage& image) {
  TreeSizes sizes;
  if (!MeasureResourceTree(root, sizes)) {
    common::SetLastError(common::kErrorInvalidData);
    return false;
  }
  const std::uint64_t n = AlignUp64(sizes.dir + sizes.name, 4) + sizes.data;
  if (n > kMaxModuleSize || rva + n > 0xFFFFFFFF) {
    common::SetLastError(common::kErrorFileTooLarge);
    return false;
  }
  ImageBuilder builder(image, rva, sizes);
  builder.WriteResourceTree(root);
  image.size = builder.End();
  return true;
}

// A header field that the move would take beyond 32 bits: the module is not one the
// writer can rewrite, and it stays as it was.
struct FieldOutOfRange {};

// How the module changes around its resource section.
struct Move {
  std::uint32_t sectionIndex;
  std::uint32_t rva;
  std::uint32_t rawStart;   // S.PointerToRawData
  std::uint32_t tailStart;  // first byte behind the old raw data
  std::uint32_t newSize;    // N
  std::uint32_t newRawSize;
  std::int64_t rawDelta;
  AddressLayout addresses;

  // Whether a file offset lies behind the section and so moves with the tail; 0 means
  // "no data" and stays.
  bool InTail(std::uint32_t offset) const { return offset != 0 && offset >= tailStart; }
  std::uint32_t MovedRaw(std::uint32_t offset) const {
    const std::int64_t moved = offset + rawDelta;
    if (moved < 0 || moved > 0xFFFFFFFF) throw FieldOutOfRange();
    return static_cast<std::uint32_t>(moved);
  }
  // An address of the image where it is after the rewrite.
  std::uint32_t MovedVirt(std::uint32_t address) const {
    if (addresses.shift == 0 || address < addresses.movedFrom) return address;
    const std::int64_t moved = address + addresses.shift;
    if (moved > 0xFFFFFFFF) throw FieldOutOfRange();
    return static_cast<std::uint32_t>(moved);
  }
};

void AddTo(std::uint8_t* field, std::int64_t delta) {
  Put32(field, static_cast<std::uint32_t>(Get32(field) + delta));
}

// The header fields that the new section size changes, in a copy of the headers.
void FixHeaders(std::uint8_t* nt, std::uint32_t sections, const Move& m) {
  AddTo(nt + pe::kSizeOfInitializedData, m.rawDelta);
  Put32(nt + pe::kSizeOfImage, m.addresses.sizeOfImage);
  std::uint8_t* dirs = nt + pe::kDataDirectory;
  Put32(dirs + 8 * pe::kResourceDirectory + 4, m.newSize);

  std::uint8_t* s = nt + pe::kSectionTable + pe::kSectionHeaderSize * m.sectionIndex;
  Put32(s + pe::kSizeOfRawData, m.newRawSize);
  Put32(s + pe::kVirtualSize, m.addresses.virtualSize);

  for (std::uint32_t i = 0; i < sections; ++i) {
    std::uint8_t* h = nt + pe::kSectionTable + pe::kSectionHeaderSize * i;
    if (i != m.sectionIndex) {
      const std::uint32_t va = Get32(h + pe::kVirtualAddress);
      if (va > m.rva) Put32(h + pe::kVirtualAddress, m.MovedVirt(va));
      const std::uint32_t raw = Get32(h + pe::kPointerToRawData);
      if (m.InTail(raw)) Put32(h + pe::kPointerToRawData, m.MovedRaw(raw));
    }
    for (const std::uint32_t field : {pe::kPointerToRelocations, pe::kPointerToLinenumbers}) {
      const std::uint32_t p = Get32(h + field);
      if (m.InTail(p)) Put32(h + field, m.MovedRaw(p));
    }
  }

  for (int i = 0; i < DataDirectoryCount(nt); ++i) {
    std::uint8_t* entry = dirs + 8 * i;
    const std::uint32_t address = Get32(entry);
    if (i == pe::kCertificateDirectory) {
      // The certificate table is addressed by file offset.
      if (m.InTail(address)) Put32(entry, m.MovedRaw(address));
    } else if (address > m.rva) {
      Put32(entry, m.MovedVirt(address));
    }
  }

  const std::uint32_t symbols = Get32(nt + pe::kPointerToSymbolTable);
  if (m.InTail(symbols)) Put32(nt + pe::kPointerToSymbolTable, m.MovedRaw(symbols));

  Put32(nt + pe::kCheckSum, 0);
}

// Debug directory entries whose data move: their file offsets and addresses as patches
// for the new file. BeginResourceUpdate made sure that the directory is whole entries
// outside the resource section.
std::vector<Patch> DebugPatches(const std::uint8_t* file, const DebugDirectoryPlace& place, const Move& m) {
  std::vector<Patch> patches;
  const std::uint64_t newStart = place.offset < m.rawStart ? place.offset : place.offset + m.rawDelta;
  for (std::uint32_t k = 0; k < place.entries; ++k) {
    const std::uint8_t* entry = file + place.offset + std::uint64_t{pe::kDebugEntrySize} * k;
    const std::uint64_t newEntry = newStart + std::uint64_t{pe::kDebugEntrySize} * k;
    const std::uint32_t dataOffset = Get32(entry + pe::kDebugPointerToRawData);
    if (m.InTail(dataOffset))
      patches.push_back({newEntry + pe::kDebugPointerToRawData, m.MovedRaw(dataOffset)});
    const std::uint32_t dataAddress = Get32(entry + pe::kDebugAddressOfRawData);
    if (dataAddress > m.rva && m.MovedVirt(dataAddress) != dataAddress)
      patches.push_back({newEntry + pe::kDebugAddressOfRawData, m.MovedVirt(dataAddress)});
  }
  return patches;
}

bool PutLeaf(ModuleWriter& writer, TResItem& leaf) {
  bool ok;
  if (leaf.MappedData != nullptr)
    ok = writer.Put(leaf.MappedData, leaf.Size);
  else if (leaf.SpillFile)
    ok = writer.PutFromFile(leaf.SpillFile->File, leaf.SpillOffset, leaf.Size);
  else
    ok = writer.Put(leaf.Data.data(), leaf.Data.size());
  return ok && writer.PutZeros(AlignUp64(leaf.Size, 4) - leaf.Size);
}

// The new module, laid out before anything is written.
struct ModulePlan {
  SectionImage image;
  Move move{};
  std::uint64_t fileSize = 0;
};

// Lays the new module out; false with the last error set when it cannot be written.
bool PlanNewModule(TResUpdateHandle& h, ModulePlan& plan) {
  const std::uint8_t* file = h.View.data();
  const std::uint64_t fileSize = h.View.size();
  const std::uint8_t* nt = file + h.NtHeaders;
  const SectionInfo s = ReadSectionInfo(file, h.NtHeaders, h.ResourceSection);
  const std::uint32_t fileAlignment = Get32(nt + pe::kFileAlignment);

  if (!BuildResourceImage(s.VirtualAddress, *h.Root, plan.image)) return false;
  Move& m = plan.move;
  m.sectionIndex = h.ResourceSection;
  m.rva = s.VirtualAddress;
  m.rawStart = s.PointerToRawData;
  m.tailStart = s.PointerToRawData + s.SizeOfRawData;
  const std::uint64_t newRaw = AlignUp64(plan.image.size, fileAlignment);
  plan.fileSize = fileSize - s.SizeOfRawData + newRaw;
  if (newRaw > 0xFFFFFFFF || plan.fileSize > kMaxModuleSize) {
    common::SetLastError(common::kErrorFileTooLarge);
    return false;
  }
  m.newSize = static_cast<std::uint32_t>(plan.image.size);
  m.newRawSize = static_cast<std::uint32_t>(newRaw);
  m.rawDelta = static_cast<std::int64_t>(newRaw) - s.SizeOfRawData;
  const std::uint32_t error =
      PlanAddressLayout(file, fileSize, h.NtHeaders, h.ResourceSection, plan.image.size, m.addresses);
  if (error != common::kErrorSuccess) {
    common::SetLastError(error);
    return false;
  }
  return true;
}

// Writes the planned module to `out`; false with the last error set on any failure.
bool WriteNewModule(TResUpdateHandle& h, const ModulePlan& plan, common::File& out) {
  const std::uint8_t* file = h.View.data();
  const std::uint64_t fileSize = h.View.size();
  const std::uint32_t sections = Get16(file + h.NtHeaders + pe::kNumberOfSections);
  const Move& m = plan.move;
  const std::uint32_t tableEnd = SectionHeaderOffset(h.NtHeaders, sections);
  std::vector<std::uint8_t> headers(file, file + tableEnd);
  FixHeaders(headers.data() + h.NtHeaders, sections, m);

  ModuleWriter writer(out, plan.fileSize, h.NtHeaders + pe::kCheckSum,
                      DebugPatches(file, h.DebugDirectory, m));
  bool ok = writer.Put(headers.data(), headers.size()) &&
            writer.Put(file + tableEnd, m.rawStart - tableEnd) &&
            writer.Put(plan.image.directory.data(), plan.image.directory.size());
  for (std::size_t i = 0; ok && i < plan.image.leaves.size(); ++i)
    ok = PutLeaf(writer, *plan.image.leaves[i]);
  return ok && writer.PutZeros(m.newRawSize - plan.image.size) &&
         writer.Put(file + m.tailStart, fileSize - m.tailStart) && writer.Finish();
}

}  // namespace

void UpdatePeChecksum(std::uint8_t* View, std::uint32_t FileSize) {
  const auto nt = GetNtHeaders(View, FileSize);
  if (!nt || std::uint64_t{*nt} + pe::kCheckSum + 4 > FileSize) return;
  Put32(View + *nt + pe::kCheckSum, 0);
  ChecksumSum sum;
  sum.Add(View, FileSize);
  Put32(View + *nt + pe::kCheckSum, sum.Folded() + FileSize);
}

ResBool EndResourceUpdate(TResUpdateHandle* Handle, ResBool Discard) {
  if (Handle == nullptr) return kResTrue;
  std::unique_ptr<TResUpdateHandle> h(Handle);
  if (Discard != kResFalse) return kResTrue;

  std::uint32_t error = common::kErrorSuccess;
  try {
    common::FileReplacement& replacement = h->Replacement;
    ModulePlan plan;
    if (PlanNewModule(*h, plan) && replacement.Begin() && WriteNewModule(*h, plan, replacement.Output())) {
      h->View.Unmap();
      // Only a complete module that is on the disk takes the name. The module stays locked
      // until then: another update that began in between would read the old content and
      // write it back.
      if (replacement.Commit(true, &h->FileHandle)) return kResTrue;
    }
    error = common::GetLastError();
  } catch (const std::bad_alloc&) {
    error = common::kErrorNotEnoughMemory;
  } catch (const FieldOutOfRange&) {
    error = common::kErrorBadExeFormat;
  } catch (...) {
    error = common::kErrorGenFailure;
  }
  h.reset();
  common::SetLastError(error == common::kErrorSuccess ? common::kErrorGenFailure : error);
  return kResFalse;
}

}  // namespace resupdate
