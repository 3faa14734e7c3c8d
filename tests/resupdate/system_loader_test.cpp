// Modules written by the updater, checked by the system: its loader reads their
// resources and strings, and its image checksum matches ours.
// clang-format off
#include <windows.h>
#include <imagehlp.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "builder/resupdate/icon_group.h"
#include "builder/resupdate/res_update.h"
#include "tests/resupdate/address_cases.h"
#include "tests/resupdate/test_support.h"

namespace resupdate_test {
namespace {

using namespace resupdate;

// One resource to look up, with its exact expected bytes. type and name are resource pointers:
// either integer ids (made with Id or the RT_ values) or wide strings whose storage must stay
// alive until ExpectResources has run, as the names vectors and literals here do. language must
// match exactly, since lookup passes it to FindResourceExW.
struct Expected {
  const wchar_t* type;
  const wchar_t* name;
  WORD language;
  Bytes bytes;
};

// Inherits UpdaterTest, so each test works in its own temporary folder and Put writes files there.
class SystemLoaderTest : public UpdaterTest {};

// The module's checksum field against the system's own computation.
void ExpectSystemChecksum(const fs::path& path) {
  // MapFileAndCheckSumW reports both the checksum stored in the header and the one it computes
  // over the file; the call itself must succeed before the two are compared.
  DWORD header = 0, computed = 0;
  ASSERT_EQ(MapFileAndCheckSumW(path.wstring().c_str(), &header, &computed),
            static_cast<DWORD>(CHECKSUM_SUCCESS));
  EXPECT_EQ(header, computed) << path;
}

// Renders a type or name for failure messages: integer ids in decimal, strings with every
// non-ASCII unit shown as '?'.
std::string Describe(const wchar_t* typeOrName) {
  if (IS_INTRESOURCE(typeOrName)) return std::to_string(reinterpret_cast<std::uintptr_t>(typeOrName));
  std::string text;
  for (const wchar_t* c = typeOrName; *c; ++c) text.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  return text;
}

// Stops at the first resource the loader cannot find, because ASSERT_NE returns from this helper,
// so later entries go unchecked. The resource's whole extent, as SizeofResource reports it, must
// equal the expected bytes, so a padded or larger size also fails.
void ExpectResources(HMODULE module, const std::vector<Expected>& expected) {
  for (const Expected& e : expected) {
    HRSRC found = FindResourceExW(module, e.type, e.name, e.language);
    ASSERT_NE(found, nullptr) << "resource " << Describe(e.type) << "/" << Describe(e.name) << " error "
                              << GetLastError();
    const DWORD size = SizeofResource(module, found);
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + size), e.bytes);
  }
}

