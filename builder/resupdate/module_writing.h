#pragma once
// The parts of EndResourceUpdate (section_writer.cpp): the checksum, the writer of the new
// module, the image of the new resource section and the header fix-ups.
#include <cstdint>
#include <vector>

#include "builder/resupdate/res_handle.h"

namespace resupdate {

inline constexpr std::uint64_t kMaxModuleSize = 0x7FFFFFFF;

// The PE image checksum's running sum of 16-bit little-endian words. The sum is kept
// wide and folded at the end: folding the carry back after every word, as the checksum
// is defined, gives the same value.
class ChecksumSum {
 public:
  void Add(const std::uint8_t* p, std::size_t n);
  std::uint32_t Folded() const;

 private:
  // Two 32-bit halves carry two words each; 0x10000 counts as 1 once folded.
  void Fold32();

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
               std::vector<Patch> patches);

  bool Put(const std::uint8_t* p, std::uint64_t n);
  bool PutZeros(std::uint64_t n);
  bool PutFromFile(common::File& in, std::uint64_t offset, std::uint64_t n);

  // Writes what is left and the checksum. A module that the buffer holds whole gets its
  // checksum before its one write; a larger one over the field afterwards.
  bool Finish();

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;

  std::uint32_t Checksum() const { return static_cast<std::uint32_t>(sum_.Folded() + fileSize_); }

  void SumBuffer();
  bool WriteBuffer();
  bool FlushBuffer();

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

// Lays the tree out as the image of a resource section at `rva`; false with the last
// error set when the tree does not fit the format or a module.
bool BuildResourceImage(std::uint32_t rva, TResItem& root, SectionImage& image);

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

// The header fields that the new section size changes, in a copy of the headers.
void FixHeaders(std::vector<std::uint8_t>& headers, std::uint32_t ntHeaders, std::uint32_t sections,
                const Move& m);
// Debug directory entries whose data move: their file offsets and addresses as patches
// for the new file.
std::vector<Patch> DebugPatches(const pe::ByteRange& file, const DebugDirectoryPlace& place, const Move& m);

}  // namespace resupdate
