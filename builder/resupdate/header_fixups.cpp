// The header fields that the rewrite changes around the resource section.
#include "builder/resupdate/module_writing.h"

namespace resupdate {

// The header fields that the new section size changes, in a copy of the headers.
void FixHeaders(std::vector<std::uint8_t>& headers, std::uint32_t nt, std::uint32_t sections, const Move& m) {
  const pe::ByteRange read(headers.data(), headers.size());
  auto put = [&](std::uint64_t at, std::uint32_t value) {
    pe::Put32(headers.data() + (read.At(at, 4) - headers.data()), value);
  };
  put(nt + pe::kSizeOfInitializedData,
      static_cast<std::uint32_t>(read.Get32(nt + pe::kSizeOfInitializedData) + m.rawDelta));
  put(nt + pe::kSizeOfImage, m.addresses.sizeOfImage);
  const std::uint64_t dirs = nt + pe::kDataDirectory;
  put(dirs + 8 * pe::kResourceDirectory + 4, m.newSize);

  const std::uint64_t s = nt + pe::kSectionTable + pe::kSectionHeaderSize * m.sectionIndex;
  put(s + pe::kSizeOfRawData, m.newRawSize);
  put(s + pe::kVirtualSize, m.addresses.virtualSize);

  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::uint64_t h = nt + pe::kSectionTable + pe::kSectionHeaderSize * i;
    if (i != m.sectionIndex) {
      const std::uint32_t va = read.Get32(h + pe::kVirtualAddress);
      if (va > m.rva) put(h + pe::kVirtualAddress, m.MovedVirt(va));
      const std::uint32_t raw = read.Get32(h + pe::kPointerToRawData);
      if (m.InTail(raw)) put(h + pe::kPointerToRawData, m.MovedRaw(raw));
    }
    for (const std::uint32_t field : {pe::kPointerToRelocations, pe::kPointerToLinenumbers}) {
      const std::uint32_t p = read.Get32(h + field);
      if (m.InTail(p)) put(h + field, m.MovedRaw(p));
    }
  }

  for (int i = 0; i < DataDirectoryCount(read, nt); ++i) {
    const std::uint64_t entry = dirs + 8 * i;
    const std::uint32_t address = read.Get32(entry);
    if (i == pe::kCertificateDirectory) {
      // The certificate table is addressed by file offset.
      if (m.InTail(address)) put(entry, m.MovedRaw(address));
    } else if (address > m.rva) {
      put(entry, m.MovedVirt(address));
    }
  }

  const std::uint32_t symbols = read.Get32(nt + pe::kPointerToSymbolTable);
  if (m.InTail(symbols)) put(nt + pe::kPointerToSymbolTable, m.MovedRaw(symbols));

  put(nt + pe::kCheckSum, 0);
}

// Debug directory entries whose data move: their file offsets and addresses as patches
// for the new file. BeginResourceUpdate made sure that the directory is whole entries
// outside the resource section.
std::vector<Patch> DebugPatches(const pe::ByteRange& file, const DebugDirectoryPlace& place, const Move& m) {
  std::vector<Patch> patches;
  const std::uint64_t newStart = place.offset < m.rawStart ? place.offset : place.offset + m.rawDelta;
  for (std::uint32_t k = 0; k < place.entries; ++k) {
    const std::uint64_t entry = place.offset + std::uint64_t{pe::kDebugEntrySize} * k;
    const std::uint64_t newEntry = newStart + std::uint64_t{pe::kDebugEntrySize} * k;
    const std::uint32_t dataOffset = file.Get32(entry + pe::kDebugPointerToRawData);
    if (m.InTail(dataOffset))
      patches.push_back({newEntry + pe::kDebugPointerToRawData, m.MovedRaw(dataOffset)});
    const std::uint32_t dataAddress = file.Get32(entry + pe::kDebugAddressOfRawData);
    if (dataAddress > m.rva && m.MovedVirt(dataAddress) != dataAddress)
      patches.push_back({newEntry + pe::kDebugAddressOfRawData, m.MovedVirt(dataAddress)});
  }
  return patches;
}

}  // namespace resupdate
