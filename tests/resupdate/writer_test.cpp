// Writing the resource section: layout, header fix-ups, checksum, and that a failed or
// discarded update leaves the module as it was.
#include <gtest/gtest.h>

#include "builder/resupdate/res_update.h"
#include "common/file_system.h"
#include "tests/resupdate/address_cases.h"
#include "tests/resupdate/test_support.h"

namespace resupdate_test {
namespace {

using namespace resupdate;

class WriterTest : public UpdaterTest {};

Bytes Section(const Bytes& module, std::size_t at, std::size_t size) {
  return Bytes(module.begin() + at, module.begin() + at + size);
}

// The template's section after one RT_RCDATA resource in language 1049: the writer's
// layout, zero up to the section's raw size.
Bytes ExpectedTemplateSection(const std::u16string& name, const Bytes& data) {
  Bytes s = OneResourceSection(name, data);
  s.resize(512, 0);
  return s;
}

TEST_F(WriterTest, TemplateModuleHoldsTheBuilderLayout) {
  const Bytes t = TemplateModule();
  ASSERT_EQ(t.size(), 1024u);
  struct Field {
    std::size_t offset, width;
    std::uint32_t value;
  } fields[] = {
      {0x00, 2, 0x5A4D},     {0x02, 2, 0x90},        {0x04, 2, 3},           {0x08, 2, 4},
      {0x0C, 2, 0xFFFF},     {0x10, 2, 0xB8},        {0x18, 2, 0x40},        {0x3C, 4, 0xB8},
      {0xB8, 4, 0x4550},     {0xBC, 2, 0x014C},      {0xBE, 2, 1},           {0xC0, 4, 0x50479303},
      {0xC4, 4, 0},          {0xC8, 4, 0},           {0xCC, 2, 0xE0},        {0xCE, 2, 0x2102},
      {0xD0, 2, 0x010B},     {0xD2, 2, 9},           {0xD4, 4, 0},           {0xD8, 4, 0x200},
      {0xDC, 4, 0},          {0xE0, 4, 0},           {0xE4, 4, 0x1000},      {0xE8, 4, 0x1000},
      {0xEC, 4, 0x15960000}, {0xF0, 4, 0x1000},      {0xF4, 4, 0x200},       {0xF8, 4, 5},
      {0xFC, 4, 0},          {0x100, 4, 5},          {0x104, 4, 0},          {0x108, 4, 0x2000},
      {0x10C, 4, 0x200},     {0x110, 4, 0x000181F2}, {0x114, 2, 2},          {0x116, 2, 0x0400},
      {0x118, 4, 0x100000},  {0x11C, 4, 0x1000},     {0x120, 4, 0x100000},   {0x124, 4, 0x1000},
      {0x128, 4, 0},         {0x12C, 4, 16},         {0x140, 4, 0x1000},     {0x144, 4, 0x10},
      {0x150, 4, 0x10800},   {0x154, 4, 0xB80},      {0x1B0, 4, 0x7273722E}, {0x1B4, 4, 0x63},
      {0x1B8, 4, 0x10},      {0x1BC, 4, 0x1000},     {0x1C0, 4, 0x200},      {0x1C4, 4, 0x200},
      {0x1C8, 4, 0},         {0x1CC, 4, 0},          {0x1D0, 4, 0},          {0x1D4, 4, 0x40000040},
      {0x200, 4, 0},         {0x204, 4, 0},          {0x208, 4, 4},          {0x20C, 4, 0},
  };
  for (const Field& f : fields) {
    EXPECT_EQ(f.width == 2 ? Get16(t, f.offset) : Get32(t, f.offset), f.value) << std::hex << f.offset;
  }
  // Every other data directory is empty, and so is the rest of the headers.
  for (int i = 0; i < 16; ++i) {
    if (i == 2 || i == 4) continue;
    EXPECT_EQ(Get32(t, 0x130 + 8 * i) | Get32(t, 0x134 + 8 * i), 0u) << i;
  }
  EXPECT_EQ(Section(t, 0x1D8, 0x28), Bytes(0x28, 0));
}

TEST_F(WriterTest, TemplateWithOneResourceIsLaidOutByteForByte) {
  struct Case {
    const wchar_t* name;
    std::u16string nameText;
    std::uint32_t expectedSize;
  } cases[] = {{Id(1), u"", 96}, {L"LOGO", u"LOGO", 108}};
  const Bytes data = {'A', 'B', 'C', 'D', 'E'};
  for (const Case& c : cases) {
    const fs::path module = Put("t.dll", TemplateModule());
    Rewrite(module,
            [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), c.name, 1049, data.data(), 5); });
    const Bytes out = ReadBytes(module);
    ASSERT_EQ(out.size(), 1024u);
    const Pe pe(out);
    EXPECT_EQ(pe.Section(0, kVirtualSize), c.expectedSize);
    EXPECT_EQ(pe.DirSize(2), c.expectedSize);
    EXPECT_EQ(pe.Section(0, kSizeOfRawData), 512u);
    EXPECT_EQ(pe.SizeOfImage(), 0x2000u);
    EXPECT_EQ(pe.SizeOfInitializedData(), 0x200u);
    EXPECT_EQ(Section(out, 0x200, 512), ExpectedTemplateSection(c.nameText, data));
    EXPECT_EQ(pe.CheckSum(), ReferenceChecksum(out));
    // Only the section, its sizes and the checksum change.
    Bytes expected = TemplateModule();
    std::copy(out.begin() + 0x200, out.end(), expected.begin() + 0x200);
    for (const std::uint32_t field : {0x110u, 0x144u, 0x1B8u})
      std::copy_n(out.begin() + field, 4, expected.begin() + field);
    EXPECT_EQ(out, expected);
  }
}

