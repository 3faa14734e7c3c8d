// Opening modules, the tree's order, replacement and deletion, leaf storage and the
// temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "builder/resupdate/res_update.h"
#include "common/file_system.h"
#include "tests/resupdate/test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace resupdate_test {
namespace {

using namespace resupdate;

// Every test here inherits the scratch folder that is also the updater's temporary folder, so
// LeftoverTempFiles sees exactly the spill files these updates create.
class TreeTest : public UpdaterTest {};

// A template copy with one RT_RCDATA 1 resource of 5 bytes: the root table at 0x200,
// the type table at 0x218, the name table at 0x230, the data entry at 0x248.
Bytes OneResourceModule() {
  // A directory table is a 16-byte header (named count at offset 12, id count at 14) followed by
  // 8-byte entries; offsets in entries count from the section's raw start 0x200. For example, data
  // RVA 0x1058 minus the section address 0x1000 plus 0x200 gives file offset 0x258, where the five
  // letters go.
  Bytes m = TemplateModule();
  Put16(m, 0x20E, 1);
  Put32(m, 0x210, 10);
  // The high bit marks a subdirectory: 0x80000018 leads to the table at 0x200 + 0x18 = 0x218.
  Put32(m, 0x214, 0x80000018);
  Put16(m, 0x218 + 14, 1);
  Put32(m, 0x228, 1);
  Put32(m, 0x22C, 0x80000030);
  Put16(m, 0x230 + 14, 1);
  Put32(m, 0x240, 1049);
  // Without the high bit the offset names a data entry, here 0x200 + 0x48 = 0x248.
  Put32(m, 0x244, 0x48);
  Put32(m, 0x248, 0x1058);
  Put32(m, 0x24C, 5);
  for (int i = 0; i < 5; ++i) m[0x258 + i] = static_cast<std::uint8_t>('a' + i);
  return m;
}

// Takes the module by value, so each case edits its own copy and the pristine template used by the
// other cases stays untouched.
Bytes Changed(Bytes m, const std::function<void(Bytes&)>& change) {
  change(m);
  return m;
}

TEST_F(TreeTest, BeginRefusesWhatItCannotUpdateAndLeavesTheFileAlone) {
  // Each level is a 24-byte table (header plus one entry) whose only entry points 24 bytes
  // further. The tenth points at offset 240, so the chain nests far deeper than a
  // type/name/language tree.
  Bytes deep = TemplateModule();  // ten directories, each the only child of the one before
  for (std::uint32_t i = 0; i < 10; ++i) {
    const std::uint32_t at = 0x200 + 24 * i;
    Put16(deep, at + 14, 1);
    Put32(deep, at + 16, 1);
    Put32(deep, at + 20, 0x80000000u | (24 * (i + 1)));
  }
  // The template's NT headers start at 0xB8 (its optional header magic sits at 0xD0, nt + 24). So
  // 0x140 is the resource data directory (nt + 120 + 8 * 2), 0xBE the section count, 0xCC
  // SizeOfOptionalHeader, 0xF4 FileAlignment, and 0x1C0 the first section's SizeOfRawData.
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint32_t error;
  } cases[] = {
      {"no resource directory", Changed(TemplateModule(), [](Bytes& m) { Put32(m, 0x140, 0); }), 2},
      {"no section at the resource address",
       Changed(TemplateModule(), [](Bytes& m) { Put32(m, 0x140, 0x3000); }), 2},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, common::kErrorBadExeFormat},
      {"empty file", Bytes{}, common::kErrorFileInvalid},
      {"PE32+", Changed(TemplateModule(), [](Bytes& m) { Put16(m, 0xD0, 0x20B); }),
       common::kErrorBadExeFormat},
      {"optional header of 240 bytes", Changed(TemplateModule(), [](Bytes& m) { Put16(m, 0xCC, 240); }),
       common::kErrorBadExeFormat},
      {"e_lfanew outside the file", Changed(TemplateModule(), [](Bytes& m) { Put32(m, 0x3C, 0xFFFFFFF0); }),
       common::kErrorBadExeFormat},
      {"section table outside the file", Changed(TemplateModule(), [](Bytes& m) { Put16(m, 0xBE, 200); }),
       common::kErrorBadExeFormat},
      {"raw data outside the file", Changed(TemplateModule(), [](Bytes& m) { Put32(m, 0x1C0, 0x1000); }),
       common::kErrorBadExeFormat},
      {"zero file alignment", Changed(TemplateModule(), [](Bytes& m) { Put32(m, 0xF4, 0); }),
       common::kErrorBadExeFormat},
      {"file alignment of 1 GB", Changed(TemplateModule(), [](Bytes& m) { Put32(m, 0xF4, 0x40000000); }),
       common::kErrorBadExeFormat},
      {"file alignment not a power of two",
       Changed(TemplateModule(), [](Bytes& m) { Put32(m, 0xF4, 0x300); }), common::kErrorBadExeFormat},
      {"entries beyond the section", Changed(OneResourceModule(), [](Bytes& m) { Put16(m, 0x20E, 0xFFFF); }),
       common::kErrorInvalidData},
      {"a directory that leads back to the root",
       Changed(OneResourceModule(), [](Bytes& m) { Put32(m, 0x22C, 0x80000000); }),
       common::kErrorInvalidData},
      {"data behind the section", Changed(OneResourceModule(), [](Bytes& m) { Put32(m, 0x248, 0x11FC); }),
       common::kErrorInvalidData},
      {"data before the section", Changed(OneResourceModule(), [](Bytes& m) { Put32(m, 0x248, 0xFFF); }),
       common::kErrorInvalidData},
      {"a size that wraps around",
       Changed(OneResourceModule(), [](Bytes& m) { Put32(m, 0x24C, 0xFFFFFFF0); }),
       common::kErrorInvalidData},
      {"a name beyond the section",
       Changed(OneResourceModule(),
               [](Bytes& m) {
                 // Counts the type table's one entry as named instead of numeric, so its first
                 // field must now lead to a name string.
                 Put16(m, 0x218 + 12, 1);
                 Put16(m, 0x218 + 14, 0);
                 // The high bit marks a name offset; 0x1FF leaves no room for the name inside the
                 // section.
                 Put32(m, 0x228, 0x800001FF);
               }),
       common::kErrorInvalidData},
      {"an empty name",
       Changed(OneResourceModule(),
               [](Bytes& m) {
                 Put16(m, 0x218 + 12, 1);
                 Put16(m, 0x218 + 14, 0);
                 // Points the name at offset 0x100, whose length word the template leaves zero.
                 Put32(m, 0x228, 0x80000100);
               }),
       common::kErrorInvalidData},
      {"an id entry where a named one is counted",
       Changed(OneResourceModule(),
               [](Bytes& m) {
                 // The entry is counted as named, but its first field still holds id 1 without the
                 // high bit.
                 Put16(m, 0x218 + 12, 1);
                 Put16(m, 0x218 + 14, 0);
               }),
       common::kErrorInvalidData},
      {"ten nested directories", deep, common::kErrorInvalidData},
  };
  // Each case is written fresh to the same file and opened twice: once reading the tree and once
  // discarding it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = Put("bad.dll", c.bytes);
    for (const ResBool deleteExisting : {kResFalse, kResTrue}) {
      // Clearing the error first keeps a code left by an earlier call from satisfying the check.
      common::SetLastError(0);
      TResUpdateHandle* h = BeginResourceUpdate(W(path).c_str(), deleteExisting);
      const std::uint32_t error = common::GetLastError();
      // A malformed tree matters only when it is read.
      if (c.error == common::kErrorInvalidData && deleteExisting != kResFalse) {
        EXPECT_NE(h, nullptr);
        // Ending with discard must write nothing, which the byte comparison below relies on.
        EndResourceUpdate(h, kResTrue);
      } else {
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(error, c.error);
      }
    }
    // Both attempts, including the handle that was opened and discarded, must leave the file byte
    // for byte as written.
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
  common::SetLastError(0);
  // A path that does not exist fails with file-not-found, not with a format error.
  EXPECT_EQ(BeginResourceUpdate(W(Folder() / "missing.dll").c_str(), kResFalse), nullptr);
  EXPECT_EQ(common::GetLastError(), common::kErrorFileNotFound);
}

