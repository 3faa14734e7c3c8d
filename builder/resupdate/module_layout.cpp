// Which modules the updater can rewrite: the headers it reads and the layout around the
// resource section that the rewrite moves and adjusts.
#include <algorithm>
#include <bit>

#include "builder/resupdate/res_handle.h"

namespace resupdate {
namespace {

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
std::uint32_t CheckAroundResourceSection(const pe::ByteRange& file, std::uint32_t ntHeaders,
                                         std::uint32_t sections, std::uint32_t resourceIndex,
                                         DebugDirectoryPlace& debugPlace) {
  const std::uint32_t sectionAlignment = file.Get32(ntHeaders + pe::kSectionAlignment);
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

  const std::uint64_t directories = ntHeaders + pe::kDataDirectory;
  const int directoryCount = DataDirectoryCount(file, ntHeaders);
  for (int i = 0; i < directoryCount; ++i) {
    if (i == pe::kResourceDirectory) continue;
    const std::uint32_t start = file.Get32(directories + 8 * i), length = file.Get32(directories + 8 * i + 4);
    // The certificate table is addressed by file offset and lies outside the image.
    if (i == pe::kCertificateDirectory ? DataMeets(start, length, r.PointerToRawData, r.SizeOfRawData)
                                       : DataMeets(start, length, r.VirtualAddress, owned))
      return common::kErrorBadExeFormat;
  }
  // The COFF records that headers place by file offset: inside the resources' raw data
  // they would be new resource bytes after the rewrite (behind it they move with it).
  const std::uint64_t nt = ntHeaders;
  if (DataMeets(file.Get32(nt + pe::kPointerToSymbolTable),
                std::uint64_t{pe::kSymbolSize} * file.Get32(nt + pe::kNumberOfSymbols), r.PointerToRawData,
                r.SizeOfRawData))
    return common::kErrorBadExeFormat;
  for (std::uint32_t j = 0; j < sections; ++j) {
    const std::uint64_t header = SectionHeaderOffset(ntHeaders, j);
    if (DataMeets(file.Get32(header + pe::kPointerToRelocations),
                  std::uint64_t{pe::kRelocationSize} * file.Get16(header + pe::kNumberOfRelocations),
                  r.PointerToRawData, r.SizeOfRawData) ||
        DataMeets(file.Get32(header + pe::kPointerToLinenumbers),
                  std::uint64_t{pe::kLinenumberSize} * file.Get16(header + pe::kNumberOfLinenumbers),
                  r.PointerToRawData, r.SizeOfRawData))
      return common::kErrorBadExeFormat;
  }

  const std::uint64_t debug = directories + 8 * pe::kDebugDirectory;
  const std::uint32_t address = file.Get32(debug);
  const std::uint64_t entries =
      directoryCount > pe::kDebugDirectory ? file.Get32(debug + 4) / pe::kDebugEntrySize : 0;
  debugPlace = {};
  if (entries == 0) return common::kErrorSuccess;
  const std::uint64_t length = entries * pe::kDebugEntrySize;
  for (std::uint32_t j = 0; j < sections; ++j) {
    const SectionInfo s = ReadSectionInfo(file, ntHeaders, j);
    if (address < s.VirtualAddress || address - s.VirtualAddress >= VirtualExtent(s, sectionAlignment))
      continue;
    const std::uint64_t inSection = address - s.VirtualAddress;
    if (j == resourceIndex || s.PointerToRawData == 0 || inSection + length > s.SizeOfRawData ||
        s.PointerToRawData + inSection + length > file.size())
      return common::kErrorBadExeFormat;
    debugPlace.offset = s.PointerToRawData + inSection;
    debugPlace.entries = static_cast<std::uint32_t>(entries);
    for (std::uint32_t k = 0; k < debugPlace.entries; ++k) {
      const std::uint64_t entry = debugPlace.offset + std::uint64_t{pe::kDebugEntrySize} * k;
      const std::uint32_t dataSize = file.Get32(entry + pe::kDebugSizeOfData);
      if (DataMeets(file.Get32(entry + pe::kDebugAddressOfRawData), dataSize, r.VirtualAddress, owned) ||
          DataMeets(file.Get32(entry + pe::kDebugPointerToRawData), dataSize, r.PointerToRawData,
                    r.SizeOfRawData))
        return common::kErrorBadExeFormat;
    }
    return common::kErrorSuccess;
  }
  return common::kErrorBadExeFormat;
}

}  // namespace

std::optional<std::uint32_t> GetNtHeaders(const pe::ByteRange& file) {
  if (file.size() < pe::kDosHeaderSize || file.Get16(0) != pe::kDosMagic) return std::nullopt;
  const std::uint32_t lfanew = file.Get32(pe::kDosLfanew);
  if (!file.Holds(lfanew, 4) || file.Get32(lfanew) != pe::kPeSignature) return std::nullopt;
  return lfanew;
}

// Finds the resource section of a mapped module; 0 or the Win32 code of the failure.
std::uint32_t LocateResourceSection(const pe::ByteRange& file, std::uint32_t& ntHeaders,
                                    std::uint32_t& sectionIndex, DebugDirectoryPlace& debugPlace) {
  const std::uint64_t size = file.size();
  const auto nt = GetNtHeaders(file);
  if (!nt) return common::kErrorBadExeFormat;
  ntHeaders = *nt;
  // Only the PE32 layout is understood; a PE32+ or unusual optional header would be misread.
  if (std::uint64_t{ntHeaders} + pe::kSectionTable > size) return common::kErrorBadExeFormat;
  const std::uint64_t h = ntHeaders;
  if (file.Get16(h + pe::kMagic) != pe::kPe32Magic ||
      file.Get16(h + pe::kSizeOfOptionalHeader) != pe::kPe32OptionalHeaderSize)
    return common::kErrorBadExeFormat;
  const std::uint32_t sections = file.Get16(h + pe::kNumberOfSections);
  const std::uint64_t tableEnd =
      std::uint64_t{ntHeaders} + pe::kSectionTable + std::uint64_t{pe::kSectionHeaderSize} * sections;
  if (tableEnd > size) return common::kErrorBadExeFormat;
  // Alignments the system loader accepts; others would make the writer pad the file
  // without bound.
  const std::uint32_t fileAlignment = file.Get32(h + pe::kFileAlignment);
  const std::uint32_t sectionAlignment = file.Get32(h + pe::kSectionAlignment);
  if (!std::has_single_bit(fileAlignment) || !std::has_single_bit(sectionAlignment) ||
      fileAlignment > 0x10000 || sectionAlignment < fileAlignment)
    return common::kErrorBadExeFormat;
  // The loader reads only the data directories the header counts: without the third,
  // the module has no resources that it would see.
  if (DataDirectoryCount(file, ntHeaders) <= pe::kResourceDirectory) return common::kErrorBadExeFormat;

  const std::uint32_t rva = file.Get32(h + pe::kDataDirectory + 8 * pe::kResourceDirectory);
  if (rva == 0) return common::kErrorFileNotFound;
  for (std::uint32_t i = 0; i < sections; ++i) {
    const SectionInfo s = ReadSectionInfo(file, ntHeaders, i);
    if (s.VirtualAddress != rva) continue;
    // The writer puts the new section at its raw data and keeps the headers before it.
    if (s.PointerToRawData == 0 || s.PointerToRawData < tableEnd ||
        std::uint64_t{s.PointerToRawData} + s.SizeOfRawData > size)
      return common::kErrorBadExeFormat;
    sectionIndex = i;
    return CheckAroundResourceSection(file, ntHeaders, sections, i, debugPlace);
  }
  return common::kErrorFileNotFound;
}

}  // namespace resupdate