TEST_F(WriterTest, GrowingBeyondTheRawSizeMovesTheTail) {
  const fs::path module = Put("t.dll", TemplateModule());
  const Bytes data = Pattern(600, 1);
  Rewrite(module,
          [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 1049, data.data(), 600); });
  const Bytes out = ReadBytes(module);
  const Pe pe(out);
  ASSERT_EQ(out.size(), 1536u);
  EXPECT_EQ(pe.Section(0, kVirtualSize), 688u);
  EXPECT_EQ(pe.Section(0, kSizeOfRawData), 1024u);
  EXPECT_EQ(pe.SizeOfInitializedData(), 0x400u);
  EXPECT_EQ(pe.SizeOfImage(), 0x2000u);
  EXPECT_EQ(pe.Dir(4), 0x10800u + 512);
  EXPECT_EQ(pe.DirSize(4), 0xB80u);
  EXPECT_EQ(pe.CheckSum(), ReferenceChecksum(out));
  EXPECT_EQ(ListResources(out), (ResourceList{{"10/1/1049", data}}));

  // Deleting it again gives the template back, but for the section's size and the sum.
  Rewrite(module, [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 1049, nullptr, 0); });
  Bytes back = ReadBytes(module);
  ASSERT_EQ(back.size(), 1024u);
  EXPECT_EQ(Pe(back).Section(0, kVirtualSize), 16u);
  EXPECT_EQ(Pe(back).CheckSum(), ReferenceChecksum(back));
  Put32(back, 0x110, 0x000181F2);
  EXPECT_EQ(back, TemplateModule());
}

// File offsets beyond the file still move with the tail, but one that would pass 4 GB
// makes the update fail and leaves the module alone.
TEST_F(WriterTest, AFileOffsetThatWouldLeave32BitsIsRefused) {
  struct Case {
    std::uint32_t symbols;
    bool written;
  } cases[] = {{0xFFFFFD00, true}, {0xFFFFFF00, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbols);
    Bytes before = TemplateModule();
    Put32(before, Pe(before).nt + 12, c.symbols);
    const fs::path module = Put("t.dll", before);
    const Bytes data = Pattern(600, 1);
    TResUpdateHandle* h = BeginResourceUpdate(W(module).c_str(), kResFalse);
    ASSERT_NE(h, nullptr);
    UpdateResourceEntry(h, Id(10), Id(1), 1049, data.data(), 600);
    EXPECT_EQ(EndResourceUpdate(h, kResFalse), c.written ? kResTrue : kResFalse);
    const std::uint32_t error = common::GetLastError();
    const Bytes out = ReadBytes(module);
    if (c.written) {
      EXPECT_EQ(Pe(out).SymbolTable(), c.symbols + 512);
    } else {
      EXPECT_EQ(error, common::kErrorBadExeFormat);
      EXPECT_EQ(out, before);
    }
    EXPECT_TRUE(LeftoverTempFiles().empty());
  }
}

