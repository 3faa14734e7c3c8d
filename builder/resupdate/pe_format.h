#pragma once
// Field positions of the PE32 headers and of the resource directory, and little-endian
// access to them inside a byte buffer (no structure is overlaid on file bytes).
#include <cstdint>
#include <cstring>
#include <span>

namespace resupdate::pe {

// A read that would leave the bytes it was asked of.
struct OutsideTheBytes {};

// Bytes of a module (or of a resource) that are read only inside their bounds: every
// layout is checked before it is read, and a check that was missed throws
// OutsideTheBytes, which the public calls report as a module they cannot update
// (kErrorBadExeFormat), instead of reading beyond.
class ByteRange {
 public:
  ByteRange(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(size) {}
  explicit ByteRange(std::span<const std::uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

  std::uint64_t size() const { return size_; }
  bool Holds(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  // The `length` bytes at `offset`.
  const std::uint8_t* At(std::uint64_t offset, std::uint64_t length) const {
    if (!Holds(offset, length)) throw OutsideTheBytes();
    return data_ + offset;
  }
  ByteRange Part(std::uint64_t offset, std::uint64_t length) const { return {At(offset, length), length}; }
  std::uint16_t Get16(std::uint64_t offset) const {
    const std::uint8_t* p = At(offset, 2);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }
  std::uint32_t Get32(std::uint64_t offset) const {
    const std::uint8_t* p = At(offset, 4);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }

 private:
  const std::uint8_t* data_;
  std::uint64_t size_;
};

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
inline constexpr std::uint32_t kNumberOfSymbols = 16;
inline constexpr std::uint32_t kSizeOfOptionalHeader = 20;
inline constexpr std::uint32_t kMagic = 24;
inline constexpr std::uint32_t kSizeOfInitializedData = 32;
inline constexpr std::uint32_t kAddressOfEntryPoint = 40;
inline constexpr std::uint32_t kImageBase = 52;
inline constexpr std::uint32_t kSectionAlignment = 56;
inline constexpr std::uint32_t kFileAlignment = 60;
inline constexpr std::uint32_t kSizeOfImage = 80;
inline constexpr std::uint32_t kCheckSum = 88;
inline constexpr std::uint32_t kNumberOfRvaAndSizes = 116;
inline constexpr std::uint32_t kDataDirectory = 120;
inline constexpr std::uint32_t kSectionTable = 248;  // behind the 224-byte PE32 optional header

inline constexpr std::uint16_t kPe32Magic = 0x010B;
inline constexpr std::uint16_t kPe32OptionalHeaderSize = 224;
inline constexpr int kDataDirectoryCount = 16;
inline constexpr int kCertificateDirectory = 4;
inline constexpr int kResourceDirectory = 2;
inline constexpr int kBaseRelocationDirectory = 5;
inline constexpr int kDebugDirectory = 6;

// Section header.
inline constexpr std::uint32_t kSectionHeaderSize = 40;
inline constexpr std::uint32_t kVirtualSize = 8;
inline constexpr std::uint32_t kVirtualAddress = 12;
inline constexpr std::uint32_t kSizeOfRawData = 16;
inline constexpr std::uint32_t kPointerToRawData = 20;
inline constexpr std::uint32_t kPointerToRelocations = 24;
inline constexpr std::uint32_t kPointerToLinenumbers = 28;
inline constexpr std::uint32_t kNumberOfRelocations = 32;
inline constexpr std::uint32_t kNumberOfLinenumbers = 34;
inline constexpr std::uint32_t kCharacteristics = 36;

// Section characteristics.
inline constexpr std::uint32_t kSectionCode = 0x00000020;
inline constexpr std::uint32_t kSectionDiscardable = 0x02000000;
inline constexpr std::uint32_t kSectionExecute = 0x20000000;
inline constexpr std::uint32_t kSectionWrite = 0x80000000;

// Sizes of the COFF records that file offsets in the headers lead to.
inline constexpr std::uint32_t kSymbolSize = 18;
inline constexpr std::uint32_t kRelocationSize = 10;
inline constexpr std::uint32_t kLinenumberSize = 6;

// Base relocation blocks: a page address and a block size, then 16-bit entries of a type
// (top four bits) and an offset in the page.
inline constexpr std::uint32_t kRelocationBlockHeaderSize = 8;
inline constexpr std::uint32_t kRelocationAbsolute = 0;  // padding
inline constexpr std::uint32_t kRelocationHighLow = 3;   // a whole 32-bit address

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