// A resource section followed by a data section whose first bytes hold one debug entry.
BuiltModule ModuleWithDebugEntry() {
  FixtureModule plan;
  // An empty resource tree of one 0x200 block first, then a data section of zeros. BuildModule
  // places them one after the other.
  plan.sections.push_back({".rsrc", 0, EmptyResourceSection()});
  plan.sections.push_back({".rdata", 0, Bytes(0x200, 0)});
  BuiltModule m = BuildModule(plan);
  // PointerToRawData (offset 24 of the 28-byte debug entry) is a file offset. When the resource
  // section grows, the updater has to move it along with the data section.
  Put32(m.bytes, m.raw[1] + 24, m.raw[1] + 0x100);  // the entry's data, behind the resources
  // Data directory 6 is the debug directory: one 28-byte entry at the start of the data section.
  Put32(m.bytes, Pe(m.bytes).nt + 120 + 8 * 6, m.va[1]);
  Put32(m.bytes, Pe(m.bytes).nt + 124 + 8 * 6, 28);
  return m;
}

// Headers whose rewrite would change bytes that are not what they claim to be: Begin
// refuses them (193) and the file stays as it was. The resource section spans 0x1000 to
// 0x2000 virtually (0x200 raw bytes); the data section follows it.
TEST_F(TreeTest, BeginRefusesALayoutThatTheRewriteWouldCorrupt) {
  // The sound module every case below alters. The resource section spans va[0]..va[1] virtually
  // and raw[0]..raw[0]+0x200 in the file.
  const BuiltModule good = ModuleWithDebugEntry();
  const std::uint32_t nt = Pe(good.bytes).nt;
  // Returns a copy of the sound module with data directory `index` set to the given address and
  // size.
  auto directoryAt = [&](int index, std::uint32_t address, std::uint32_t size) {
    return Changed(good.bytes, [=](Bytes& m) {
      Put32(m, nt + 120 + 8 * index, address);
      Put32(m, nt + 124 + 8 * index, size);
    });
  };
  auto debugAt = [&](std::uint32_t address, std::uint32_t size) { return directoryAt(6, address, size); };
  // The debug entry's data: SizeOfData, AddressOfRawData, PointerToRawData.
  auto debugDataAt = [&](std::uint32_t address, std::uint32_t offset) {
    return Changed(good.bytes, [=](Bytes& m) {
      // SizeOfData 0x20, so the entry's data has an extent that can overlap the resources.
      Put32(m, good.raw[1] + 16, 0x20);
      Put32(m, good.raw[1] + 20, address);
      Put32(m, good.raw[1] + 24, offset);
    });
  };
  // The data section a page further on, leaving a gap behind the resources.
  auto withGap = [&](Bytes m) {
    // nt + 248 + 40 is the second section header. Its address moves a page on, and the debug
    // directory follows so it still lands on the entry.
    Put32(m, nt + 248 + 40 + kVirtualAddress, good.va[1] + 0x1000);
    Put32(m, nt + 120 + 8 * 6, good.va[1] + 0x1000);
    return m;
  };
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"a debug directory of almost 2 GB", debugAt(good.va[1], 0x7FFFFFF0)},
      {"debug entries running out of their section", debugAt(good.va[1] + 0x200 - 20, 28)},
      {"a debug directory inside the resources", debugAt(good.va[0] + 0x20, 28)},
      {"a debug directory in no section", debugAt(0x9000, 28)},
      {"a debug entry's data inside the resources", debugDataAt(good.va[0] + 0x100, good.raw[0] + 0x100)},
      {"a debug entry's data inside the resource section's raw bytes", debugDataAt(0, good.raw[0] + 0x100)},
      {"a debug entry's data at a resource address", debugDataAt(good.va[0] + 0x100, good.raw[1] + 0x100)},
      {"an import table behind the resource directory", directoryAt(1, good.va[0] + 0x100, 0x28)},
      {"an export table in the resources' last page", directoryAt(0, good.va[1] - 1, 0x28)},
      {"a load configuration reaching into the resources", directoryAt(10, good.va[0] - 0x10, 0x40)},
      {"an import address table there with no size", directoryAt(12, good.va[0] + 0x80, 0)},
      {"an import table between the resources and the next section",
       withGap(directoryAt(1, good.va[1] + 0x800, 0x28))},
      {"a later section's raw data inside the resources",
       Changed(good.bytes,
               [&](Bytes& m) { Put32(m, nt + 248 + 40 + kPointerToRawData, good.raw[0] + 0x100); })},
      {"a section's raw data reaching into the resources from before",
       Changed(good.bytes,
               [&](Bytes& m) { Put32(m, nt + 248 + 40 + kPointerToRawData, good.raw[0] - 0x100); })},
      {"a later section's addresses inside the resources",
       Changed(directoryAt(6, 0, 0),
               [&](Bytes& m) { Put32(m, nt + 248 + 40 + kVirtualAddress, good.va[0] + 0x800); })},
      // File offsets into the resources' raw data would lead to new resource bytes.
      {"a symbol table inside the resources' raw data", Changed(good.bytes,
                                                                [&](Bytes& m) {
                                                                  Put32(m, nt + 12, good.raw[0] + 0x10);
                                                                  Put32(m, nt + 16, 1);
                                                                })},
      {"a symbol table reaching into the resources' raw data", Changed(good.bytes,
                                                                       [&](Bytes& m) {
                                                                         Put32(m, nt + 12, good.raw[0] - 18);
                                                                         Put32(m, nt + 16, 2);
                                                                       })},
      {"a section's relocations inside the resources' raw data",
       Changed(good.bytes,
               [&](Bytes& m) {
                 Put32(m, nt + 248 + 40 + kPointerToRelocations, good.raw[0] + 0x20);
                 Put16(m, nt + 248 + 40 + 32, 1);
               })},
      {"the resource section's line numbers inside its raw data",
       Changed(good.bytes,
               [&](Bytes& m) {
                 Put32(m, nt + 248 + kPointerToLinenumbers, good.raw[0] + 0x40);
                 Put16(m, nt + 248 + 34, 1);
               })},
      {"a certificate table inside the resources' raw data", directoryAt(4, good.raw[0] + 0x80, 0x10)},
  };
  // Every case must fail with kErrorBadExeFormat and leave the file unchanged, since each rewrite
  // would shift or overwrite bytes the headers point at.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = Put("bad.dll", c.bytes);
    common::SetLastError(0);
    EXPECT_EQ(BeginResourceUpdate(W(path).c_str(), kResFalse), nullptr);
    EXPECT_EQ(common::GetLastError(), common::kErrorBadExeFormat);
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
  // The sound module, a size that is no whole number of entries, and directories that
  // end where the resources begin or start where they end, go through.
  const Bytes sound[] = {
      good.bytes,
      debugAt(good.va[1], 28 + 27),
      directoryAt(1, good.va[1] + 0x100, 0x28),
      directoryAt(10, good.va[0] - 0x40, 0x40),
      directoryAt(12, good.va[1], 0),
      withGap(good.bytes),
  };
  // Each accepted layout is rewritten with one 700-byte resource.
  for (const Bytes& module : sound) {
    const fs::path path = Put("good.dll", module);
    const Bytes data = Pattern(700, 1);
    // 700 bytes plus the tables no longer fit the single 0x200 block of the empty tree, so the
    // resource raw data grows to two blocks.
    Rewrite(path, [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 0, data.data(), 700); });
    const Bytes out = ReadBytes(path);
    // The data section's raw start is read from the rewritten headers. The debug entry's file
    // pointer, at offset 24 there, must have moved by that one 0x200 block.
    EXPECT_EQ(Get32(out, Pe(out).Section(1, kPointerToRawData) + 24), good.raw[1] + 0x100 + 0x200);
  }
}