// A module whose resource section is followed by sections that may move in the image: one
// with contents (holding the base relocations and a debug directory with its data) and
// one without raw data, both data no one needs at run time; and a COFF symbol table
// behind everything.
struct Layout {
  std::uint32_t resourceVirtualSize;  // 0: the raw data's size
  Bytes resourceRaw;
  std::uint32_t resourceDirectorySize = 16;
};

BuiltModule MakeSectionedModule(const Layout& layout) {
  FixtureModule plan;
  plan.sections.push_back({".rsrc", layout.resourceVirtualSize, layout.resourceRaw});
  plan.resourceDirectorySize = layout.resourceDirectorySize;
  Bytes after = Pattern(0x400, 7);
  Put32(after, 0, 0);  // one block of base relocations, for the headers' page, with no entries
  Put32(after, 4, 8);
  plan.sections.push_back({".after", 0, after, 0, kDiscardableData});
  plan.sections.push_back({".empty", 0x800, {}, 0, kDiscardableData});
  plan.trailer = Pattern(0x123, 9);
  plan.symbolsInTrailer = true;
  BuiltModule m = BuildModule(plan);
  Bytes& b = m.bytes;
  const std::uint32_t afterRaw = m.raw[1], afterVa = m.va[1];
  // Two whole debug entries and a part of a third; the first points behind the
  // resource section, the second before it.
  const std::uint32_t debug = afterRaw + 0x40;
  Put32(b, debug + 16, 0x20);
  Put32(b, debug + 20, afterVa + 0x100);
  Put32(b, debug + 24, afterRaw + 0x100);
  Put32(b, debug + 28 + 16, 0x10);
  Put32(b, debug + 28 + 20, 0x10);
  Put32(b, debug + 28 + 24, 0x10);
  // Behind the directory's size: left alone although it points behind as well.
  Put32(b, debug + 56 + 20, afterVa + 0x180);
  Put32(b, debug + 56 + 24, afterRaw + 0x180);
  Put32(b, Pe(b).nt + 120 + 8 * 5, afterVa);
  Put32(b, Pe(b).nt + 124 + 8 * 5, 8);
  Put32(b, Pe(b).nt + 120 + 8 * 6, afterVa + 0x40);
  Put32(b, Pe(b).nt + 124 + 8 * 6, 2 * 28 + 10);
  Put32(b, Pe(b).nt + 120 + 8 * 4, m.trailerOffset);  // certificate table: a file offset
  Put32(b, Pe(b).nt + 124 + 8 * 4, 0x10);
  Put32(b, Pe(b).nt + 248 + 40 + kPointerToRelocations, m.trailerOffset + 0x20);
  return m;
}