HMODULE LoadAsData(const fs::path& path) {
  // Maps the file as data only, so no code runs and no relocation is applied.
  HMODULE module = LoadLibraryExW(path.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  // EXPECT rather than ASSERT, so the handle is still returned; callers ASSERT on it themselves.
  EXPECT_NE(module, nullptr) << "error " << GetLastError();
  return module;
}

// The module mapped as an image, section by section at their addresses as the loader lays
// it out in memory: each section's bytes must be there, and the resources read from them.
void ExpectImageHoldsTheFile(const fs::path& path, const std::vector<Expected>& resources) {
  // This mode lays the sections out at their virtual addresses, unlike the data-file mapping of
  // LoadAsData.
  HMODULE module = LoadLibraryExW(path.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  // The handle of a module mapped this way carries flags in its low bits.
  const auto* image =
      reinterpret_cast<const std::uint8_t*>(reinterpret_cast<std::uintptr_t>(module) & ~std::uintptr_t{3});
  const Bytes file = ReadBytes(path);
  const Pe pe(file);
  // The section count is the 16-bit field six bytes into the NT headers.
  for (std::uint32_t i = 0; i < Get16(file, pe.nt + 6); ++i) {
    const std::uint32_t at = pe.Section(i, kVirtualAddress), raw = pe.Section(i, kPointerToRawData);
    // Only the smaller of virtual and raw size is compared: raw bytes past the virtual size are
    // not mapped, and virtual space past the raw data holds no file bytes. For the fixture of the
    // image test, 0x7800 raw against 0x6F00 virtual compares 0x6F00 bytes.
    const std::uint32_t size = std::min(pe.Section(i, kVirtualSize), pe.Section(i, kSizeOfRawData));
    // A section with no file data has nothing to compare.
    if (raw == 0) continue;
    EXPECT_TRUE(Bytes(image + at, image + at + size) == Bytes(file.begin() + raw, file.begin() + raw + size))
        << "section " << i << " at " << std::hex << at;
  }
  ExpectResources(module, resources);
  FreeLibrary(module);
}

// A string-table block: 16 entries, each a length and its UTF-16 units.
Bytes StringBlock(const std::vector<std::wstring>& strings) {
  // Entries past those given are empty, written as a zero length and no units. Each length counts
  // UTF-16 units, low byte first: L"BXW" becomes 3, 0 and then three units of two bytes each.
  Bytes block;
  for (std::size_t i = 0; i < 16; ++i) {
    const std::wstring s = i < strings.size() ? strings[i] : L"";
    block.push_back(static_cast<std::uint8_t>(s.size()));
    block.push_back(static_cast<std::uint8_t>(s.size() >> 8));
    for (wchar_t c : s) {
      block.push_back(static_cast<std::uint8_t>(c));
      block.push_back(static_cast<std::uint8_t>(c >> 8));
    }
  }
  return block;
}

TEST_F(SystemLoaderTest, WrittenModulesGiveTheirResourcesBackToTheLoader) {
  // Three RCDATA payloads of different sizes, each made distinct by its Pattern seed.
  const Bytes five = {'A', 'B', 'C', 'D', 'E'}, grown = Pattern(600, 1), spilled = Pattern(40000, 2);
  // Index 0 stays empty, so in block 1 the two strings get ids 1 and 2, which LoadStringW reads
  // back below.
  const Bytes strings = StringBlock({L"", L"BXW", L"второй"});
  // A hand-built icon file. It has a 6-byte header with type 1 at offset 2 and one image at offset
  // 4, then a 16-byte entry for a 16 by 16 image. The entry holds the size 300 at its offset 8 and
  // the file offset 22 (6 + 16) at its offset 12, and the 300 image bytes follow.
  Bytes ico(6 + 16, 0);
  Put16(ico, 2, 1);
  Put16(ico, 4, 1);
  ico[6] = ico[7] = 16;
  Put32(ico, 6 + 8, 300);
  Put32(ico, 6 + 12, 22);
  const Bytes image = Pattern(300, 3);
  ico.insert(ico.end(), image.begin(), image.end());
  const fs::path icoPath = Put("a.ico", ico);

  // small gets one resource and full gets several kinds; both must pass the checksum and hold the
  // first resource.
  const fs::path small = Put("small.dll", TemplateModule());
  Rewrite(small, [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 1049, five.data(), 5); });
  const fs::path full = Put("full.dll", TemplateModule());
  Rewrite(full, [&](TResUpdateHandle* h) {
    UpdateResourceEntry(h, Id(10), Id(1), 1049, five.data(), 5);
    UpdateResourceEntry(h, Id(10), L"LOGO", 1049, grown.data(), 600);
    UpdateResourceEntry(h, Id(10), Id(125), 1049, spilled.data(), 40000);
    UpdateResourceEntry(h, Id(6), Id(1), 1049, strings.data(), static_cast<std::uint32_t>(strings.size()));
    // Reads the icon file and adds its group as id 300; 0 is the success result here.
    EXPECT_EQ(LoadIconGroupFromFile(h, Id(300), 1049, icoPath.wstring().c_str()), 0);
  });

  for (const fs::path& path : {small, full}) {
    ExpectSystemChecksum(path);
    HMODULE module = LoadAsData(path);
    ASSERT_NE(module, nullptr);
    ExpectResources(module, {{RT_RCDATA, Id(1), 1049, five}});
    FreeLibrary(module);
  }
  HMODULE module = LoadAsData(full);
  ASSERT_NE(module, nullptr);
  // The group resource is the icon file's 6-byte header and the first 12 bytes of its entry. The
  // entry's 4-byte file offset is replaced by the 2-byte icon id 50, under which the RT_ICON
  // lookup below expects the image: 20 bytes in all.
  Bytes group(ico.begin(), ico.begin() + 6 + 12);
  group.insert(group.end(), {50, 0});
  ExpectResources(module, {{RT_RCDATA, L"LOGO", 1049, grown},
                           {RT_RCDATA, Id(125), 1049, spilled},
                           {RT_ICON, Id(50), 1049, image},
                           {RT_GROUP_ICON, Id(300), 1049, group}});
  wchar_t text[64] = {};
  // LoadStringW returns the length in UTF-16 units without the terminator; "второй" is 6 units.
  EXPECT_EQ(LoadStringW(module, 1, text, 64), 3);
  EXPECT_STREQ(text, L"BXW");
  EXPECT_EQ(LoadStringW(module, 2, text, 64), 6);
  EXPECT_STREQ(text, L"второй");
  FreeLibrary(module);
}

// The loader finds names by binary search; every name the updater writes must be found,
// including those that a locale's collation would put elsewhere ("_" among letters),
// small letters that the loader's upper case leaves as they are, names given in small
// letters beside others, and "#" with digits, which the loader reads as an id.
TEST_F(SystemLoaderTest, TheLoaderFindsEveryName) {
  // Each set goes into a fresh copy of the template, and each name gets bytes of its own length
  // and seed, so finding the wrong entry fails the byte comparison.
  const std::vector<std::vector<std::wstring>> nameSets = {
      {L"A", L"B", L"C", L"DA", L"DB", L"DC", L"D_X", L"D_A"},
      {L"B_1", L"BA", L"BB", L"BC", L"BD", L"BE", L"BF"},
      {L"Z~", L"Z", L"Z1", L"ZETA", L"Z_", L"Z0", L"ZZ", L"ZA", L"Z-", L"Z9"},
      {L"ıD", L"A", L"IA", L"ID", L"IZ", L"J", L"Z"},
      {L"ΑΣ", L"ΣΑ", L"ςΑ", L"ΩΑ", L"Β", L"ΣΩ"},
      {L"µ1", L"A", L"Z", L"Ä", L"Μ", L"Ω"},
      {L"ſA", L"R", L"S", L"SA", L"T", L"Ž"},
      {L"logo", L"MENU"},
      {L"Logo", L"menu", L"b_1", L"Ba", L"ıd", L"σΒ", L"z"},
      {L"#123", L"#7", L"A"},
  };
  for (const auto& names : nameSets) {
    // Put overwrites names.dll, so resources from earlier sets do not accumulate.
    const fs::path path = Put("names.dll", TemplateModule());
    Rewrite(path, [&](TResUpdateHandle* h) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        const Bytes bytes = Pattern(10 + i, static_cast<std::uint32_t>(i));
        UpdateResourceEntry(h, Id(10), names[i].c_str(), 1049, bytes.data(),
                            static_cast<std::uint32_t>(bytes.size()));
      }
    });
    HMODULE module = LoadAsData(path);
    ASSERT_NE(module, nullptr);
    std::vector<Expected> expected;
    for (std::size_t i = 0; i < names.size(); ++i)
      expected.push_back({RT_RCDATA, names[i].c_str(), 1049, Pattern(10 + i, static_cast<std::uint32_t>(i))});
    ExpectResources(module, expected);
    // In the set starting with "#123", the same bytes must also be reachable through the integer
    // id 123.
    if (names.front() == L"#123") ExpectResources(module, {{RT_RCDATA, Id(123), 1049, Pattern(10, 0)}});
    FreeLibrary(module);
  }
  // Named types are checked the same way, each holding a one-byte resource under id 1.
  const fs::path path = Put("types.dll", TemplateModule());
  const std::vector<const wchar_t*> types = {L"WINE_REGISTRY", L"WINEX", L"TEXTFILE"};
  const Bytes one = {1};
  Rewrite(path, [&](TResUpdateHandle* h) {
    for (const wchar_t* type : types) UpdateResourceEntry(h, type, Id(1), 1049, one.data(), 1);
  });
  HMODULE module = LoadAsData(path);
  ASSERT_NE(module, nullptr);
  for (const wchar_t* type : types) ExpectResources(module, {{type, Id(1), 1049, one}});
  FreeLibrary(module);
}