// The loader reads only the data directories that the header counts: without the third,
// the module has no resources the loader would see, and entries beyond the count are
// no directories, so they are neither checked nor changed.
TEST_F(TreeTest, OnlyTheDataDirectoriesTheHeaderCountsAreRead) {
  const BuiltModule good = ModuleWithDebugEntry();
  const std::uint32_t nt = Pe(good.bytes).nt;
  // NumberOfRvaAndSizes at nt + 116. With 0, 1 or 2 the resource directory (index 2) is not
  // counted, so Begin refuses the module as it would one with no resources.
  for (const std::uint32_t count : {0u, 1u, 2u}) {
    SCOPED_TRACE(count);
    const Bytes module = Changed(good.bytes, [&](Bytes& m) { Put32(m, nt + 116, count); });
    const fs::path path = Put("few.dll", module);
    common::SetLastError(0);
    EXPECT_EQ(BeginResourceUpdate(W(path).c_str(), kResFalse), nullptr);
    EXPECT_EQ(common::GetLastError(), common::kErrorBadExeFormat);
    EXPECT_EQ(ReadBytes(path), module);
  }
  // Six directories: the seventh entry, debug data inside the resources were it counted, stays.
  const Bytes module = Changed(good.bytes, [&](Bytes& m) {
    // With six directories counted, entry 6 is not a debug directory. The address written next
    // would point inside the resources but is neither checked nor changed.
    Put32(m, nt + 116, 6);
    Put32(m, nt + 120 + 8 * 6, good.va[0] + 0x20);
  });
  const fs::path path = Put("six.dll", module);
  const Bytes data = Pattern(700, 1);
  Rewrite(path, [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 0, data.data(), 700); });
  const Bytes out = ReadBytes(path);
  EXPECT_EQ(Get32(out, nt + 120 + 8 * 6), good.va[0] + 0x20);
  // The entry in the data section is not treated as debug data, so its file pointer keeps its old
  // value even though the section moved.
  EXPECT_EQ(Get32(out, Pe(out).Section(1, kPointerToRawData) + 24), good.raw[1] + 0x100)
      << "no debug directory, so no debug entry to move";
}

// A small section can describe a huge tree: here 2048 entries share one name of 65535
// characters, which read one by one would take gigabytes. Begin refuses it as too large
// for memory instead of trying.
TEST_F(TreeTest, ATreeFarLargerThanItsSectionIsRefused) {
  constexpr std::uint32_t kEntries = 2048, kNameLength = 0xFFFF;
  // The entry table ends at 16 + 8 * 2048 = 16400. The name follows as a length word plus 65535
  // UTF-16 units, so the data entry sits at 16400 + 2 + 131070 = 147472.
  const std::uint32_t nameAt = 16 + 8 * kEntries, dataEntryAt = nameAt + 2 + 2 * kNameLength;
  Bytes raw(dataEntryAt + 16 + 4, 0);
  Put16(raw, 12, kEntries);
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    // Every entry is named (high bit) and points at the same name. Each one leads straight to the
    // single data entry.
    Put32(raw, 16 + 8 * i, 0x80000000u | nameAt);
    Put32(raw, 20 + 8 * i, dataEntryAt);
  }
  Put16(raw, nameAt, kNameLength);
  for (std::uint32_t i = 0; i < kNameLength; ++i) Put16(raw, nameAt + 2 + 2 * i, 'N');
  // The resource's 4 bytes lie right behind the 16-byte data entry, given the section's address of
  // 0x1000.
  Put32(raw, dataEntryAt, 0x1000 + dataEntryAt + 16);
  Put32(raw, dataEntryAt + 4, 4);
  FixtureModule plan;
  plan.sections.push_back({".rsrc", 0, raw});
  // About 147 KB of section describe 2048 × 65535 ≈ 134 million name units when each entry is read
  // on its own.
  const Bytes module = BuildModule(plan).bytes;
  const fs::path path = Put("names.dll", module);
  common::SetLastError(0);
  EXPECT_EQ(BeginResourceUpdate(W(path).c_str(), kResFalse), nullptr);
  EXPECT_EQ(common::GetLastError(), common::kErrorNotEnoughMemory);
  EXPECT_EQ(ReadBytes(path), module);
  // Without reading the tree, the module can still be emptied.
  TResUpdateHandle* h = BeginResourceUpdate(W(path).c_str(), kResTrue);
  EXPECT_NE(h, nullptr);
  EndResourceUpdate(h, kResTrue);
}