TEST_F(WriterTest, HeaderFixUpsFollowTheMovedTail) {
  Bytes bigRaw = EmptyResourceSection();
  bigRaw.resize(0x1200, 0);
  // The later sections move only as far as the grown section (5088 bytes take two pages)
  // needs beyond the addresses up to them, whatever the old sizes said.
  struct Case {
    const char* what;
    Layout layout;
    std::int64_t virtDelta;
  } cases[] = {
      {"raw and virtual size one block", {0, EmptyResourceSection()}, 0x1000},
      {"virtual size above the raw size", {0x1800, EmptyResourceSection(), 0x1800}, 0},
      {"raw size above the virtual size", {0x10, bigRaw}, 0x1000},
      {"a directory size beyond the section", {0, EmptyResourceSection(), 0x3000}, 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BuiltModule before = MakeSectionedModule(c.layout);
    const fs::path module = Put("s.dll", before.bytes);
    const Bytes data = Pattern(5000, 3);
    Rewrite(module,
            [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 1049, data.data(), 5000); });
    const Bytes out = ReadBytes(module);
    const Pe old(before.bytes), pe(out);
    const std::uint32_t oldRaw = old.Section(0, kSizeOfRawData);
    const std::int64_t rawDelta = 0x1400 - static_cast<std::int64_t>(oldRaw);  // 5088 bytes take 0x1400
    ASSERT_EQ(out.size(), before.bytes.size() + rawDelta);
    EXPECT_EQ(pe.Section(0, kSizeOfRawData), 0x1400u);
    EXPECT_EQ(pe.SizeOfImage(), old.SizeOfImage() + c.virtDelta);
    for (int i : {1, 2})
      EXPECT_EQ(pe.Section(i, kVirtualAddress), old.Section(i, kVirtualAddress) + c.virtDelta);
    EXPECT_EQ(pe.Section(1, kPointerToRawData), old.Section(1, kPointerToRawData) + rawDelta);
    EXPECT_EQ(pe.Section(2, kPointerToRawData), 0u) << "a section without raw data keeps 0";
    EXPECT_EQ(pe.Section(1, kPointerToRelocations), old.Section(1, kPointerToRelocations) + rawDelta);
    EXPECT_EQ(pe.SymbolTable(), old.SymbolTable() + rawDelta);
    EXPECT_EQ(pe.Dir(4), old.Dir(4) + rawDelta);
    EXPECT_EQ(pe.Dir(5), old.Dir(5) + c.virtDelta);
    EXPECT_EQ(pe.Dir(6), old.Dir(6) + c.virtDelta);
    // The moved bytes are unchanged but for the debug entry that points behind.
    const std::uint32_t afterAt = pe.Section(1, kPointerToRawData);
    Bytes expectedAfter = Section(before.bytes, before.raw[1], 0x400);
    Put32(expectedAfter, 0x40 + 20,
          Get32(expectedAfter, 0x40 + 20) + static_cast<std::uint32_t>(c.virtDelta));
    Put32(expectedAfter, 0x40 + 24, Get32(expectedAfter, 0x40 + 24) + static_cast<std::uint32_t>(rawDelta));
    EXPECT_EQ(Section(out, afterAt, 0x400), expectedAfter);
    EXPECT_EQ(Section(out, pe.SymbolTable(), 0x123), Pattern(0x123, 9));
    EXPECT_EQ(pe.CheckSum(), ReferenceChecksum(out));
    EXPECT_EQ(SectionsThatMeet(out), "");
    EXPECT_EQ(SectionsThatDoNotAdjoin(out), "");

    // Deleting the resource gives the file its old length; in the image nothing moves back.
    Rewrite(module, [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 1049, nullptr, 0); });
    const Bytes back = ReadBytes(module);
    const Pe shrunk(back);
    ASSERT_EQ(back.size(), before.bytes.size() - oldRaw + 0x200);
    EXPECT_EQ(SectionsThatMeet(back), "");
    EXPECT_EQ(SectionsThatDoNotAdjoin(back), "");
    EXPECT_EQ(shrunk.DirSize(2), 16u);
    EXPECT_EQ(shrunk.SizeOfImage(), pe.SizeOfImage());
    for (int i : {1, 2}) EXPECT_EQ(shrunk.Section(i, kVirtualAddress), pe.Section(i, kVirtualAddress));
    for (int i : {4, 5, 6}) EXPECT_EQ(shrunk.Dir(i), i == 4 ? old.Dir(4) - oldRaw + 0x200 : pe.Dir(i));
    EXPECT_EQ(shrunk.Section(1, kPointerToRawData), old.Section(1, kPointerToRawData) - oldRaw + 0x200);
    EXPECT_EQ(Section(back, shrunk.Section(1, kPointerToRawData) + 0x40 + 20, 4),
              Section(out, afterAt + 0x40 + 20, 4))
        << "the debug data's address stays";
    EXPECT_EQ(shrunk.CheckSum(), ReferenceChecksum(back));
  }
}

