/*
 * Builds PE module fixtures whose resources lie before other sections, pairs each fixture with a
 * resource change and an expected outcome, and checks the result. AddressCases returns the cases.
 * RunAddressCase writes one case to a file and applies its change through the resupdate calls. For
 * a refused case it checks the error, the untouched file and that no files were left behind.
 * ExpectAddressesKept compares an updated module with the original, both laid out as images, to
 * confirm that the sections behind the resources moved together. It also confirms that exports,
 * relocations and debug data still lead to the same bytes.
 */
#include "tests/resupdate/address_cases.h"

#include <algorithm>

#include "common/file_system.h"

namespace resupdate_test {
namespace {

using resupdate::TResUpdateHandle;

// Writes no terminating NUL. The fixtures rely on the zeroed bytes that follow the text.
void PutText(Bytes& b, std::size_t at, const std::string& text) {
  std::copy(text.begin(), text.end(), b.begin() + at);
}

// The data directories start 120 bytes past the NT header offset stored at 0x3C, eight bytes per
// entry, address then size. With NT at 0x80, index 5 lies at 0x80 + 120 + 40 = 0x120.
void SetDirectory(Bytes& b, int index, std::uint32_t address, std::uint32_t size) {
  const std::uint32_t nt = Get32(b, 0x3C);
  Put32(b, nt + 120 + 8 * index, address);
  Put32(b, nt + 124 + 8 * index, size);
}

// Section headers follow the 16 data directories, 248 bytes past the NT offset, and are 40 bytes
// each.
std::uint32_t SectionHeader(const Bytes& b, int index) { return Get32(b, 0x3C) + 248 + 40 * index; }

// The resource section of the fixtures: one RT_RCDATA resource of `dataSize` bytes.
FixtureSection Resources(std::uint32_t dataSize, std::uint32_t virtualSize, std::uint32_t rva) {
  return {".rsrc", virtualSize, OneResourceSection(u"", Pattern(dataSize, 31), rva)};
}

// The resources, then an export directory: the module's name, one exported name and the
// datum it names, all found through addresses inside the export section.
Bytes ExportsBehindResources(std::uint32_t dataSize, std::uint32_t virtualSize, std::uint32_t directorySize) {
  FixtureModule plan;
  plan.sections.push_back(Resources(dataSize, virtualSize, 0x1000));
  // A zero directorySize makes the directory cover the whole raw resource section. A nonzero size,
  // such as 0x174 below, sets it apart from the section's length.
  plan.resourceDirectorySize =
      directorySize != 0 ? directorySize : static_cast<std::uint32_t>(plan.sections[0].raw.size());
  plan.sections.push_back({".edata", 0, Bytes(0x200, 0)});
  BuiltModule m = BuildModule(plan);
  Bytes& b = m.bytes;
  // at is the export section's file offset and va its address. Every address written below is va
  // plus an offset inside this section, so moving the section must shift them all alike.
  const std::uint32_t at = m.raw[1], va = m.va[1];
  Put32(b, at + 0x0C, va + 0x40);  // the module's name
  Put32(b, at + 0x10, 1);          // ordinal base
  Put32(b, at + 0x14, 1);          // functions
  Put32(b, at + 0x18, 1);          // names
  // These are the function, name and ordinal tables at 0x28, 0x2C and 0x30, one entry each. The
  // ordinal entry stays zero.
  Put32(b, at + 0x1C, va + 0x28);
  Put32(b, at + 0x20, va + 0x2C);
  Put32(b, at + 0x24, va + 0x30);
  Put32(b, at + 0x28, va + 0x60);  // the exported datum
  Put32(b, at + 0x2C, va + 0x50);  // its name
  PutText(b, at + 0x40, "fixture.dll");
  PutText(b, at + 0x50, "FixtureValue");
  Put32(b, at + 0x60, 0x12345678);
  // The export directory spans 0x64 bytes, up to the end of the four-byte datum at 0x60.
  SetDirectory(b, 0, va, 0x64);
  return b;
}

// The resources, then TLS data (its directory holds absolute addresses of itself), an
// exception table and the base relocations of the TLS directory.
Bytes TlsExceptionsAndRelocationsBehindResources() {
  FixtureModule plan;
  plan.sections.push_back(Resources(5, 0, 0x1000));
  plan.resourceDirectorySize = static_cast<std::uint32_t>(plan.sections[0].raw.size());
  plan.sections.push_back({".tls", 0, Pattern(0x200, 41), 0, kWritableData});
  plan.sections.push_back({".pdata", 0, Bytes(0x200, 0)});
  plan.sections.push_back({".reloc", 0, Bytes(0x200, 0), 0, kDiscardableData});
  BuiltModule m = BuildModule(plan);
  Bytes& b = m.bytes;
  const std::uint32_t tls = m.va[1], pdata = m.va[2];
  // The first four TLS directory fields are absolute addresses: image base plus 0x20, 0x30, 0x40
  // and 0x50 in this section, so each needs a base relocation. The fourth points at 0x50, where
  // the zero below ends the callback list.
  for (std::uint32_t field = 0; field < 4; ++field)
    Put32(b, m.raw[1] + 4 * field, kFixtureImageBase + tls + 0x20 + 0x10 * field);
  Put32(b, m.raw[1] + 0x50, 0);  // no callbacks
  // This is the single exception table entry: start, end and unwind-info addresses, 12 bytes in
  // all.
  Put32(b, m.raw[2], tls + 0x20);
  Put32(b, m.raw[2] + 4, tls + 0x30);
  Put32(b, m.raw[2] + 8, pdata + 0x10);
  // One relocation block for the TLS page holds the page address and a block size of 16, which is
  // 8 header bytes plus four two-byte entries.
  Put32(b, m.raw[3], tls);
  Put32(b, m.raw[3] + 4, 16);
  // Type 3 in the top four bits with offsets 0, 4, 8 and 12 marks each of the four absolute TLS
  // fields as a whole 32-bit address.
  for (std::uint32_t field = 0; field < 4; ++field) Put16(b, m.raw[3] + 8 + 2 * field, 0x3000 | (4 * field));
  // The directories set here are TLS (9), exceptions (3) and base relocations (5), each with the
  // sizes built above.
  SetDirectory(b, 9, tls, 24);
  SetDirectory(b, 3, pdata, 12);
  SetDirectory(b, 5, m.va[3], 16);
  return b;
}

// Data before the resources (with a relocated pointer into itself and the debug
// directory), then what may move: the base relocations and the debug data.
struct MovableModule {
  Bytes bytes;
  // Addresses (va) and file offsets (raw) of the data, relocation and debug sections, so that
  // cases can patch them.
  std::uint32_t data, dataRaw, relocations, relocationsRaw, debug, debugRaw;
};

MovableModule MovableSectionsBehindResources() {
  FixtureModule plan;
  plan.sections.push_back({".data", 0, Bytes(0x200, 0), 0, kWritableData});
  plan.sections.push_back(Resources(5, 0, 0x2000));
  // The resources are the second section here, so the data section lies ahead of them and must not
  // move.
  plan.resourceSection = 1;
  plan.resourceDirectorySize = static_cast<std::uint32_t>(plan.sections[1].raw.size());
  plan.sections.push_back({".reloc", 0, Bytes(0x200, 0), 0, kDiscardableData});
  Bytes debugData = Pattern(0x20, 43);
  // The debug data starts with the CodeView signature RSDS, and the rest is pattern.
  PutText(debugData, 0, "RSDS");
  plan.sections.push_back({".debug", 0, debugData, 0, kDiscardableData});
  BuiltModule m = BuildModule(plan);
  MovableModule out{m.bytes, m.va[0], m.raw[0], m.va[2], m.raw[2], m.va[3], m.raw[3]};
  Bytes& b = out.bytes;
  // This absolute pointer goes from data+0x10 to data+0x20 and is listed in the relocations below.
  // Both ends stay put, so its value must not change.
  Put32(b, out.dataRaw + 0x10, kFixtureImageBase + out.data + 0x20);
  const std::uint32_t entry = out.dataRaw + 0x40;  // one debug entry, of the CodeView kind
  // The debug entry holds type 2 at 12, size 0x20 at 16, the data's address at 20 and its file
  // offset at 24. If the debug section moves, both the address and the offset must follow.
  Put32(b, entry + 12, 2);
  Put32(b, entry + 16, 0x20);
  Put32(b, entry + 20, out.debug);
  Put32(b, entry + 24, out.debugRaw);
  SetDirectory(b, 6, out.data + 0x40, 28);
  // One block for the data page holds a single type-3 entry at offset 0x10, the pointer written
  // above.
  Put32(b, out.relocationsRaw, out.data);
  Put32(b, out.relocationsRaw + 4, 12);
  Put16(b, out.relocationsRaw + 8, 0x3000 | 0x10);
  SetDirectory(b, 5, out.relocations, 12);
  return out;
}

template <typename Change>
Bytes Changed(Bytes b, Change change) {
  change(b);
  return b;
}

auto Adding(std::uint32_t id, std::size_t size) {
  // id also seeds the pattern, so each added resource gets its own contents.
  return [id, size](TResUpdateHandle* h) {
    const Bytes data = Pattern(size, id);
    resupdate::UpdateResourceEntry(h, Id(10), Id(id), 1049, data.data(), static_cast<std::uint32_t>(size));
  };
}

void DeletingTheResource(TResUpdateHandle* h) {
  // Passes no data and a size of 0, the form used to delete resource 1.
  resupdate::UpdateResourceEntry(h, Id(10), Id(1), 1049, nullptr, 0);
}

// The bytes of an image at an address, or none where the image ends first.
Bytes At(const std::uint8_t* image, std::size_t size, std::uint64_t address, std::size_t length) {
  // Comparing address with size first keeps size - address from wrapping. For example, size 100,
  // address 98 and length 4 give 4 > 2, which returns empty.
  if (address > size || length > size - address) return {};
  return Bytes(image + address, image + address + length);
}

std::uint32_t Image32(const std::uint8_t* image, std::size_t size, std::uint64_t address) {
  const Bytes b = At(image, size, address, 4);
  // A read past the end yields 0, so a broken chain of addresses ends in zeros instead of failing.
  return b.empty() ? 0 : Get32(b, 0);
}

std::string ImageText(const std::uint8_t* image, std::size_t size, std::uint64_t address) {
  std::string text;
  // Stops at a NUL, at the image's end or after 64 characters. Bytes outside printable ASCII
  // become '?', so odd bytes still print readably.
  for (std::uint64_t at = address; at < size && at < address + 64 && image[at] != 0; ++at)
    text.push_back(image[at] >= 0x20 && image[at] < 0x7F ? static_cast<char>(image[at]) : '?');
  return text;
}

std::uint32_t ImageDirectory(const std::uint8_t* image, std::size_t size, int index, int field) {
  // field 0 is the directory's address and field 1 its size, both read in image layout.
  return Image32(image, size, Image32(image, size, 0x3C) + 120 + 8 * index + 4 * field);
}

// The addresses that the base relocations of an image list.
std::vector<std::uint32_t> RelocatedPlaces(const std::uint8_t* image, std::size_t size) {
  std::vector<std::uint32_t> places;
  const std::uint32_t start = ImageDirectory(image, size, 5, 0), length = ImageDirectory(image, size, 5, 1);
  const Bytes blocks = At(image, size, start, length);
  // A block needs its 8-byte header and a size of at least 8. A smaller size would never advance
  // block, so the loop stops there.
  for (std::size_t block = 0; block + 8 <= blocks.size() && Get32(blocks, block + 4) >= 8;) {
    // The block's end is clipped to the directory, so a size running past it reads only what is
    // there.
    const std::size_t end = std::min<std::size_t>(blocks.size(), block + Get32(blocks, block + 4));
    for (std::size_t e = block + 8; e + 2 <= end; e += 2)
      if (Get16(blocks, e) >> 12 != 0) places.push_back(Get32(blocks, block) + (Get16(blocks, e) & 0xFFF));
    block = end;
  }
  return places;
}

}  // namespace

// Describes the first export as module name, first exported name and the value its first function
// address leads to, for example "fixture.dll FixtureValue 305419896". An image with no export
// directory gives empty text.
std::string ExportedNames(const std::uint8_t* image, std::size_t size) {
  const std::uint32_t exports = ImageDirectory(image, size, 0, 0);
  if (exports == 0) return {};
  // Each value is found in two hops, from the directory to a table and from the table entry to the
  // target. Because the image is laid out, addresses serve directly as offsets.
  const std::uint32_t firstName = Image32(image, size, Image32(image, size, exports + 0x20));
  const std::uint32_t datum = Image32(image, size, Image32(image, size, exports + 0x1C));
  return ImageText(image, size, Image32(image, size, exports + 0x0C)) + " " +
         ImageText(image, size, firstName) + " " + std::to_string(Image32(image, size, datum));
}

Bytes LaidOutAsImage(const Bytes& module) {
  const Pe pe(module);
  Bytes image(pe.SizeOfImage(), 0);
  // The header copy is bounded by the module and image sizes, so a short file cannot overrun
  // either buffer.
  const std::size_t headers = std::min<std::size_t>({pe.Field(84), module.size(), image.size()});
  std::copy_n(module.begin(), headers, image.begin());
  for (std::uint32_t i = 0; i < Get16(module, pe.nt + 6); ++i) {
    const std::uint32_t raw = pe.Section(i, kPointerToRawData), va = pe.Section(i, kVirtualAddress);
    // A virtual size of 0 falls back to the raw size. Only the smaller of the two is copied, and
    // the rest of the image stays zero.
    const std::uint32_t virtualSize =
        pe.Section(i, kVirtualSize) ? pe.Section(i, kVirtualSize) : pe.Section(i, kSizeOfRawData);
    std::size_t length = std::min(virtualSize, pe.Section(i, kSizeOfRawData));
    // Sections without raw data, or starting outside either buffer, are skipped. The length is cut
    // to fit both buffers.
    if (raw == 0 || raw >= module.size() || va >= image.size()) continue;
    length = std::min({length, module.size() - raw, image.size() - va});
    std::copy_n(module.begin() + raw, length, image.begin() + va);
  }
  return image;
}

std::vector<AddressCase> AddressCases() {
  const MovableModule movable = MovableSectionsBehindResources();
  // Every call copies the fixture through Changed, so no case sees another case's patch.
  auto movableWith = [&movable](const std::function<void(Bytes&)>& change) {
    return Changed(movable.bytes, change);
  };
  // This is the debug section's header. Its field at +36 is rewritten below to mark the section as
  // writable data, code or data kept once loaded.
  const std::uint32_t debugHeader = SectionHeader(movable.bytes, 3);
  return {
      {"exports behind resources that outgrow the addresses up to them", ExportsBehindResources(5, 0, 0),
       Adding(2, 5000), AddressCase::kRefused},
      {"TLS data, an exception table and relocations behind resources that outgrow their room",
       TlsExceptionsAndRelocationsBehindResources(), Adding(2, 5000), AddressCase::kRefused},
      {"exports behind resources that shrink by a page", ExportsBehindResources(5000, 0, 0),
       DeletingTheResource, AddressCase::kNothingMoves},
      {"exports behind resources that grow within the section's virtual size",
       ExportsBehindResources(0x100, 0x3000, 0x174), Adding(2, 0x1800), AddressCase::kNothingMoves},
      {"relocations and debug data behind resources that outgrow their room", movable.bytes, Adding(2, 5000),
       AddressCase::kSectionsBehindMove},
      {"a relocation in a page that would move",
       movableWith([&](Bytes& b) { Put32(b, movable.relocationsRaw, movable.debug); }), Adding(2, 5000),
       AddressCase::kRefused},
      {"a relocated address that leads into what would move", movableWith([&](Bytes& b) {
         // Aims the relocated pointer at debug+4, inside a section that would move.
         Put32(b, movable.dataRaw + 0x10, kFixtureImageBase + movable.debug + 4);
       }),
       Adding(2, 5000), AddressCase::kRefused},
      {"a relocation of another kind than a whole address",
       movableWith([&](Bytes& b) { Put16(b, movable.relocationsRaw + 8, 0x1000 | 0x10); }), Adding(2, 5000),
       AddressCase::kRefused},
      {"the entry point in what would move",
       movableWith([&](Bytes& b) { Put32(b, Get32(b, 0x3C) + 40, movable.debug); }), Adding(2, 5000),
       AddressCase::kRefused},
      {"written data behind", movableWith([&](Bytes& b) { Put32(b, debugHeader + 36, kWritableData); }),
       Adding(2, 5000), AddressCase::kRefused},
      {"code behind", movableWith([&](Bytes& b) { Put32(b, debugHeader + 36, kCode); }), Adding(2, 5000),
       AddressCase::kRefused},
      {"data behind that is kept once loaded",
       movableWith([&](Bytes& b) { Put32(b, debugHeader + 36, kReadOnlyData); }), Adding(2, 5000),
       AddressCase::kRefused},
  };
}

bool RunAddressCase(const AddressCase& c, const fs::path& path,
                    const std::function<std::vector<std::string>()>& leftovers) {
  // Every run writes the case's module afresh, so earlier runs cannot affect it.
  WriteBytes(path, c.module);
  TResUpdateHandle* h = resupdate::BeginResourceUpdate(W(path).c_str(), resupdate::kResFalse);
  // On failure the reason is printed from GetLastError, and the case ends as not updated.
  EXPECT_NE(h, nullptr) << "error " << common::GetLastError();
  if (h == nullptr) return false;
  c.change(h);
  const resupdate::ResBool ended = resupdate::EndResourceUpdate(h, resupdate::kResFalse);
  // The error is read right after EndResourceUpdate, before the EXPECT macros run.
  const std::uint32_t error = common::GetLastError();
  // Cases expected to succeed return whether they did, so the caller examines only updated files.
  if (c.outcome != AddressCase::kRefused) {
    EXPECT_EQ(ended, resupdate::kResTrue) << "error " << error;
    return ended == resupdate::kResTrue;
  }
  // A refusal must fail with the bad-format error, leave the file exactly as written and leave no
  // files behind, as reported by the leftovers callback.
  EXPECT_EQ(ended, resupdate::kResFalse);
  EXPECT_EQ(error, common::kErrorBadExeFormat);
  EXPECT_EQ(ReadBytes(path), c.module);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  return false;
}

void ExpectAddressesKept(const AddressCase& c, const Bytes& after, const std::uint8_t* image,
                         std::size_t size) {
  const Pe old(c.module), pe(after);
  // Both layout checks must report nothing, and the header checksum must equal ReferenceChecksum
  // of the new bytes.
  EXPECT_EQ(SectionsThatMeet(after), "");
  EXPECT_EQ(SectionsThatDoNotAdjoin(after), "");
  EXPECT_EQ(pe.CheckSum(), ReferenceChecksum(after));
  // The original is laid out here, and the updated module arrives already as an image, so both can
  // be compared by address.
  const Bytes oldImage = LaidOutAsImage(c.module);
  const std::uint8_t* was = oldImage.data();
  const std::size_t wasSize = oldImage.size();

  // Where the sections behind the resources went.
  std::int64_t shift = 0;
  // old.Dir(2) is the resource directory's address. Sections at or before it must keep their
  // addresses.
  const std::uint32_t resources = old.Dir(2);
  for (std::uint32_t i = 0; i < Get16(after, pe.nt + 6); ++i) {
    const std::uint32_t from = old.Section(i, kVirtualAddress), to = pe.Section(i, kVirtualAddress);
    if (from <= resources) {
      EXPECT_EQ(to, from) << "section " << i;
      continue;
    }
    // The first section behind the resources sets the shift, and each later one must move by the
    // same amount. For example, 0x3000 moving to 0x5000 gives 0x2000.
    if (shift == 0) shift = static_cast<std::int64_t>(to) - from;
    EXPECT_EQ(static_cast<std::int64_t>(to) - from, shift) << "section " << i;
  }
  if (c.outcome == AddressCase::kNothingMoves) {
    EXPECT_EQ(shift, 0);
    EXPECT_EQ(pe.SizeOfImage(), old.SizeOfImage());
  } else {
    EXPECT_GT(shift, 0);
    // SizeOfImage grows by exactly the shift.
    EXPECT_EQ(pe.SizeOfImage(), old.SizeOfImage() + shift);
  }
  for (int i = 0; i < 16; ++i) {
    // Entry 2 is the resources and entry 4 holds a file offset, so both are skipped. Other
    // directories behind the resources move by the shift.
    if (i == 2 || i == 4) continue;
    EXPECT_EQ(pe.Dir(i), old.Dir(i) > resources ? old.Dir(i) + shift : old.Dir(i)) << "data directory " << i;
  }

  // Through the image: exports, relocated addresses, relocations and debug data lead where they did.
  EXPECT_EQ(ExportedNames(image, size), ExportedNames(was, wasSize));
  // The relocations must list the same places, and each place must hold the same value as before.
  const std::vector<std::uint32_t> places = RelocatedPlaces(image, size);
  EXPECT_EQ(places, RelocatedPlaces(was, wasSize));
  for (const std::uint32_t place : places)
    EXPECT_EQ(Image32(image, size, place), Image32(was, wasSize, place)) << "relocated address at " << place;
  const std::uint32_t debug = ImageDirectory(image, size, 6, 0), oldDebug = old.Dir(6);
  // When there was debug data, the updated entry must reach the same bytes both through its
  // address at 20 in the image and through its file offset at 24 in the file. The old entry's size
  // at 16 bounds the compared bytes.
  if (oldDebug != 0) {
    const std::uint32_t dataSize = Image32(was, wasSize, oldDebug + 16);
    EXPECT_EQ(At(image, size, Image32(image, size, debug + 20), dataSize),
              At(was, wasSize, Image32(was, wasSize, oldDebug + 20), dataSize));
    EXPECT_EQ(Get32(after, Image32(image, size, debug + 24)),
              Get32(c.module, Image32(was, wasSize, oldDebug + 24)))
        << "the debug data's file offset";
  }
}

}  // namespace resupdate_test