// While a handle is open, a second Begin on the same path fails with a sharing violation; once it
// ends, the file opens again.
TEST_F(TreeTest, AModuleBeingUpdatedCannotBeOpenedAgain) {
  const fs::path path = Put("t.dll", OneResourceModule());
  TResUpdateHandle* h = BeginResourceUpdate(W(path).c_str(), kResFalse);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(BeginResourceUpdate(W(path).c_str(), kResFalse), nullptr);
  EXPECT_EQ(common::GetLastError(), common::kErrorSharingViolation);
  EndResourceUpdate(h, kResTrue);
  h = BeginResourceUpdate(W(path).c_str(), kResFalse);
  EXPECT_NE(h, nullptr);
  EndResourceUpdate(h, kResTrue);
}

// For an unchanged leaf, Get returns a pointer into the module's own bytes and their size.
TEST_F(TreeTest, LookupGivesMappedBytesOnlyForUnchangedLeaves) {
  const fs::path path = Put("t.dll", OneResourceModule());
  TResUpdateHandle* h = BeginResourceUpdate(W(path).c_str(), kResFalse);
  ASSERT_NE(h, nullptr);
  const void* buffer = nullptr;
  std::uint32_t size = 0;
  ASSERT_EQ(GetResourceEntry(h, Id(10), Id(1), 1049, &buffer, &size), kResTrue);
  ASSERT_EQ(size, 5u);
  EXPECT_EQ(std::string(static_cast<const char*>(buffer), 5), "abcde");
  // A language the name lacks gives false and clears both outputs to null and 0.
  EXPECT_EQ(GetResourceEntry(h, Id(10), Id(1), 1033, &buffer, &size), kResFalse);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(size, 0u);

  const Bytes seven = Pattern(7, 1);
  ASSERT_EQ(UpdateResourceEntry(h, Id(10), Id(1), 1049, seven.data(), 7), kResTrue);
  // After an update the leaf's bytes are no longer in the module. Get still reports the new size
  // but gives no pointer.
  EXPECT_EQ(GetResourceEntry(h, Id(10), Id(1), 1049, &buffer, &size), kResTrue);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(size, 7u);
  ASSERT_EQ(EndResourceUpdate(h, kResFalse), kResTrue);
  EXPECT_EQ(ListResources(ReadBytes(path)), (ResourceList{{"10/1/1049", seven}}));

  // A null handle is accepted by Update and End (both report success) but finds nothing in Get.
  EXPECT_EQ(UpdateResourceEntry(nullptr, Id(10), Id(1), 1049, seven.data(), 7), kResTrue);
  EXPECT_EQ(GetResourceEntry(nullptr, Id(10), Id(1), 1049, &buffer, &size), kResFalse);
  EXPECT_EQ(EndResourceUpdate(nullptr, kResFalse), kResTrue);
}

// Names are matched without regard to case and stored in capitals. Each table lists named entries
// first, then ids ascending, and within one name the languages ascend (1033 before 1049).
TEST_F(TreeTest, NamedEntriesComeFirstInNameOrderThenIdsAscending) {
  const fs::path path = Put("t.dll", TemplateModule());
  const Bytes one = {1}, two = {2, 2}, three = {3, 3, 3};
  Rewrite(path, [&](TResUpdateHandle* h) {
    UpdateResourceEntry(h, Id(10), L"b", 1049, one.data(), 1);
    UpdateResourceEntry(h, Id(10), Id(5), 1049, one.data(), 1);
    UpdateResourceEntry(h, Id(10), L"A", 1049, two.data(), 2);
    UpdateResourceEntry(h, Id(10), Id(3), 1049, one.data(), 1);
    // Replaces the "A" written above, so the lookups for "a" and "A" both return its three bytes.
    UpdateResourceEntry(h, Id(10), L"a", 1049, three.data(), 3);  // equal but for case: the same name
    UpdateResourceEntry(h, Id(10), Id(3), 1033, one.data(), 1);
    UpdateResourceEntry(h, Id(0xFFFF), Id(1), 0, one.data(), 1);
    UpdateResourceEntry(h, L"PNG", Id(1), 0, one.data(), 1);
    const void* buffer;
    std::uint32_t size = 0;
    EXPECT_EQ(GetResourceEntry(h, Id(10), L"a", 1049, &buffer, &size), kResTrue);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(GetResourceEntry(h, Id(10), L"A", 1049, &buffer, &size), kResTrue);
    EXPECT_EQ(size, 3u);
    // "B" finds the entry added as "b".
    EXPECT_EQ(GetResourceEntry(h, Id(10), L"B", 1049, &buffer, &size), kResTrue);
    EXPECT_EQ(size, 1u);
    // An empty name is no name: it must not reach a numeric entry.
    EXPECT_EQ(UpdateResourceEntry(h, Id(10), L"", 1049, two.data(), 2), kResFalse);
    EXPECT_EQ(GetResourceEntry(h, Id(10), L"", 1049, &buffer, &size), kResFalse);
  });
  EXPECT_EQ(ResourceKeys(ReadBytes(path)),
            (std::vector<std::string>{"PNG/1/0", "10/A/1049", "10/B/1049", "10/3/1033", "10/3/1049",
                                      "10/5/1049", "65535/1/0"}));
}