// Linkers may give the resource section more raw bytes than it has virtual size, and put
// the next section right behind its virtual end: rewriting it must not move that section
// into the resources' addresses.
TEST_F(WriterTest, RawBytesBeyondTheVirtualSizeDoNotMoveTheNextSection) {
  const BuiltModule before = RawSizeAboveVirtualSizeModule();
  const Pe old(before.bytes);
  ASSERT_EQ(old.Section(0, kSizeOfRawData), 0x7800u);
  ASSERT_EQ(old.Section(1, kVirtualAddress), 0x8000u);
  ASSERT_EQ(SectionsThatMeet(before.bytes), "");
  const fs::path module = Put("r.dll", before.bytes);
  Rewrite(module, [](TResUpdateHandle*) {});
  const Bytes out = ReadBytes(module);
  const Pe pe(out);
  EXPECT_EQ(SectionsThatMeet(out), "");
  EXPECT_EQ(pe.Section(1, kVirtualAddress), 0x8000u);
  EXPECT_EQ(pe.Dir(5), 0x8000u);
  EXPECT_EQ(pe.SizeOfImage(), old.SizeOfImage());
  EXPECT_EQ(pe.Section(0, kSizeOfRawData), 0x7000u);
  EXPECT_EQ(Section(out, pe.Section(1, kPointerToRawData), 0x200),
            Section(before.bytes, before.raw[1], 0x200));
  EXPECT_EQ(ListResources(out), ListResources(before.bytes));
}

// Moving a section in the image changes no byte inside it, so every address leading into
// it would lead elsewhere: nothing moves while the resources fit the addresses up to the
// next section, and past them only what nothing addresses but the headers the rewrite
// fixes may move; otherwise End refuses and the module stays as it was.
TEST_F(WriterTest, SectionsBehindTheResourcesMoveOnlyWhereNoAddressLeadsIntoThem) {
  for (const AddressCase& c : AddressCases()) {
    SCOPED_TRACE(c.what);
    const fs::path path = Folder() / "a.dll";
    if (!RunAddressCase(c, path, [this] { return LeftoverTempFiles(); })) continue;
    const Bytes after = ReadBytes(path);
    const Bytes image = LaidOutAsImage(after);
    ExpectAddressesKept(c, after, image.data(), image.size());
  }
}

