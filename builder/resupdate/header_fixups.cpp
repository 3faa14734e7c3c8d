// The header fields that the rewrite changes around the resource section.
#include "builder/resupdate/module_writing.h"

namespace resupdate {

using pe::Get32;
using pe::Put32;

namespace {

void AddTo(std::uint8_t* field, std::int64_t delta) {
  Put32(field, static_cast<std::uint32_t>(Get32(field) + delta));
}

}  // namespace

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

}  // namespace resupdate