// Names are stored as the system's loader upper-cases them and stand in the order in
// which it searches them: by code unit, so "_" (0x5F) comes after the capitals, whatever
// a locale's collation says. The upper case is the loader's own: the small letters it
// leaves as they are (dotless i, final sigma, micro sign, long s) stay and sort by their
// own code unit, not as the capital other tables give them. Every build writes the same.
TEST_F(TreeTest, NamesAreOrderedAsTheLoaderSearchesThem) {
  struct Case {
    std::vector<std::wstring> added;
    std::vector<std::string> written;
  } cases[] = {
      {{L"A", L"B", L"C", L"DA", L"DB", L"DC", L"D_X", L"D_A"},
       {"A", "B", "C", "DA", "DB", "DC", "D_A", "D_X"}},
      {{L"B_1", L"BA", L"BB", L"BC", L"BD", L"BE", L"BF"}, {"BA", "BB", "BC", "BD", "BE", "BF", "B_1"}},
      {{L"b_1", L"Ba", L"BB", L"bc"}, {"BA", "BB", "BC", "B_1"}},
      {{L"ZETA", L"Z", L"Z1", L"Z~", L"ZZ"}, {"Z", "Z1", "ZETA", "ZZ", "Z~"}},
      {{L"ıD", L"IA", L"ID", L"IZ", L"J"}, {"IA", "ID", "IZ", "J", "ıD"}},
      {{L"ςΑ", L"ΣΑ", L"ΩΑ", L"ΑΣ", L"σΒ"}, {"ΑΣ", "ΣΑ", "ΣΒ", "ΩΑ", "ςΑ"}},
      {{L"µ1", L"Ä", L"Μ", L"Z"}, {"Z", "µ1", "Ä", "Μ"}},
      {{L"ſA", L"S", L"SA", L"T", L"Ž"}, {"S", "SA", "T", "Ž", "ſA"}},
      {{L"Ɛ", L"əA", L"ƏB"}, {"ƏA", "ƏB", "Ɛ"}},
  };
  // Each case starts from a fresh template, adds its names in the given order, and expects exactly
  // the written order.
  for (const Case& c : cases) {
    const fs::path path = Put("t.dll", TemplateModule());
    const Bytes one = {1};
    Rewrite(path, [&](TResUpdateHandle* h) {
      for (const std::wstring& name : c.added) UpdateResourceEntry(h, Id(10), name.c_str(), 0, one.data(), 1);
    });
    std::vector<std::string> expected;
    for (const std::string& name : c.written) expected.push_back(Key(10, name, 0));
    EXPECT_EQ(ResourceKeys(ReadBytes(path)), expected);
  }
  const fs::path path = Put("t.dll", TemplateModule());
  const Bytes one = {1};
  Rewrite(path, [&](TResUpdateHandle* h) {
    // '_' (0x5F) sorts after 'X' (0x58), so WINEX precedes WINE_REGISTRY; TEXTFILE leads because
    // 'T' < 'W'.
    for (const wchar_t* type : {L"WINE_REGISTRY", L"WINEX", L"TEXTFILE"})
      UpdateResourceEntry(h, type, Id(1), 0, one.data(), 1);
  });
  EXPECT_EQ(ResourceKeys(ReadBytes(path)),
            (std::vector<std::string>{"TEXTFILE/1/0", "WINEX/1/0", "WINE_REGISTRY/1/0"}));
}

// A type or name given as "#" and decimal digits is that id, as the system's updater and
// loader read it; anything else is a name.
TEST_F(TreeTest, HashAndDigitsGiveAnId) {
  // The cases show the rule. Leading zeros are allowed (#065535 is 65535); a value above 65535, a
  // letter, an empty digit run or a space keeps the text as a name, upper-cased like any other.
  const Bytes one = {1};
  const struct {
    const wchar_t* type;
    const wchar_t* name;
    std::string key;
  } cases[] = {
      {Id(10), L"#123", "10/123/0"},      {Id(10), L"#0", "10/0/0"},
      {Id(10), L"#065535", "10/65535/0"}, {Id(10), L"#65535", "10/65535/0"},
      {Id(10), L"#65536", "10/#65536/0"}, {Id(10), L"#12a", "10/#12A/0"},
      {Id(10), L"#", "10/#/0"},           {Id(10), L"# 1", "10/# 1/0"},
      {L"#14", Id(3), "14/3/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const fs::path path = Put("t.dll", TemplateModule());
    Rewrite(path, [&](TResUpdateHandle* h) {
      EXPECT_EQ(UpdateResourceEntry(h, c.type, c.name, 0, one.data(), 1), kResTrue);
      // Get accepts null outputs when only the presence of the entry is asked for.
      EXPECT_EQ(GetResourceEntry(h, c.type, c.name, 0, nullptr, nullptr), kResTrue);
    });
    EXPECT_EQ(ResourceKeys(ReadBytes(path)), std::vector<std::string>{c.key});
  }
  const fs::path path = Put("t.dll", TemplateModule());
  // An id written as a number is found and deleted through its "#123" spelling, leaving no
  // resources.
  Rewrite(path, [&](TResUpdateHandle* h) {
    UpdateResourceEntry(h, Id(10), Id(123), 0, one.data(), 1);
    EXPECT_EQ(GetResourceEntry(h, Id(10), L"#123", 0, nullptr, nullptr), kResTrue);
    EXPECT_EQ(UpdateResourceEntry(h, Id(10), L"#123", 0, nullptr, 0), kResTrue);
  });
  EXPECT_EQ(ResourceKeys(ReadBytes(path)), std::vector<std::string>{});
}

// A name's length is stored in 16 bits: a longer name is refused when it is given
// (error 13), so that the rest of the update can still be written.
TEST_F(TreeTest, ANameLongerThan65535UnitsIsRefusedWhenGiven) {
  // 0xFFFF units is the longest length a name's 16-bit length word holds; one more unit overflows
  // it.
  const std::wstring longest(0xFFFF, L'N'), tooLong(0x10000, L'N');
  const Bytes one = {1};
  struct Case {
    const char* what;
    const wchar_t* type;
    const wchar_t* name;
  } cases[] = {
      {"a name", Id(10), tooLong.c_str()},
      {"a type", tooLong.c_str(), Id(1)},
  };
  const fs::path path = Put("t.dll", TemplateModule());
  Rewrite(path, [&](TResUpdateHandle* h) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      common::SetLastError(0);
      // Each refusal sets kErrorInvalidData but leaves the handle usable for the updates that
      // follow.
      EXPECT_EQ(UpdateResourceEntry(h, c.type, c.name, 1049, one.data(), 1), kResFalse);
      EXPECT_EQ(common::GetLastError(), common::kErrorInvalidData);
    }
    EXPECT_EQ(UpdateResourceEntry(h, Id(10), longest.c_str(), 1049, one.data(), 1), kResTrue);
    EXPECT_EQ(UpdateResourceEntry(h, Id(10), Id(1), 1049, one.data(), 1), kResTrue);
  });
  const std::vector<std::string> keys = ResourceKeys(ReadBytes(path));
  // The 65535-character name comes before id 1 because named entries precede ids.
  EXPECT_TRUE(keys == (std::vector<std::string>{Key(10, std::string(0xFFFF, 'N'), 1049), "10/1/1049"}))
      << keys.size() << " resources written";
}