TEST_F(WriterTest, ALinkedDllKeepsEverythingAroundItsResources) {
#ifndef RESUPDATE_FIXTURE_DLL
  GTEST_SKIP() << "no 32-bit mingw tools to link the fixture DLL";
#else
  const Bytes before = ReadBytes(RESUPDATE_FIXTURE_DLL);
  const fs::path module = Put("fixture.dll", before);
  const Bytes a = Pattern(5000, 1), b = Pattern(9000, 2), c = Pattern(40000, 3);
  Rewrite(module, [&](TResUpdateHandle* h) {
    UpdateResourceEntry(h, Id(10), Id(200), 1049, a.data(), 5000);
    UpdateResourceEntry(h, Id(10), L"BIG", 1049, b.data(), 9000);
    UpdateResourceEntry(h, Id(10), Id(201), 1049, c.data(), 40000);
  });
  const Bytes after = ReadBytes(module);
  const Pe old(before), pe(after);
  const int sections = Get16(before, old.nt + 6);
  int rsrc = 0;
  while (old.Section(rsrc, kVirtualAddress) != old.Dir(2)) ++rsrc;
  ASSERT_LT(rsrc + 1, sections) << "the linker puts sections behind the resources";
  const std::int64_t rawDelta =
      static_cast<std::int64_t>(after.size()) - static_cast<std::int64_t>(before.size());
  const std::uint32_t virtDelta = pe.SizeOfImage() - old.SizeOfImage();
  EXPECT_GE(virtDelta, 0x2000u);
  for (int i = 0; i < sections; ++i) {
    if (i == rsrc) continue;
    SCOPED_TRACE(i);
    const std::uint32_t size = old.Section(i, kSizeOfRawData);
    EXPECT_EQ(pe.Section(i, kVirtualAddress), old.Section(i, kVirtualAddress) + (i > rsrc ? virtDelta : 0));
    if (old.Section(i, kPointerToRawData) == 0) {
      EXPECT_EQ(pe.Section(i, kPointerToRawData), 0u);
      continue;
    }
    EXPECT_EQ(pe.Section(i, kPointerToRawData),
              old.Section(i, kPointerToRawData) + (i > rsrc ? rawDelta : 0));
    EXPECT_EQ(Section(after, pe.Section(i, kPointerToRawData), size),
              Section(before, old.Section(i, kPointerToRawData), size));
  }
  EXPECT_EQ(pe.Dir(5), old.Dir(5) + virtDelta);  // base relocations
  ASSERT_NE(old.SymbolTable(), 0u);
  EXPECT_EQ(pe.SymbolTable(), old.SymbolTable() + rawDelta);
  EXPECT_EQ(Bytes(after.begin() + pe.SymbolTable(), after.end()),
            Bytes(before.begin() + old.SymbolTable(), before.end()));
  const std::string text = "fixture data";
  const ResourceList listed = ListResources(after);
  EXPECT_NE(std::find(listed.begin(), listed.end(),
                      ResourceList::value_type{"10/1/1033", Bytes(text.begin(), text.end())}),
            listed.end());
  EXPECT_EQ(listed.size(), 5u);  // the string table, the fixture's datum and the three new ones
  EXPECT_EQ(pe.CheckSum(), ReferenceChecksum(after));
#endif
}

TEST_F(WriterTest, RewritingWithoutChangesKeepsEveryByte) {
  const fs::path module = Put("t.dll", TemplateModule());
  const Bytes big = Pattern(40000, 4), small = Pattern(33, 5);
  Rewrite(module, [&](TResUpdateHandle* h) {
    UpdateResourceEntry(h, Id(10), Id(1), 1049, big.data(), 40000);
    UpdateResourceEntry(h, Id(10), L"LOGO", 1049, small.data(), 33);
    UpdateResourceEntry(h, L"PNG", Id(7), 1033, small.data(), 20);
  });
  const Bytes first = ReadBytes(module);
  Rewrite(module, [](TResUpdateHandle*) {});
  EXPECT_EQ(ReadBytes(module), first);
  EXPECT_EQ(ResourceKeys(first), (std::vector<std::string>{"PNG/7/1033", "10/LOGO/1049", "10/1/1049"}));
  EXPECT_TRUE(LeftoverTempFiles().empty());
}

TEST_F(WriterTest, DiscardLeavesTheFileAsItWas) {
  const fs::path module = Put("t.dll", TemplateModule());
  const Bytes big = Pattern(50000, 4);
  TResUpdateHandle* h = BeginResourceUpdate(W(module).c_str(), kResFalse);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(UpdateResourceEntry(h, Id(10), Id(1), 1049, big.data(), 50000), kResTrue);
  EXPECT_EQ(LeftoverTempFiles().size(), 1u);
  EXPECT_EQ(EndResourceUpdate(h, kResTrue), kResTrue);
  EXPECT_EQ(ReadBytes(module), TemplateModule());
  EXPECT_TRUE(LeftoverTempFiles().empty());
}

TEST_F(WriterTest, DeleteExistingWritesAnEmptyRoot) {
  const fs::path module = Put("t.dll", TemplateModule());
  const Bytes data = Pattern(700, 2);
  Rewrite(module,
          [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 1049, data.data(), 700); });
  TResUpdateHandle* h = BeginResourceUpdate(W(module).c_str(), kResTrue);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(EndResourceUpdate(h, kResFalse), kResTrue);
  const Bytes out = ReadBytes(module);
  EXPECT_EQ(out.size(), 1024u);
  EXPECT_EQ(Pe(out).Section(0, kVirtualSize), 16u);
  EXPECT_EQ(Section(out, 0x200, 512), Bytes(512, 0));
}