// A resource section with more raw bytes than virtual size, and the next section right
// behind its virtual end: rewritten unchanged or grown, the image still holds every
// section's bytes where they belong.
TEST_F(SystemLoaderTest, AModuleMappedAsAnImageHoldsEverySectionWhereItsAddressSays) {
  // A module whose only resource section has 0x7800 raw bytes but a virtual size of 0x6F00, with
  // the relocation section at 0x8000.
  const BuiltModule fixture = RawSizeAboveVirtualSizeModule();
  // kept is the fixture's only resource, as ListResources reads it from the file.
  const Bytes kept = ListResources(fixture.bytes).at(0).second, added = Pattern(0x3000, 23);
  // The untouched fixture is checked first, so a failure in a later case comes from the rewrite.
  ExpectImageHoldsTheFile(Put("original.dll", fixture.bytes), {{RT_RCDATA, Id(1), 1049, kept}});
  // "unchanged" runs Begin and End with no update, and "grown" adds a 0x3000-byte resource under
  // id 2; both must keep the original resource.
  struct Case {
    const char* what;
    std::function<void(TResUpdateHandle*)> change;
    std::vector<Expected> resources;
  } cases[] = {
      {"unchanged", [](TResUpdateHandle*) {}, {{RT_RCDATA, Id(1), 1049, kept}}},
      {"grown",
       [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(2), 1049, added.data(), 0x3000); },
       {{RT_RCDATA, Id(1), 1049, kept}, {RT_RCDATA, Id(2), 1049, added}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the untouched fixture, since Put overwrites image.dll.
    const fs::path path = Put("image.dll", fixture.bytes);
    Rewrite(path, c.change);
    ExpectImageHoldsTheFile(path, c.resources);
  }
}

// The sections behind the resources, mapped by the loader: every export, relocated
// address, relocation and debug datum leads where it did before the update, and where
// that could not hold, End refused.
TEST_F(SystemLoaderTest, MappedAsAnImageEveryAddressBehindTheResourcesLeadsWhereItDid) {
  // Numbers the output files (a1.dll, a2.dll and so on) so each case has its own module path.
  int index = 0;
  for (const AddressCase& c : AddressCases()) {
    SCOPED_TRACE(c.what);
    const fs::path path = Folder() / ("a" + std::to_string(++index) + ".dll");
    // The lambda lets RunAddressCase look for leftover temporary files; when it returns false, the
    // case is not mapped.
    if (!RunAddressCase(c, path, [this] { return LeftoverTempFiles(); })) continue;
    // No resources are passed, so this only checks that each section's bytes sit at their
    // addresses.
    ExpectImageHoldsTheFile(path, {});
    HMODULE module = LoadLibraryExW(path.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    const auto* image =
        reinterpret_cast<const std::uint8_t*>(reinterpret_cast<std::uintptr_t>(module) & ~std::uintptr_t{3});
    const Bytes after = ReadBytes(path);
    // The mapped image is bounded by the rewritten module's SizeOfImage.
    ExpectAddressesKept(c, after, image, Pe(after).SizeOfImage());
    FreeLibrary(module);
  }
}

TEST_F(SystemLoaderTest, ChecksumOfAnOddLengthFileMatchesTheSystem) {
  // Overlays of 1, 2 and 3333 bytes after the template give file lengths of both parities.
  // UpdatePeChecksum must count the overlay, and any trailing odd byte, as the system does.
  for (const std::size_t extra : {std::size_t{1}, std::size_t{2}, std::size_t{3333}}) {
    Bytes bytes = TemplateModule();
    const Bytes overlay = Pattern(extra, 4);
    bytes.insert(bytes.end(), overlay.begin(), overlay.end());
    UpdatePeChecksum(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ExpectSystemChecksum(Put("odd.dll", bytes));
  }
}

#ifdef RESUPDATE_FIXTURE_DLL
TEST_F(SystemLoaderTest, ARealDllGrownByMoreThanAPageStillLoadsAndRuns) {
  const fs::path original = RESUPDATE_FIXTURE_DLL;
  const fs::path copy = Folder() / "fixture_copy.dll";
  // Works on a copy in the test folder; the original stays untouched and is loaded beside it
  // later.
  fs::copy_file(original, copy);
  const Bytes before = ReadBytes(copy);
  // 54000 bytes in all across three new resources, one of them named.
  const Bytes a = Pattern(5000, 1), b = Pattern(9000, 2), c = Pattern(40000, 3);
  Rewrite(copy, [&](TResUpdateHandle* h) {
    UpdateResourceEntry(h, Id(10), Id(200), 1049, a.data(), 5000);
    UpdateResourceEntry(h, Id(10), L"BIG", 1049, b.data(), 9000);
    UpdateResourceEntry(h, Id(10), Id(201), 1049, c.data(), 40000);
  });
  const Bytes after = ReadBytes(copy);
  // SizeOfImage must exceed the original's by more than one 0x1000 page.
  ASSERT_GT(Pe(after).SizeOfImage(), Pe(before).SizeOfImage() + 0x1000) << "the image should grow by pages";

  ExpectSystemChecksum(copy);
  HMODULE data = LoadAsData(copy);
  ASSERT_NE(data, nullptr);
  const std::string text = "fixture data";
  // The fixture's own resource, in US English, and its string 1 must survive beside the three
  // added ones.
  ExpectResources(data, {{RT_RCDATA, Id(1), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                          Bytes(text.begin(), text.end())},
                         {RT_RCDATA, Id(200), 1049, a},
                         {RT_RCDATA, L"BIG", 1049, b},
                         {RT_RCDATA, Id(201), 1049, c}});
  wchar_t buffer[64] = {};
  EXPECT_GT(LoadStringW(data, 1, buffer, 64), 0);
  EXPECT_STREQ(buffer, L"fixture string");
  FreeLibrary(data);
  // The image mapping is checked together with the largest added resource.
  ExpectImageHoldsTheFile(copy, {{RT_RCDATA, Id(201), 1049, c}});

#ifdef _WIN64
  // A 64-bit process cannot load a 32-bit DLL for execution, so the run part is skipped there.
  GTEST_SKIP() << "the fixture is a 32-bit DLL: loading it for its code needs a 32-bit process; "
                  "resources and checksum were checked above";
#else
  // The original takes the preferred base, so the grown copy must be relocated.
  HMODULE first = LoadLibraryW(original.wstring().c_str());
  ASSERT_NE(first, nullptr);
  HMODULE grown = LoadLibraryW(copy.wstring().c_str());
  ASSERT_NE(grown, nullptr) << "error " << GetLastError();
  // Distinct handles show the copy was mapped at another base.
  EXPECT_NE(grown, first);
  using Fn = int(__stdcall*)(int);
  // The stdcall export is looked up first under its decorated name, then undecorated.
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(grown, "FixtureValue@4")));
  if (fn == nullptr)
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(grown, "FixtureValue")));
  ASSERT_NE(fn, nullptr);
  // Calls code in the relocated copy, so a wrong relocation would show in the result.
  EXPECT_EQ(fn(2), 52);
  // Frees the copy before the original.
  FreeLibrary(grown);
  FreeLibrary(first);
#endif
}
#endif

}  // namespace
}  // namespace resupdate_test