TEST_F(TreeTest, ManyResourcesInAnyOrderEndUpSorted) {
  const fs::path path = Put("t.dll", TemplateModule());
  std::map<std::uint32_t, std::uint8_t> model;  // id -> the byte its resource holds now
  Rewrite(path, [&](TResUpdateHandle* h) {
    // A linear congruential sequence seeded with 7 picks ids 1..700. Every fifth step deletes, and
    // `model` mirrors what should remain.
    std::uint32_t x = 7;
    for (int step = 0; step < 3000; ++step) {
      x = x * 1103515245 + 12345;
      const std::uint32_t id = 1 + (x >> 8) % 700;
      const auto value = static_cast<std::uint8_t>(step);
      if (step % 5 == 4) {
        UpdateResourceEntry(h, Id(10), Id(id), 1049, nullptr, 0);
        model.erase(id);
      } else {
        UpdateResourceEntry(h, Id(10), Id(id), 1049, &value, 1);
        model[id] = value;
      }
      // Every 97th step rewrites NAMED with that step's byte. The last such step below 3000 is 97
      // × 30 = 2910, so NAMED ends holding 2910 truncated to a byte (94).
      if (step % 97 == 0) UpdateResourceEntry(h, Id(10), L"NAMED", 1049, &value, 1);
    }
    // Every id the model still holds must be found in the handle before anything is written.
    for (const auto& [id, value] : model) {
      const void* buffer = nullptr;
      std::uint32_t size = 0;
      ASSERT_EQ(GetResourceEntry(h, Id(10), Id(id), 1049, &buffer, &size), kResTrue);
    }
  });
  // NAMED comes first because named entries precede the ascending ids listed from the model.
  ResourceList expected = {{"10/NAMED/1049", Bytes{static_cast<std::uint8_t>(2910)}}};
  for (const auto& [id, value] : model) expected.push_back({Key(10, std::to_string(id), 1049), Bytes{value}});
  EXPECT_EQ(ListResources(ReadBytes(path)), expected);
}