TEST_F(WriterTest, ChecksumCountsAnOddLastByteAsAWord) {
  // MZ, e_lfanew 0x40, "PE", and a last byte 0xAB at an even offset.
  Bytes odd(0xA1, 0);
  odd[0] = 'M';
  odd[1] = 'Z';
  odd[0x3C] = 0x40;
  odd[0x40] = 'P';
  odd[0x41] = 'E';
  odd[0xA0] = 0xAB;
  UpdatePeChecksum(odd.data(), static_cast<std::uint32_t>(odd.size()));
  EXPECT_EQ(Get32(odd, 0x40 + 88), 0x5A4Du + 0x40 + 0x4550 + 0xAB + 0xA1);

  // Many carries, odd and even lengths, against the definition.
  for (const std::size_t size : {std::size_t{100001}, std::size_t{65536}}) {
    Bytes module = TemplateModule();
    Bytes tail(size, 0xFF);
    Bytes noise = Pattern(size / 2, 11);
    std::copy(noise.begin(), noise.end(), tail.begin());
    module.insert(module.end(), tail.begin(), tail.end());
    UpdatePeChecksum(module.data(), static_cast<std::uint32_t>(module.size()));
    EXPECT_EQ(Pe(module).CheckSum(), ReferenceChecksum(module)) << size;
  }
}

// Every file operation of an update fails in turn; each failure is reported and leaves
// the module exactly as it was, with no temporary file behind.
TEST_F(WriterTest, AFailingFileOperationLeavesTheModuleUnchanged) {
  const Bytes big = Pattern(40000, 1), bigger = Pattern(70000, 2), small = Pattern(300, 3);
  const fs::path module = Put("t.dll", TemplateModule());
  Rewrite(module,
          [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 1049, big.data(), 40000); });
  const Bytes before = ReadBytes(module);

  int failures = 0;
  for (int index = 0;; ++index) {
    TResUpdateHandle* h = BeginResourceUpdate(W(module).c_str(), kResFalse);
    ASSERT_NE(h, nullptr);
    common::FailFileOperationForTesting(index);
    const ResBool replaced = UpdateResourceEntry(h, Id(10), Id(1), 1049, bigger.data(), 70000);
    const ResBool added = UpdateResourceEntry(h, Id(10), Id(2), 1049, bigger.data(), 70000);
    const ResBool addedSmall = UpdateResourceEntry(h, Id(3), Id(2), 1049, small.data(), 300);
    const ResBool ended = EndResourceUpdate(h, kResFalse);
    const std::uint32_t error = common::GetLastError();
    const bool failed = common::FileOperationFailedForTesting();
    common::FailFileOperationForTesting(-1);
    const Bytes after = ReadBytes(module);
    EXPECT_TRUE(LeftoverTempFiles().empty()) << index;
    if (!failed) {
      EXPECT_EQ(ended, kResTrue);
      EXPECT_EQ(ListResources(after),
                (ResourceList{{"3/2/1049", small}, {"10/1/1049", bigger}, {"10/2/1049", bigger}}));
      break;
    }
    ++failures;
    if (replaced == kResFalse || added == kResFalse) {
      // A refused spill file leaves the leaf as it was; the rest is written.
      EXPECT_EQ(ended, kResTrue) << index;
      EXPECT_EQ(ListResources(after).size(), replaced == kResFalse ? 3u : 2u) << index;
      if (replaced == kResFalse) {
        EXPECT_EQ(ListResources(after)[1].second, big) << index;
      }
    } else {
      EXPECT_EQ(addedSmall, kResTrue);
      EXPECT_EQ(ended, kResFalse) << index;
      EXPECT_EQ(error, common::kErrorDiskFull) << index;
      EXPECT_EQ(after, before) << index;
    }
    // Start each round from the same module.
    WriteBytes(module, before);
  }
  EXPECT_GE(failures, 5);
}

}  // namespace
}  // namespace resupdate_test
