#pragma once
// Field positions of the PE32 headers and of the resource directory, and little-endian
// access to them inside a byte buffer (no structure is overlaid on file bytes).
#include <cstdint>
#include <cstring>

namespace resupdate::pe {

inline std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline constexpr std::uint16_t kDosMagic = 0x5A4D;  // "MZ"
inline constexpr std::uint32_t kDosLfanew = 0x3C;
inline constexpr std::uint32_t kDosHeaderSize = 0x40;
inline constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"

// Offsets from the start of the NT headers.
inline constexpr std::uint32_t kNumberOfSections = 6;
inline constexpr std::uint32_t kPointerToSymbolTable = 12;
inline constexpr std::uint32_t kSizeOfOptionalHeader = 20;
inline constexpr std::uint32_t kMagic = 24;
inline constexpr std::uint32_t kSizeOfInitializedData = 32;
inline constexpr std::uint32_t kSectionAlignment = 56;
inline constexpr std::uint32_t kFileAlignment = 60;
inline constexpr std::uint32_t kSizeOfImage = 80;
inline constexpr std::uint32_t kCheckSum = 88;
inline constexpr std::uint32_t kDataDirectory = 120;
inline constexpr std::uint32_t kSectionTable = 248;  // behind the 224-byte PE32 optional header

inline constexpr std::uint16_t kPe32Magic = 0x010B;
inline constexpr std::uint16_t kPe32OptionalHeaderSize = 224;
inline constexpr int kDataDirectoryCount = 16;
inline constexpr int kCertificateDirectory = 4;
inline constexpr int kResourceDirectory = 2;
inline constexpr int kDebugDirectory = 6;

// Section header.
inline constexpr std::uint32_t kSectionHeaderSize = 40;
inline constexpr std::uint32_t kVirtualSize = 8;
inline constexpr std::uint32_t kVirtualAddress = 12;
inline constexpr std::uint32_t kSizeOfRawData = 16;
inline constexpr std::uint32_t kPointerToRawData = 20;
inline constexpr std::uint32_t kPointerToRelocations = 24;
inline constexpr std::uint32_t kPointerToLinenumbers = 28;

// Debug directory entry.
inline constexpr std::uint32_t kDebugEntrySize = 28;
inline constexpr std::uint32_t kDebugSizeOfData = 16;
inline constexpr std::uint32_t kDebugAddressOfRawData = 20;
inline constexpr std::uint32_t kDebugPointerToRawData = 24;

// Resource directory table, entry and data entry.
inline constexpr std::uint32_t kResDirHeaderSize = 16;
inline constexpr std::uint32_t kResDirEntrySize = 8;
inline constexpr std::uint32_t kResDataEntrySize = 16;
inline constexpr std::uint32_t kHighBit = 0x80000000u;

}  // namespace resupdate::pe
