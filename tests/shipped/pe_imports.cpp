/*
 * Reads a PE32 or PE32+ image held in memory and lists every ordinary and delay-loaded import
 * together with whether its slot is already bound, then turns that list into problem messages.
 * ReadImports calls ReadHeaders first, because it gives the ImageReader the header size and
 * section table that every RVA lookup after it depends on. ReadOrdinaryImports and
 * ReadDelayedImports then walk their descriptors and hand each DLL's name table and slots to
 * ReadThunks, which appends to the shared TImportTable. The first fault stops reading and is kept
 * in the table's Fault, and ImportProblems reports it along with DLLs not in the allowed list and
 * unbound slots.
 */
#include "tests/shipped/pe_imports.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "builder/resupdate/pe_format.h"

namespace shipped {
namespace {

namespace pe = resupdate::pe;

// Field positions the resource updater's PE32 table lacks: those of PE32+ and of the
// import directories.
constexpr std::uint16_t kPe32PlusMagic = 0x020B;
constexpr std::uint32_t kSizeOfHeaders = 84;  // from the NT headers, both formats
// Offsets counted from the PE signature, for the PE32+ fields whose positions differ from PE32.
constexpr std::uint32_t kImageBase64 = 48;
constexpr std::uint32_t kNumberOfRvaAndSizes64 = 132;
constexpr std::uint32_t kDataDirectory64 = 136;
// The section table starts this far past the signature plus SizeOfOptionalHeader, since the
// signature and file header come first.
constexpr std::uint32_t kOptionalHeader = 24;
constexpr int kImportDirectory = 1;
constexpr int kDelayImportDirectory = 13;
constexpr std::uint32_t kImportDescriptorSize = 20;
constexpr std::uint32_t kDelayDescriptorSize = 32;
// Attribute bit that marks a delay descriptor whose fields are RVAs rather than addresses.
constexpr std::uint32_t kDelayRvaBased = 1;
// No program has this many; a table that claims more is read no further.
constexpr std::uint32_t kMostDescriptors = 4096;
// Caps one DLL's name table, so a table with no zero entry cannot loop without end.
constexpr std::uint32_t kMostThunks = 65536;
constexpr std::size_t kLongestName = 512;

// Uppercase hex with a 0x prefix, for messages: 255 gives "0xFF".
std::string Hex(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

// Only ASCII letters are folded, and the locale is never consulted.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Section header fields as stored in the file; Characteristics holds the code and execute flags
// that InCode tests.
struct Section {
  std::uint32_t Rva, VirtualSize, RawSize, RawOffset, Characteristics;
};

// The file's bytes reached by offset or by address, every read checked against the end.
class ImageReader {
 public:
  explicit ImageReader(std::span<const std::uint8_t> file) : file_(file) {}

  const std::vector<Section>& Sections() const { return sections_; }

  // Little-endian: bytes 4D 5A read with width 2 give 0x5A4D. Comparing size minus offset, rather
  // than adding width to offset, means a huge offset cannot wrap past the check.
  std::optional<std::uint64_t> At(std::uint64_t offset, std::uint32_t width) const {
    if (offset > file_.size() || file_.size() - offset < width) return std::nullopt;
    std::uint64_t v = 0;
    for (std::uint32_t i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(file_[offset + i]) << (8 * i);
    return v;
  }

  // Must run before OffsetOf, AtRva, StringAt or InCode: until it does, only RVAs below zero map,
  // which means none.
  void SetLayout(std::uint32_t headerSize, std::vector<Section> sections) {
    headerSize_ = headerSize;
    sections_ = std::move(sections);
  }

  // Only raw data counts, so addresses in a section's zero-filled tail give no offset. Example: a
  // section at RVA 0x1000 with 0x200 raw bytes at offset 0x400 maps 0x1010 to 0x410, while 0x1200
  // finds no section.
  std::optional<std::uint64_t> OffsetOf(std::uint64_t rva) const {
    if (rva < headerSize_) return rva;
    for (const Section& s : sections_) {
      if (rva >= s.Rva && rva - s.Rva < s.RawSize)
        return static_cast<std::uint64_t>(s.RawOffset) + (rva - s.Rva);
    }
    return std::nullopt;
  }

  std::optional<std::uint64_t> AtRva(std::uint64_t rva, std::uint32_t width) const {
    const auto offset = OffsetOf(rva);
    return offset ? At(*offset, width) : std::nullopt;
  }

  // Fails when no zero byte comes within kLongestName bytes or before the file ends, and also when
  // the string is empty.
  std::optional<std::string> StringAt(std::uint64_t rva) const {
    auto offset = OffsetOf(rva);
    if (!offset) return std::nullopt;
    std::string text;
    for (std::uint64_t o = *offset; o < file_.size() && text.size() < kLongestName; ++o) {
      if (file_[o] == 0) return text.empty() ? std::nullopt : std::optional(text);
      text.push_back(static_cast<char>(file_[o]));
    }
    return std::nullopt;
  }

  // Unlike OffsetOf, this takes the larger of the virtual and raw sizes, because a slot may point
  // into code that exists only once loaded.
  bool InCode(std::uint64_t rva) const {
    return std::any_of(sections_.begin(), sections_.end(), [&](const Section& s) {
      const bool code = (s.Characteristics & (pe::kSectionCode | pe::kSectionExecute)) != 0;
      return code && rva >= s.Rva && rva - s.Rva < std::max(s.VirtualSize, s.RawSize);
    });
  }

 private:
  std::span<const std::uint8_t> file_;
  std::uint32_t headerSize_ = 0;
  std::vector<Section> sections_;
};

// Filled by ReadHeaders; ImportRva and DelayRva stay zero when the image has no such directory.
struct Headers {
  bool Is64 = false;
  std::uint64_t ImageBase = 0;
  std::uint32_t ImportRva = 0, DelayRva = 0;
};

// Reads the headers and the section table into `reader`; an empty result on success.
std::string ReadHeaders(ImageReader& reader, Headers& h) {
  if (reader.At(0, 2) != pe::kDosMagic) return "no MZ header at offset 0";
  const auto nt = reader.At(pe::kDosLfanew, 4);
  if (!nt || reader.At(*nt, 4) != pe::kPeSignature) return "no PE signature at the offset at 0x3C";
  const auto magic = reader.At(*nt + pe::kMagic, 2);
  if (magic != pe::kPe32Magic && magic != kPe32PlusMagic)
    return "unknown optional header magic at " + Hex(*nt + pe::kMagic);
  h.Is64 = magic == kPe32PlusMagic;
  const auto base = h.Is64 ? reader.At(*nt + kImageBase64, 8) : reader.At(*nt + pe::kImageBase, 4);
  const auto dirCount = reader.At(*nt + (h.Is64 ? kNumberOfRvaAndSizes64 : pe::kNumberOfRvaAndSizes), 4);
  const std::uint64_t dirs = *nt + (h.Is64 ? kDataDirectory64 : pe::kDataDirectory);
  const auto headerSize = reader.At(*nt + kSizeOfHeaders, 4);
  const auto sectionCount = reader.At(*nt + pe::kNumberOfSections, 2);
  const auto optionalSize = reader.At(*nt + pe::kSizeOfOptionalHeader, 2);
  if (!base || !dirCount || !headerSize || !sectionCount || !optionalSize) return "headers cut short";
  h.ImageBase = *base;
  auto directory = [&](int index) -> std::optional<std::uint64_t> {
    // A directory beyond the header's count reads as zero, meaning absent, not as a fault.
    if (static_cast<std::uint64_t>(index) >= *dirCount) return 0;
    return reader.At(dirs + 8u * index, 4);
  };
  const auto imports = directory(kImportDirectory), delayed = directory(kDelayImportDirectory);
  if (!imports || !delayed) return "data directories cut short";
  h.ImportRva = static_cast<std::uint32_t>(*imports);
  h.DelayRva = static_cast<std::uint32_t>(*delayed);

  std::vector<Section> sections;
  // The section table follows the optional header at whatever size the header declares.
  const std::uint64_t table = *nt + kOptionalHeader + *optionalSize;
  for (std::uint64_t i = 0; i < *sectionCount; ++i) {
    const std::uint64_t at = table + i * pe::kSectionHeaderSize;
    const auto va = reader.At(at + pe::kVirtualAddress, 4), vsize = reader.At(at + pe::kVirtualSize, 4);
    const auto raw = reader.At(at + pe::kSizeOfRawData, 4), ptr = reader.At(at + pe::kPointerToRawData, 4);
    const auto flags = reader.At(at + pe::kCharacteristics, 4);
    if (!va || !vsize || !raw || !ptr || !flags) return "section table cut short at " + Hex(at);
    sections.push_back({static_cast<std::uint32_t>(*va), static_cast<std::uint32_t>(*vsize),
                        static_cast<std::uint32_t>(*raw), static_cast<std::uint32_t>(*ptr),
                        static_cast<std::uint32_t>(*flags)});
  }
  reader.SetLayout(static_cast<std::uint32_t>(*headerSize), std::move(sections));
  return {};
}

// Keeps first-seen order with no repeats; the comparison is case-sensitive, so differently cased
// names are both kept.
void AddDll(TImportTable& table, const std::string& dll) {
  if (std::find(table.Dlls.begin(), table.Dlls.end(), dll) == table.Dlls.end()) table.Dlls.push_back(dll);
}

// The function a name-table entry names; empty when it leads nowhere.
std::string FunctionNamed(const ImageReader& reader, std::uint64_t entry, bool is64, std::uint64_t base,
                          bool vaBased) {
  // With the top bit set, the low 16 bits are an ordinal: 0x80000010 in PE32 gives "#16".
  const std::uint64_t ordinalFlag = is64 ? 1ull << 63 : 1ull << 31;
  if (entry & ordinalFlag) return "#" + std::to_string(entry & 0xFFFF);
  std::uint64_t rva = entry & 0x7FFFFFFF;
  if (vaBased) rva = entry - base;
  // A name entry points at a two-byte hint followed by the name, hence the +2. Address-based
  // entries first have the image base subtracted: with base 0x400000, entry 0x405000 gives RVA
  // 0x5000.
  return reader.StringAt(rva + 2).value_or("");
}

// Walks one DLL's name table and slots, both `width` bytes an entry.
std::string ReadThunks(const ImageReader& reader, TImportTable& table, const std::string& dll,
                       std::uint64_t names, std::uint64_t slots, bool delayed, const Headers& h,
                       std::uint64_t boundStamp, bool vaBased) {
  const std::uint32_t width = h.Is64 ? 8 : 4;
  // Ends at the first zero entry; the slot with index i belongs to name entry i.
  for (std::uint32_t i = 0;; ++i) {
    if (i == kMostThunks) return dll + ": name table without an end at " + Hex(names);
    const auto entry = reader.AtRva(names + std::uint64_t{i} * width, width);
    if (!entry) return dll + ": name table leaves the file at RVA " + Hex(names + std::uint64_t{i} * width);
    if (*entry == 0) return {};
    const std::uint64_t slotRva = slots + std::uint64_t{i} * width;
    const auto slotOffset = reader.OffsetOf(slotRva);
    const auto slot = slotOffset ? reader.At(*slotOffset, width) : std::nullopt;
    if (!slot) return dll + ": slot leaves the file at RVA " + Hex(slotRva);
    TImport import{dll,         FunctionNamed(reader, *entry, h.Is64, h.ImageBase, vaBased),
                   delayed,     static_cast<std::uint32_t>(slotRva),
                   *slotOffset, *slot,
                   false};
    if (import.Function.empty())
      return dll + ": name table entry at RVA " + Hex(names + i * width) + " names nothing";
    if (delayed) {
      import.SlotBound = *slot >= h.ImageBase && reader.InCode(*slot - h.ImageBase);
    } else {
      // A bound import holds the function's address; an unbound one the same entry as the
      // name table, which the loader replaces.
      import.SlotBound = *slot == *entry || (boundStamp != 0 && *slot != 0);
    }
    table.Imports.push_back(std::move(import));
  }
}

std::string ReadOrdinaryImports(const ImageReader& reader, TImportTable& table, const Headers& h) {
  for (std::uint32_t i = 0; h.ImportRva != 0; ++i) {
    if (i == kMostDescriptors) return "import directory without an end";
    const std::uint64_t at = h.ImportRva + std::uint64_t{i} * kImportDescriptorSize;
    const auto nameTable = reader.AtRva(at, 4), stamp = reader.AtRva(at + 4, 4);
    const auto name = reader.AtRva(at + 12, 4), slots = reader.AtRva(at + 16, 4);
    if (!nameTable || !stamp || !name || !slots) return "import descriptor leaves the file at RVA " + Hex(at);
    // The terminating descriptor has zero in both its name and slot fields.
    if (*name == 0 && *slots == 0) return {};
    const auto dll = reader.StringAt(*name);
    if (!dll) return "import descriptor at RVA " + Hex(at) + " names no DLL";
    AddDll(table, *dll);
    // When there is no separate name table, the slot array is read as its own name table.
    std::string fault = ReadThunks(reader, table, *dll, *nameTable != 0 ? *nameTable : *slots, *slots, false,
                                   h, *stamp, false);
    if (!fault.empty()) return fault;
  }
  return {};
}

// One delay descriptor: offsets from the image's base, or addresses for old linkers.
struct DelayDescriptor {
  // At is the descriptor's own RVA; the other fields are kept raw and rebased by the caller when
  // they hold addresses.
  std::uint64_t At;
  std::uint32_t Attributes, Name, Slots, NameTable;
};

std::optional<DelayDescriptor> DelayDescriptorAt(const ImageReader& reader, std::uint64_t at) {
  const auto attributes = reader.AtRva(at, 4), name = reader.AtRva(at + 4, 4);
  const auto slots = reader.AtRva(at + 12, 4), nameTable = reader.AtRva(at + 16, 4);
  if (!attributes || !name || !slots || !nameTable) return std::nullopt;
  return DelayDescriptor{at, static_cast<std::uint32_t>(*attributes), static_cast<std::uint32_t>(*name),
                         static_cast<std::uint32_t>(*slots), static_cast<std::uint32_t>(*nameTable)};
}

// The GNU linker does not fill the delay import directory: the descriptors that dlltool's
// delay-import libraries bring are found by their shape instead. Offsets into the image,
// a handle slot, nothing bound, no unload table, no time stamp, and a name that ends in
// ".dll": no other data of a program looks like that.
std::vector<std::uint64_t> DelayDescriptorsByShape(const ImageReader& reader) {
  std::vector<std::uint64_t> found;
  for (const Section& s : reader.Sections()) {
    // Tries every four-byte-aligned position that leaves room for a whole 32-byte descriptor
    // inside the section's raw data.
    for (std::uint64_t rva = s.Rva; rva + kDelayDescriptorSize <= std::uint64_t{s.Rva} + s.RawSize;
         rva += 4) {
      // The attribute word is read straight from the raw data first, so most positions are dropped
      // before the eight further reads.
      if (reader.At(s.RawOffset + (rva - s.Rva), 4) != kDelayRvaBased) continue;
      const auto d = DelayDescriptorAt(reader, rva);
      if (!d || d->Attributes != kDelayRvaBased) continue;
      // Bytes 20 to 31 hold the bound table, unload table and time stamp, and all must be zero.
      bool tail0 = true;
      for (std::uint64_t f = 20; f < kDelayDescriptorSize; f += 4)
        tail0 = tail0 && reader.AtRva(rva + f, 4) == 0;
      // Byte 8 is the module handle slot, which must map into the file just as the slot and name
      // tables must.
      const auto handle = reader.AtRva(rva + 8, 4);
      if (!tail0 || !handle || !reader.OffsetOf(*handle) || !reader.OffsetOf(d->Slots) ||
          !reader.OffsetOf(d->NameTable)) {
        continue;
      }
      const std::string dll = Lower(reader.StringAt(d->Name).value_or(""));
      if (dll.size() > 4 && dll.compare(dll.size() - 4, 4, ".dll") == 0) found.push_back(rva);
    }
  }
  return found;
}

std::string ReadDelayedImports(const ImageReader& reader, TImportTable& table, const Headers& h) {
  std::vector<std::uint64_t> descriptors;
  for (std::uint32_t i = 0; h.DelayRva != 0; ++i) {
    if (i == kMostDescriptors) return "delay import directory without an end";
    const std::uint64_t at = h.DelayRva + std::uint64_t{i} * kDelayDescriptorSize;
    const auto d = DelayDescriptorAt(reader, at);
    if (!d) return "delay descriptor leaves the file at RVA " + Hex(at);
    // A zero name marks the end of the directory.
    if (d->Name == 0) break;
    descriptors.push_back(at);
  }
  // The shape search runs only when the directory is absent, so a filled directory is never mixed
  // with guessed descriptors.
  if (h.DelayRva == 0) descriptors = DelayDescriptorsByShape(reader);
  for (const std::uint64_t at : descriptors) {
    // The dereference holds because every RVA in the list has already passed DelayDescriptorAt.
    const DelayDescriptor d = *DelayDescriptorAt(reader, at);
    // With the RVA bit clear, every field is an address. For example, base 0x400000 and Name
    // 0x405000 give RVA 0x5000.
    const bool vaBased = (d.Attributes & kDelayRvaBased) == 0;
    const std::uint64_t rebase = vaBased ? h.ImageBase : 0;
    const auto dll = reader.StringAt(d.Name - rebase);
    if (!dll) return "delay descriptor at RVA " + Hex(at) + " names no DLL";
    AddDll(table, *dll);
    std::string fault =
        ReadThunks(reader, table, *dll, d.NameTable - rebase, d.Slots - rebase, true, h, 0, vaBased);
    if (!fault.empty()) return fault;
  }
  return {};
}

}  // namespace

TImportTable ReadImports(std::span<const std::uint8_t> file) {
  TImportTable table;
  ImageReader reader(file);
  Headers h;
  table.Fault = ReadHeaders(reader, h);
  table.Is64 = h.Is64;
  table.ImageBase = h.ImageBase;
  // Each step runs only while Fault is empty, so a faulted table can still hold the imports read
  // before the fault.
  if (table.Fault.empty()) table.Fault = ReadOrdinaryImports(reader, table, h);
  if (table.Fault.empty()) table.Fault = ReadDelayedImports(reader, table, h);
  return table;
}

std::vector<std::string> ImportProblems(const TImportTable& table, const std::vector<std::string>& allowed) {
  std::vector<std::string> problems;
  if (!table.Fault.empty()) problems.push_back("the imports cannot be read: " + table.Fault);
  for (const std::string& dll : table.Dlls) {
    const bool known = std::any_of(allowed.begin(), allowed.end(),
                                   [&](const std::string& a) { return Lower(a) == Lower(dll); });
    if (!known) problems.push_back("names " + dll + ", which it is not meant to use");
  }
  for (const TImport& i : table.Imports) {
    // Each unbound slot gives its own message, so one DLL can add many lines.
    if (i.SlotBound) continue;
    problems.push_back(
        i.Dll + "!" + i.Function + (i.Delayed ? " (delay-loaded)" : "") + ": its slot at RVA " +
        Hex(i.SlotRva) + " holds " + Hex(i.SlotValue) +
        (i.Delayed ? ", which leads into none of the program's code" : ", which names no function"));
  }
  return problems;
}

}  // namespace shipped