// Names, some equal but for case, and ids added and deleted at random under named and
// numeric types: done in one update, or half of it written and the rest done on the tree
// read back, the module ends up the same, with every named entry in the loader's order.
TEST_F(TreeTest, ATreeReadBackGoesOnAsTheTreeKeptInMemory) {
  // "PNG" and "png" name the same type, since names compare without regard to case.
  const std::vector<std::wstring> types = {L"PNG", L"png", L"GIF"};
  struct Step {
    std::wstring type;  // empty: RT_RCDATA
    std::wstring name;  // empty: the id
    std::uint32_t id;
    bool remove;
    std::uint8_t value;
  };
  std::vector<Step> steps;
  std::uint32_t x = 11;
  for (int i = 0; i < 4000; ++i) {
    x = x * 1103515245 + 12345;
    const std::uint32_t r = x >> 8;
    std::wstring name;
    // Names of one to three characters from 'a', 'A', 'b', 'B' and '_', so many collide once
    // upper-cased.
    for (std::uint32_t k = 0; k < 1 + r % 3; ++k) name += L"aAbB_"[(r >> (4 + 3 * k)) % 5];
    // About one step in seven uses a named type, one in four uses an id instead of a name, and one
    // in five deletes.
    steps.push_back({r % 7 == 0 ? types[(r >> 3) % 3] : std::wstring(), r % 4 == 0 ? std::wstring() : name,
                     1 + (r >> 12) % 300, r % 5 == 0, static_cast<std::uint8_t>(i)});
  }
  auto apply = [](TResUpdateHandle* h, const Step& step) {
    const wchar_t* type = step.type.empty() ? Id(10) : step.type.c_str();
    const wchar_t* name = step.name.empty() ? Id(step.id) : step.name.c_str();
    // A deletion passes null data; the size of 1 is then not used for any bytes.
    ASSERT_EQ(UpdateResourceEntry(h, type, name, 1049, step.remove ? nullptr : &step.value, 1), kResTrue);
  };
  const fs::path whole = Put("whole.dll", TemplateModule()), halves = Put("halves.dll", TemplateModule());
  Rewrite(whole, [&](TResUpdateHandle* h) {
    for (const Step& step : steps) apply(h, step);
  });
  // The second Rewrite starts from the tree read back from the file written by the first, so
  // reading and the in-memory tree must agree.
  for (const std::size_t from : {std::size_t{0}, steps.size() / 2}) {
    Rewrite(halves, [&](TResUpdateHandle* h) {
      for (std::size_t i = from; i < (from == 0 ? steps.size() / 2 : steps.size()); ++i) apply(h, steps[i]);
    });
  }
  const Bytes written = ReadBytes(whole);
  // The whole run and the two halves must produce identical files, not merely the same resources.
  EXPECT_EQ(written, ReadBytes(halves));

  // Every resource the steps leave, each name once (in capitals) and in order.
  auto capitals = [](const std::wstring& name) {
    std::string text;
    for (const wchar_t c : name) text.push_back(static_cast<char>(std::toupper(static_cast<int>(c))));
    return text;
  };
  // Replays the steps over a map keyed like ListResources's output, so `left` holds what should
  // survive.
  std::map<std::string, std::uint8_t> left;
  for (const Step& step : steps) {
    const std::string key = (step.type.empty() ? std::string("10") : capitals(step.type)) + "/" +
                            (step.name.empty() ? std::to_string(step.id) : capitals(step.name)) + "/1049";
    if (step.remove)
      left.erase(key);
    else
      left[key] = step.value;
  }
  std::map<std::string, std::uint8_t> found;
  for (const auto& [key, bytes] : ListResources(written)) found[key] = bytes.at(0);
  EXPECT_TRUE(found == left) << found.size() << " resources written, " << left.size() << " expected";
  // The loader's order for these letters: by code unit of the capitals, "_" behind them.
  auto loaderKey = [](std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  std::vector<std::string> names;
  // Keeps type 10 entries whose name does not start with a digit, and strips "10/" and "/1049" (5
  // characters) to leave the name.
  for (const auto& [key, bytes] : ListResources(written))
    if (key.rfind("10/", 0) == 0 && !std::isdigit(static_cast<unsigned char>(key[3])))
      names.push_back(loaderKey(key.substr(3, key.size() - 3 - 5)));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

// Named entries that a file keeps in another order than the tree's are still found and
// changed; new ones go before the first that does not sort before them.
TEST_F(TreeTest, NamesOutOfOrderInAFileAreStillFound) {
  const fs::path path = Put("t.dll", TemplateModule());
  const Bytes a = {'a'}, b = {'b'};
  Rewrite(path, [&](TResUpdateHandle* h) {
    UpdateResourceEntry(h, Id(10), L"A", 1049, a.data(), 1);
    UpdateResourceEntry(h, Id(10), L"B", 1049, b.data(), 1);
  });
  // Swap the two entries of the type table (behind the root and its one entry).
  Bytes swapped = ReadBytes(path);
  // The root table (16 bytes plus one entry, 24 in all) ends at 0x218, and the type table's
  // entries begin 16 bytes after that.
  const std::size_t entries = 0x200 + 24 + 16;
  // Swaps the two 8-byte entries, so the file lists B before A.
  std::swap_ranges(swapped.begin() + entries, swapped.begin() + entries + 8, swapped.begin() + entries + 8);
  ASSERT_EQ(ResourceKeys(swapped), (std::vector<std::string>{"10/B/1049", "10/A/1049"}));
  WriteBytes(path, swapped);
  Rewrite(path, [&](TResUpdateHandle* h) {
    const void* buffer = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(GetResourceEntry(h, Id(10), L"A", 1049, &buffer, &size), kResTrue);
    EXPECT_EQ(*static_cast<const std::uint8_t*>(buffer), 'a');
    ASSERT_EQ(GetResourceEntry(h, Id(10), L"B", 1049, &buffer, &size), kResTrue);
    EXPECT_EQ(*static_cast<const std::uint8_t*>(buffer), 'b');
    // AA sorts before B, the first entry, so it goes in front of it.
    EXPECT_EQ(UpdateResourceEntry(h, Id(10), L"AA", 1049, a.data(), 1), kResTrue);
    EXPECT_EQ(UpdateResourceEntry(h, Id(10), L"B", 1049, nullptr, 0), kResTrue);
    EXPECT_EQ(UpdateResourceEntry(h, Id(10), Id(5), 1049, b.data(), 1), kResTrue);
    // C sorts after both B and A, so it is appended. With B deleted the result is AA, A, C, then
    // id 5.
    EXPECT_EQ(UpdateResourceEntry(h, Id(10), L"C", 1049, b.data(), 1), kResTrue);
  });
  EXPECT_EQ(ResourceKeys(ReadBytes(path)),
            (std::vector<std::string>{"10/AA/1049", "10/A/1049", "10/C/1049", "10/5/1049"}));
}

// Language 0 and name 0 act as wildcards only when no entry with that exact value exists. Emptied
// parents are removed, except the root.
TEST_F(TreeTest, DeletionRemovesTheLeafAndEveryAncestorItEmpties) {
  struct Res {
    std::uint32_t type, name;
    std::uint16_t language;
  };
  struct Case {
    const char* what;
    std::vector<Res> initial;
    Res deleted;
    std::vector<std::string> left;
  } cases[] = {
      {"the only language of the only name", {{10, 1, 1049}, {3, 1, 1049}}, {10, 1, 1049}, {"3/1/1049"}},
      {"the last resource: the root stays", {{10, 1, 1049}}, {10, 1, 1049}, {}},
      {"language 0: the whole name",
       {{10, 1, 1049}, {10, 1, 1033}, {10, 2, 1049}},
       {10, 1, 0},
       {"10/2/1049"}},
      {"language 0 that exists: only that leaf", {{10, 1, 0}, {10, 1, 1049}}, {10, 1, 0}, {"10/1/1049"}},
      {"name 0 and language 0: the whole type",
       {{10, 1, 1049}, {10, 2, 1049}, {3, 1, 1049}},
       {10, 0, 0},
       {"3/1/1049"}},
      {"name 0 that exists: only that name", {{10, 0, 1049}, {10, 1, 1049}}, {10, 0, 0}, {"10/1/1049"}},
      {"a missing language", {{10, 1, 1049}}, {10, 1, 1033}, {"10/1/1049"}},
      {"a missing name", {{10, 1, 1049}}, {10, 2, 0}, {"10/1/1049"}},
      {"a missing type", {{10, 1, 1049}}, {11, 0, 0}, {"10/1/1049"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = Put("t.dll", TemplateModule());
    const Bytes data = {7, 7, 7};
    Rewrite(path, [&](TResUpdateHandle* h) {
      for (const Res& r : c.initial)
        UpdateResourceEntry(h, Id(r.type), Id(r.name), r.language, data.data(), 3);
    });
    // Deleting within the same update and from the tree read back agree.
    Rewrite(path, [&](TResUpdateHandle* h) {
      EXPECT_EQ(
          UpdateResourceEntry(h, Id(c.deleted.type), Id(c.deleted.name), c.deleted.language, nullptr, 0),
          kResTrue);
    });
    EXPECT_EQ(ResourceKeys(ReadBytes(path)), c.left);
    // The same inserts and deletion in one update, on a fresh copy, must give the same keys.
    const fs::path fresh = Put("u.dll", TemplateModule());
    Rewrite(fresh, [&](TResUpdateHandle* h) {
      for (const Res& r : c.initial)
        UpdateResourceEntry(h, Id(r.type), Id(r.name), r.language, data.data(), 3);
      UpdateResourceEntry(h, Id(c.deleted.type), Id(c.deleted.name), c.deleted.language, nullptr, 0);
    });
    EXPECT_EQ(ResourceKeys(ReadBytes(fresh)), c.left);
  }
}

TEST_F(TreeTest, LeavesAbove32768BytesLiveInSpillFilesUntilTheEnd) {
  for (const ResBool discard : {kResFalse, kResTrue}) {
    const fs::path path = Put("t.dll", TemplateModule());
    const Bytes atLimit = Pattern(32768, 1), aboveLimit = Pattern(32769, 2);
    TResUpdateHandle* h = BeginResourceUpdate(W(path).c_str(), kResFalse);
    ASSERT_NE(h, nullptr);
    // Exactly 32768 bytes still stay in memory, so no temporary file appears.
    ASSERT_EQ(UpdateResourceEntry(h, Id(10), Id(1), 1049, atLimit.data(), 32768), kResTrue);
    EXPECT_TRUE(LeftoverTempFiles().empty());
    // One byte more moves the leaf into a spill file in the temporary folder.
    ASSERT_EQ(UpdateResourceEntry(h, Id(10), Id(2), 1049, aboveLimit.data(), 32769), kResTrue);
    EXPECT_EQ(LeftoverTempFiles().size(), 1u);
    // Ending removes the spill file whether the update is written or discarded.
    ASSERT_EQ(EndResourceUpdate(h, discard), kResTrue);
    EXPECT_TRUE(LeftoverTempFiles().empty());
    if (discard == kResFalse)
      EXPECT_EQ(ListResources(ReadBytes(path)),
                (ResourceList{{"10/1/1049", atLimit}, {"10/2/1049", aboveLimit}}));
    else
      EXPECT_EQ(ReadBytes(path), TemplateModule());
  }
}

TEST_F(TreeTest, AReplacedLeafHoldsOnlyItsLastBytes) {
  const Bytes first = Pattern(40000, 1), second = Pattern(100, 2), third = Pattern(50000, 3),
              other = Pattern(45000, 4);
  for (const bool besideAnother : {false, true}) {
    SCOPED_TRACE(besideAnother);
    const fs::path path = Put("t.dll", TemplateModule());
    Rewrite(path, [&](TResUpdateHandle* h) {
      if (besideAnother) UpdateResourceEntry(h, Id(10), Id(2), 1049, other.data(), 45000);
      UpdateResourceEntry(h, Id(10), Id(1), 1049, first.data(), 40000);
      // The 100-byte replacement lives in memory. The 40000 bytes it replaces no longer need the
      // spill file, which remains only when the other large leaf still uses it.
      UpdateResourceEntry(h, Id(10), Id(1), 1049, second.data(), 100);
      // Large bytes share one spill file, which goes when no leaf needs it.
      EXPECT_EQ(LeftoverTempFiles().size(), besideAnother ? 1u : 0u);
      UpdateResourceEntry(h, Id(10), Id(1), 1049, third.data(), 50000);
      // The 50000-byte replacement spills again, into the one shared file.
      EXPECT_EQ(LeftoverTempFiles().size(), 1u);
    });
    ResourceList expected = {{"10/1/1049", third}};
    if (besideAnother) expected.push_back({"10/2/1049", other});
    EXPECT_EQ(ListResources(ReadBytes(path)), expected);
    EXPECT_TRUE(LeftoverTempFiles().empty());
  }
}

// Replaced and deleted large leaves give their space in the spill file back: replacing
// one resource 200 times keeps the file at a few times its size, not the sum of all.
TEST_F(TreeTest, TheSpillFileReusesTheSpaceOfReplacedLeaves) {
  // Sizes cycle through 100000, 99999 and 99998. The kept 50000-byte leaf stays in the file
  // throughout, so the bound allows it plus three large leaves.
  constexpr std::uint32_t kSize = 100000;
  const Bytes kept = Pattern(50000, 99);
  const fs::path path = Put("t.dll", TemplateModule());
  auto spillSize = [&] {
    const std::vector<std::string> files = LeftoverTempFiles();
    // Reports 0 unless exactly one temporary file exists.
    return files.size() == 1 ? fs::file_size(TempDir() / files[0]) : 0;
  };
  Bytes last;
  Rewrite(path, [&](TResUpdateHandle* h) {
    ASSERT_EQ(UpdateResourceEntry(h, Id(10), Id(1), 1049, kept.data(), 50000), kResTrue);
    std::uintmax_t largest = 0;
    for (std::uint32_t round = 0; round < 200; ++round) {
      last = Pattern(kSize - round % 3, round);
      ASSERT_EQ(
          UpdateResourceEntry(h, Id(10), Id(2), 1049, last.data(), static_cast<std::uint32_t>(last.size())),
          kResTrue);
      largest = std::max(largest, spillSize());
    }
    EXPECT_LE(largest, 50000u + 3 * kSize);
    // Once the leaf is deleted, the freed space ends the file and is cut off.
    ASSERT_EQ(UpdateResourceEntry(h, Id(10), Id(2), 1049, nullptr, 0), kResTrue);
    // The kept leaf sits at the start of the file, so cutting off the freed tail leaves exactly
    // its 50000 bytes.
    EXPECT_EQ(spillSize(), 50000u);
    ASSERT_EQ(
        UpdateResourceEntry(h, Id(10), Id(2), 1049, last.data(), static_cast<std::uint32_t>(last.size())),
        kResTrue);
  });
  EXPECT_EQ(ListResources(ReadBytes(path)), (ResourceList{{"10/1/1049", kept}, {"10/2/1049", last}}));
  EXPECT_TRUE(LeftoverTempFiles().empty());
}

TEST_F(TreeTest, TemporaryFileNamesCarryProcessAndItem) {
  // The name is "$vix$res$" plus the process id in eight hex digits and the item in unpadded hex,
  // each followed by '$'. An empty folder gives the bare name.
  EXPECT_EQ(TempFileNameFor(L"", 0x1A4, 0xA3C), L"$vix$res$000001a4$a3c$");
  EXPECT_EQ(TempFileNameFor(L"C:\\T\\", 0x1A4, 0xA3C), L"C:\\T\\$vix$res$000001a4$a3c$");
  // A folder without a trailing backslash gets one added before the name.
  EXPECT_EQ(TempFileNameFor(L"C:\\T", 0, 0), L"C:\\T\\$vix$res$00000000$0$");
  // The width is a minimum: 0x1234ABCD9 needs nine digits and keeps them all, after a '$'.
  EXPECT_EQ(IntToPaddedHex(0x1234ABCD9ull, 2), L"$1234abcd9");
}

TEST_F(TreeTest, TemporaryFolderWithLettersOutsideTheAnsiCodePage) {
  const fs::path unicode = TempDir() / fs::path(u8"врем 一時");
  fs::create_directories(unicode);
#ifdef _WIN32
  // The updater takes its temporary folder from TMP on Windows and from TMPDIR elsewhere.
  SetEnvironmentVariableW(L"TMP", unicode.wstring().c_str());
#else
  setenv("TMPDIR", unicode.string().c_str(), 1);
#endif
  const fs::path path = Put("t.dll", TemplateModule());
  const Bytes big = Pattern(60000, 5);
  Rewrite(path, [&](TResUpdateHandle* h) {
    ASSERT_EQ(UpdateResourceEntry(h, Id(10), Id(1), 1049, big.data(), 60000), kResTrue);
    // The 60000-byte leaf exceeds the 32768-byte limit, so its spill file must be created in the
    // folder with Cyrillic and CJK letters.
    EXPECT_EQ(std::distance(fs::directory_iterator(unicode), fs::directory_iterator()), 1);
  });
  EXPECT_EQ(ListResources(ReadBytes(path)), (ResourceList{{"10/1/1049", big}}));
  // The spill file is gone once the update has been written.
  EXPECT_EQ(std::distance(fs::directory_iterator(unicode), fs::directory_iterator()), 0);
}

}  // namespace
}  // namespace resupdate_test
