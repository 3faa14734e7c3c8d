// Where the rewritten resource section leaves the sections behind it in the image.
//
// Moving a section in the address space changes no byte inside it or anywhere else, so
// every address that leads into it (an export's name, a relocated pointer, a TLS slot)
// would then lead somewhere else. Only the headers and the data directories are fixed up
// by the rewrite. So nothing moves while the new resources fit the addresses up to the
// next section, and past that only sections that nothing else needs at run time may move.
#include <algorithm>
#include <optional>

#include "builder/resupdate/res_handle.h"

namespace resupdate {
namespace {

// Where the image takes `size` bytes at `address` from: a section's raw data (at
// `offset` in the file), the zeros behind a section's raw data, or nowhere.
struct ImagePlace {
  enum Kind { kNowhere, kRawData, kZeroFill } kind = kNowhere;
  std::uint64_t offset = 0;
};

ImagePlace LocateInImage(const pe::ByteRange& file, std::uint32_t ntHeaders, std::uint32_t address,
                         std::uint32_t size) {
  const std::uint64_t nt = ntHeaders;
  const std::uint32_t sections = file.Get16(nt + pe::kNumberOfSections);
  const std::uint32_t alignment = file.Get32(nt + pe::kSectionAlignment);
  for (std::uint32_t j = 0; j < sections; ++j) {
    const SectionInfo s = ReadSectionInfo(file, ntHeaders, j);
    if (address < s.VirtualAddress) continue;
    const std::uint64_t inSection = address - s.VirtualAddress;
    if (inSection + size > VirtualExtent(s, alignment)) continue;
    if (s.PointerToRawData != 0 && inSection + size <= s.SizeOfRawData &&
        s.PointerToRawData + inSection + size <= file.size())
      return {ImagePlace::kRawData, s.PointerToRawData + inSection};
    if (s.PointerToRawData == 0 || inSection >= s.SizeOfRawData) return {ImagePlace::kZeroFill, 0};
    return {};
  }
  return {};
}

// The base relocations list every absolute address that the module's bytes hold. None
// may lie in a page that is rewritten or moved, and none may lead into what moves.
bool RelocationsLeaveMovedSectionsAlone(const pe::ByteRange& file, std::uint32_t ntHeaders,
                                        std::uint32_t resourceAddress, std::uint32_t movedFrom,
                                        std::uint64_t movedTo) {
  const std::uint64_t nt = ntHeaders;
  if (DataDirectoryCount(file, ntHeaders) <= pe::kBaseRelocationDirectory) return true;
  const std::uint64_t directory = nt + pe::kDataDirectory + 8 * pe::kBaseRelocationDirectory;
  const std::uint32_t size = file.Get32(directory + 4);
  if (size == 0) return true;
  const ImagePlace at = LocateInImage(file, ntHeaders, file.Get32(directory), size);
  if (at.kind != ImagePlace::kRawData) return false;
  const std::uint64_t blocks = at.offset;
  const std::uint32_t imageBase = file.Get32(nt + pe::kImageBase);
  for (std::uint32_t block = 0; block + pe::kRelocationBlockHeaderSize <= size;) {
    const std::uint32_t page = file.Get32(blocks + block);
    const std::uint32_t blockSize = file.Get32(blocks + block + 4);
    if (blockSize < pe::kRelocationBlockHeaderSize || blockSize % 2 != 0 || blockSize > size - block)
      return false;
    for (std::uint32_t e = block + pe::kRelocationBlockHeaderSize; e < block + blockSize; e += 2) {
      const std::uint32_t entry = file.Get16(blocks + e);
      const std::uint32_t type = entry >> 12;
      if (type == pe::kRelocationAbsolute) continue;
      // Other kinds hold part of an address, which cannot be told apart from other bytes.
      if (type != pe::kRelocationHighLow) return false;
      const std::uint64_t place = std::uint64_t{page} + (entry & 0xFFF);
      if (place + 4 > resourceAddress) return false;
      const ImagePlace held = LocateInImage(file, ntHeaders, static_cast<std::uint32_t>(place), 4);
      if (held.kind == ImagePlace::kZeroFill) continue;  // no address there until the program writes one
      if (held.kind == ImagePlace::kNowhere) return false;
      const std::uint32_t target = file.Get32(held.offset) - imageBase;
      if (target >= movedFrom && target <= movedTo) return false;
    }
    block += blockSize;
  }
  return true;
}

// Whether the sections from `movedFrom` on may move: each is neither code nor written to
// and may be dropped once loaded (the base relocations, debug data), only the base
// relocations and the debug directory among the data directories lie there, the entry
// point does not, and no relocated address leads there.
bool SectionsBehindMayMove(const pe::ByteRange& file, std::uint32_t ntHeaders, std::uint32_t resourceAddress,
                           std::uint32_t movedFrom, std::uint64_t movedTo) {
  const std::uint64_t nt = ntHeaders;
  const std::uint32_t sections = file.Get16(nt + pe::kNumberOfSections);
  for (std::uint32_t j = 0; j < sections; ++j) {
    const std::uint64_t header = SectionHeaderOffset(ntHeaders, j);
    if (file.Get32(header + pe::kVirtualAddress) < movedFrom) continue;
    const std::uint32_t characteristics = file.Get32(header + pe::kCharacteristics);
    if ((characteristics & (pe::kSectionCode | pe::kSectionExecute | pe::kSectionWrite)) != 0 ||
        (characteristics & pe::kSectionDiscardable) == 0)
      return false;
  }
  const std::uint64_t directories = nt + pe::kDataDirectory;
  for (int i = 0; i < DataDirectoryCount(file, ntHeaders); ++i) {
    if (i == pe::kResourceDirectory || i == pe::kCertificateDirectory || i == pe::kBaseRelocationDirectory ||
        i == pe::kDebugDirectory)
      continue;
    if (file.Get32(directories + 8 * i) >= movedFrom) return false;
  }
  if (file.Get32(nt + pe::kAddressOfEntryPoint) >= movedFrom) return false;
  return RelocationsLeaveMovedSectionsAlone(file, ntHeaders, resourceAddress, movedFrom, movedTo);
}

}  // namespace

std::uint32_t PlanAddressLayout(const pe::ByteRange& file, std::uint32_t ntHeaders,
                                std::uint32_t resourceIndex, std::uint64_t newSize, AddressLayout& layout) {
  const std::uint64_t nt = ntHeaders;
  const std::uint32_t sections = file.Get16(nt + pe::kNumberOfSections);
  const std::uint32_t alignment = file.Get32(nt + pe::kSectionAlignment);
  const std::uint64_t sizeOfImage = file.Get32(nt + pe::kSizeOfImage);
  const SectionInfo s = ReadSectionInfo(file, ntHeaders, resourceIndex);
  const std::uint64_t newEnd = s.VirtualAddress + AlignUp64(newSize, alignment);
  std::optional<std::uint32_t> next;
  for (std::uint32_t j = 0; j < sections; ++j) {
    const std::uint32_t address = ReadSectionInfo(file, ntHeaders, j).VirtualAddress;
    if (address > s.VirtualAddress && (!next || address < *next)) next = address;
  }

  layout = {};
  layout.virtualSize = static_cast<std::uint32_t>(newSize);
  std::uint64_t newSizeOfImage = sizeOfImage;
  if (!next) {
    // The last section: the image ends where it now ends.
    const std::uint64_t oldEnd = s.VirtualAddress + VirtualExtent(s, alignment);
    newSizeOfImage = std::max(sizeOfImage + newEnd >= oldEnd ? sizeOfImage + newEnd - oldEnd : 0, newEnd);
  } else if (newEnd <= *next) {
    // It keeps reaching as far as it did, so that no gap opens before the next section.
    const std::uint32_t oldSize = s.VirtualSize != 0 ? s.VirtualSize : s.SizeOfRawData;
    layout.virtualSize = std::max(layout.virtualSize, oldSize);
  } else {
    layout.movedFrom = *next;
    layout.shift = static_cast<std::int64_t>(AlignUp64(newEnd - *next, alignment));
    if (!SectionsBehindMayMove(file, ntHeaders, s.VirtualAddress, *next, sizeOfImage))
      return common::kErrorBadExeFormat;
    newSizeOfImage = sizeOfImage + static_cast<std::uint64_t>(layout.shift);
  }
  if (newSizeOfImage > 0xFFFFFFFF) return common::kErrorBadExeFormat;
  layout.sizeOfImage = static_cast<std::uint32_t>(newSizeOfImage);
  return common::kErrorSuccess;
}

}  // namespace resupdate
