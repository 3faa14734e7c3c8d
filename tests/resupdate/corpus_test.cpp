// The updater on real modules that this project did not make: the 32-bit modules that
// Wine installs. A rewrite without changes keeps every resource and every other section
// byte for byte; a set of edits gives exactly the resources expected. Under Windows the
// system's loader and checksum check the results as well.
#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <imagehlp.h>
// clang-format on
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <span>

#include "builder/resupdate/icon_group.h"
#include "builder/resupdate/res_update.h"
#include "tests/resupdate/test_support.h"

namespace resupdate_test {
namespace {

using namespace resupdate;

// A type or name as the updater takes it: an id, or a name.
struct TypeOrName {
  // Used when `name` is empty; a named entry keeps 0 here.
  std::uint32_t id = 0;
  std::wstring name;
  const wchar_t* Arg() const { return name.empty() ? ResourceIdArg(id) : name.c_str(); }
  // Ids print in decimal. Any name character at or above 0x80 becomes '?', so names that differ
  // only there give the same Key and are merged by ByKey.
  std::string Text() const {
    if (name.empty()) return std::to_string(id);
    std::string text;
    for (const wchar_t c : name) text += c < 0x80 ? static_cast<char>(c) : '?';
    return text;
  }
  auto operator<=>(const TypeOrName&) const = default;
};

struct Resource {
  TypeOrName type, name;
  std::uint16_t language = 0;
  Bytes bytes;
  // For example "10/1001/1033", or "14/CORPUS_ICON/1033" for a named entry.
  std::string Key() const { return type.Text() + "/" + name.Text() + "/" + std::to_string(language); }
};

// The resources of a module (three levels, as modules have them), read independently
// of the updater, with names kept as UTF-16.
class ResourceReader {
 public:
  // Takes the resource directory's RVA from data directory 2 and the file offset of the section
  // whose virtual address equals it. If no section does, section_ stays 0. Only a reference to
  // `module` is kept, so the module must outlive the reader.
  explicit ResourceReader(const Bytes& module) : b_(module) {
    const Pe pe(b_);
    rva_ = pe.Dir(2);
    // The section count is the 16-bit field at nt + 6.
    for (std::uint32_t i = 0; i < Get16(b_, pe.nt + 6); ++i)
      if (pe.Section(i, kVirtualAddress) == rva_) section_ = pe.Section(i, kPointerToRawData);
  }

  // Lists the entries in the order the tables store them. The tests therefore compare two reads
  // entry by entry, which requires a rewrite to keep the order.
  std::vector<Resource> All() const {
    std::vector<Resource> out;
    Entries(section_, [&](TypeOrName type, std::uint32_t typeTable) {
      Entries(typeTable, [&](TypeOrName name, std::uint32_t nameTable) {
        Entries(nameTable, [&](TypeOrName language, std::uint32_t dataEntry) {
          // A data entry holds an RVA at +0 and a size at +4. The RVA becomes a file offset
          // measured from the resource section, which assumes the data lies inside that section.
          const std::size_t at = section_ + (Get32(b_, dataEntry) - rva_);
          out.push_back({type, name, static_cast<std::uint16_t>(language.id),
                         Bytes(b_.begin() + at, b_.begin() + at + Get32(b_, dataEntry + 4))});
        });
      });
    });
    return out;
  }

 private:
  template <typename F>
  void Entries(std::size_t table, F f) const {
    // A table has its named-entry count at +12 and its id-entry count at +14. Its entries follow
    // from +16, 8 bytes each: a name field, then an offset.
    const std::uint32_t count = Get16(b_, table + 12) + Get16(b_, table + 14);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t nameField = Get32(b_, table + 16 + 8 * i);
      TypeOrName key;
      // With the top bit set, the low 31 bits give the section offset of a counted UTF-16 name,
      // whose first 16-bit word is its length.
      if (nameField & 0x80000000u) {
        const std::size_t at = section_ + (nameField & 0x7FFFFFFF);
        for (std::uint32_t k = 0; k < Get16(b_, at); ++k)
          key.name.push_back(static_cast<wchar_t>(Get16(b_, at + 2 + 2 * k)));
      } else {
        key.id = nameField;
      }
      // The low 31 bits give the section offset of the next table or, at the language level, of
      // the data entry. The level, not the top bit, decides which one it is.
      f(key, section_ + (Get32(b_, table + 20 + 8 * i) & 0x7FFFFFFF));
    }
  }

  const Bytes& b_;
  std::uint32_t rva_ = 0;
  std::size_t section_ = 0;
};

// Keys come out sorted. When two resources share a key, the later one's bytes win.
std::map<std::string, Bytes> ByKey(const std::vector<Resource>& resources) {
  std::map<std::string, Bytes> out;
  for (const Resource& r : resources) out[r.Key()] = r.bytes;
  return out;
}

#ifdef RESUPDATE_CORPUS_DIR
const fs::path kCorpus = RESUPDATE_CORPUS_DIR;
#else
const fs::path kCorpus;
#endif

// Reads at most the first 4096 bytes and needs the NT headers plus 0x100 bytes inside them. 0x10B
// at nt + 24 selects 32-bit optional headers only. In those headers the data directories begin 96
// bytes after nt + 24, and entry 2 lies 16 bytes further, so nt + 120 + 16 is the resource RVA,
// which must be nonzero.
bool IsPe32WithResources(const fs::path& path) {
  const Bytes head = [&] {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes(4096);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
  }();
  if (head.size() < 0x40 || head[0] != 'M' || head[1] != 'Z') return false;
  const std::uint32_t nt = Get32(head, 0x3C);
  return nt + 0x100 <= head.size() && Get32(head, nt) == 0x4550 && Get16(head, nt + 24) == 0x10B &&
         Get32(head, nt + 120 + 16) != 0;
}

// Every module with resources. The sanitizer build, many times slower, leaves out the
// large ones (large for their debug information, with few resources) but for the three
// richest in resources.
std::vector<fs::path> CorpusModules(std::size_t& leftOut) {
  // Directory iteration has no set order, so the sort keeps the run order and the printed counts
  // stable.
  std::vector<fs::path> modules;
  leftOut = 0;
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    if (!entry.is_regular_file() || !IsPe32WithResources(entry.path())) continue;
#ifdef RESUPDATE_CORPUS_SAMPLE
    const std::string name = entry.path().filename().string();
    if (entry.file_size() > 3000000 && name != "shell32.dll" && name != "comctl32.dll" &&
        name != "user32.dll") {
      ++leftOut;
      continue;
    }
#endif
    modules.push_back(entry.path());
  }
  std::sort(modules.begin(), modules.end());
  return modules;
}

// Whether every section but the resources holds the same raw data in both modules,
// wherever the rewrite put it.
bool OtherSectionsEqual(const Bytes& a, const Bytes& b) {
  // Compares section i with section i, so both modules must list their sections in the same order.
  // Each raw range is clipped to its file, so data that runs past the end compares only the bytes
  // that are present.
  const Pe pa(a), pb(b);
  const std::uint32_t sections = Get16(a, pa.nt + 6);
  if (Get16(b, pb.nt + 6) != sections) return false;
  auto raw = [](const Bytes& m, const Pe& pe, std::uint32_t i) {
    const std::size_t at = std::min<std::size_t>(pe.Section(i, kPointerToRawData), m.size());
    const std::size_t size = std::min<std::size_t>(pe.Section(i, kSizeOfRawData), m.size() - at);
    return std::span<const std::uint8_t>(m.data() + at, size);
  };
  for (std::uint32_t i = 0; i < sections; ++i) {
    // The resource section is found by `a`'s directory alone; `b`'s resource section is skipped
    // because it sits at the same index.
    if (pa.Section(i, kVirtualAddress) == pa.Dir(2)) continue;
    const auto x = raw(a, pa, i), y = raw(b, pb, i);
    if (!std::equal(x.begin(), x.end(), y.begin(), y.end())) return false;
  }
  return true;
}

#ifdef _WIN32
// Only ASCII a to z count as small letters.
bool HasSmallLetters(const std::wstring& name) {
  return std::any_of(name.begin(), name.end(), [](wchar_t c) { return c >= L'a' && c <= L'z'; });
}

// The system's own checks of a written module: its checksum, and that its loader finds
// every expected resource with its bytes (those it also finds in the original; it
// cannot find names stored in lower case).
void ExpectSystemAgrees(const fs::path& written, const fs::path& original,
                        const std::vector<Resource>& expected, const std::vector<Resource>& absent,
                        std::size_t& unfindable) {
  // MapFileAndCheckSumW returns the checksum stored in the header and the one it computes over the
  // file; the two must be equal.
  DWORD header = 0, computed = 0;
  ASSERT_EQ(MapFileAndCheckSumW(written.wstring().c_str(), &header, &computed),
            static_cast<DWORD>(CHECKSUM_SUCCESS));
  EXPECT_EQ(header, computed);
  // Mapping as a data file lets the loader look up resources without running any of the module's
  // code.
  HMODULE module = LoadLibraryExW(written.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  HMODULE old = LoadLibraryExW(original.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(old, nullptr);
  for (const Resource& r : expected) {
    HRSRC found = FindResourceExW(module, r.type.Arg(), r.name.Arg(), r.language);
    // A resource that cannot be found is excused only when its type or name has small letters and
    // the original cannot find it either. It is then counted, not failed.
    if (found == nullptr && (HasSmallLetters(r.type.name) || HasSmallLetters(r.name.name)) &&
        FindResourceExW(old, r.type.Arg(), r.name.Arg(), r.language) == nullptr) {
      ++unfindable;
      continue;
    }
    ASSERT_NE(found, nullptr) << r.Key() << " error " << GetLastError();
    const DWORD size = SizeofResource(module, found);
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(Bytes(data, data + size) == r.bytes) << r.Key();
  }
  // The deleted resource must not be found in the written module.
  for (const Resource& r : absent)
    EXPECT_EQ(FindResourceExW(module, r.type.Arg(), r.name.Arg(), r.language), nullptr) << r.Key();
  FreeLibrary(old);
  FreeLibrary(module);
}
#endif

class CorpusTest : public UpdaterTest {
 protected:
  // With no corpus folder configured, or none on disk, every test in this suite skips instead of
  // failing.
  void SetUp() override {
    if (kCorpus.empty() || !fs::is_directory(kCorpus))
      GTEST_SKIP() << "no real 32-bit modules at " << kCorpus
                   << " (the wine32 package installs them; .ci/run installs it)";
    UpdaterTest::SetUp();
  }
};

TEST_F(CorpusTest, ARewriteWithoutChangesKeepsEveryResourceOfEveryModule) {
  const auto start = std::chrono::steady_clock::now();
  std::size_t leftOut = 0;
  const std::vector<fs::path> modules = CorpusModules(leftOut);
  ASSERT_GT(modules.size(), 100u) << "too few modules in " << kCorpus;
  std::size_t checked = 0, resources = 0, withoutSection = 0, unfindable = 0;
  for (const fs::path& original : modules) {
    SCOPED_TRACE(original.filename().string());
    const Bytes before = ReadBytes(original);
    const fs::path copy = Put("module.bin", before);
    TResUpdateHandle* h = BeginResourceUpdate(W(copy).c_str(), kResFalse);
    // Begin fails with the file-not-found code for a module whose resource directory starts no
    // section. Such modules are counted and skipped.
    if (h == nullptr && common::GetLastError() == common::kErrorFileNotFound) {
      ++withoutSection;  // a resource directory that no section starts at
      continue;
    }
    ASSERT_NE(h, nullptr) << "error " << common::GetLastError();
    // Nothing was changed between Begin and End, so End must write the module with the same tree.
    ASSERT_EQ(EndResourceUpdate(h, kResFalse), kResTrue) << "error " << common::GetLastError();
    const Bytes after = ReadBytes(copy);
    const std::vector<Resource> kept = ResourceReader(before).All();
    const std::vector<Resource> written = ResourceReader(after).All();
    // Same count, then key and bytes at each position, so any reordering of entries fails here.
    ASSERT_EQ(written.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(written[i].Key(), kept[i].Key());
      EXPECT_TRUE(written[i].bytes == kept[i].bytes) << kept[i].Key();
    }
    EXPECT_TRUE(OtherSectionsEqual(after, before));
    // Both checks list the offending sections as text, so an empty string means none.
    EXPECT_EQ(SectionsThatMeet(after), "");
    EXPECT_EQ(SectionsThatDoNotAdjoin(after), "");
    // The header checksum must match the one computed independently over the written file.
    EXPECT_EQ(Pe(after).CheckSum(), ReferenceChecksum(after));
#ifdef _WIN32
    ExpectSystemAgrees(copy, original, kept, {}, unfindable);
#endif
    ++checked;
    resources += kept.size();
  }
  EXPECT_GT(checked, 100u);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "[ corpus   ] %zu modules, %zu resources rewritten unchanged (%zu without a resource section, "
      "%zu large ones left out) in %.1f s\n",
      checked, resources, withoutSection, leftOut, seconds);
  if (unfindable > 0)
    std::printf(
        "[ corpus   ] %zu resources with small letters in their names the loader finds in neither "
        "the original nor the copy\n",
        unfindable);
}

TEST_F(CorpusTest, EditsGiveExactlyTheExpectedResources) {
  const Bytes ico = MakeIco({296, 1128}, 3);
  const fs::path icoPath = Put("two.ico", ico);
  const Bytes small = Pattern(300, 1), named = Pattern(5000, 2), large = Pattern(40000, 3),
              replacement = Pattern(777, 4);
  for (const char* name : {"shell32.dll", "comctl32.dll", "user32.dll", "notepad.exe"}) {
    SCOPED_TRACE(name);
    const fs::path original = kCorpus / name;
    ASSERT_TRUE(fs::exists(original));
    const Bytes before = ReadBytes(original);
    const std::vector<Resource> resources = ResourceReader(before).All();
    ASSERT_GE(resources.size(), 2u);
    // The first and last entries in tree order are the ones replaced and deleted.
    const Resource replaced = resources.front(), deleted = resources.back();

    // The icon images take the lowest free icon ids from 50.
    std::set<std::uint32_t> iconIds;
    // Collects the existing RT_ICON ids (type 3, both type and name given as ids). For example, if
    // 50 is taken, the two new images expect 51 and 52.
    for (const Resource& r : resources)
      if (r.type.id == 3 && r.type.name.empty() && r.name.name.empty()) iconIds.insert(r.name.id);
    std::vector<std::uint16_t> newIcons;
    for (std::uint32_t id = 50; newIcons.size() < 2; ++id)
      if (!iconIds.count(id)) newIcons.push_back(static_cast<std::uint16_t>(id));

    std::map<std::string, Bytes> expected = ByKey(resources);
    expected.erase(deleted.Key());
    expected[replaced.Key()] = replacement;
    std::vector<Resource> added = {
        {{10, L""}, {1001, L""}, 1033, small},
        {{10, L""}, {0, L"CORPUS_DATA"}, 1033, named},
        {{10, L""}, {1002, L""}, 1049, large},
    };
    // Builds the group directory LoadIconGroupFromFile should store. It keeps the .ico's 6-byte
    // header, then for each image the first 12 bytes of its 16-byte entry followed by its 16-bit
    // id in little-endian order. The image bytes come from the offset at entry + 12, with the size
    // at entry + 8.
    Bytes group(ico.begin(), ico.begin() + 6);
    for (std::size_t i = 0; i < 2; ++i) {
      const std::size_t e = 6 + 16 * i;
      group.insert(group.end(), ico.begin() + e, ico.begin() + e + 12);
      group.push_back(static_cast<std::uint8_t>(newIcons[i]));
      group.push_back(static_cast<std::uint8_t>(newIcons[i] >> 8));
      const std::size_t at = Get32(ico, e + 12);
      added.push_back({{3, L""},
                       {newIcons[i], L""},
                       1033,
                       Bytes(ico.begin() + at, ico.begin() + at + Get32(ico, e + 8))});
    }
    added.push_back({{14, L""}, {0, L"CORPUS_ICON"}, 1033, group});
    for (const Resource& r : added) expected[r.Key()] = r.bytes;

    const fs::path copy = Put(name, before);
    // Three plain additions, the replacement, the deletion (null data and size 0) and the icon
    // group, all within one update.
    Rewrite(copy, [&](TResUpdateHandle* h) {
      for (std::size_t i = 0; i < 3; ++i)
        ASSERT_EQ(
            UpdateResourceEntry(h, added[i].type.Arg(), added[i].name.Arg(), added[i].language,
                                added[i].bytes.data(), static_cast<std::uint32_t>(added[i].bytes.size())),
            kResTrue);
      ASSERT_EQ(UpdateResourceEntry(h, replaced.type.Arg(), replaced.name.Arg(), replaced.language,
                                    replacement.data(), static_cast<std::uint32_t>(replacement.size())),
                kResTrue);
      ASSERT_EQ(UpdateResourceEntry(h, deleted.type.Arg(), deleted.name.Arg(), deleted.language, nullptr, 0),
                kResTrue);
      ASSERT_EQ(LoadIconGroupFromFile(h, L"CORPUS_ICON", 1033, W(icoPath).c_str()), 0);
    });
    const Bytes after = ReadBytes(copy);
    const std::vector<Resource> written = ResourceReader(after).All();
    // The map comparison alone would hide two written entries with the same key, so the count is
    // checked as well.
    EXPECT_TRUE(ByKey(written) == expected);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(OtherSectionsEqual(after, before));
    EXPECT_EQ(SectionsThatMeet(after), "");
    EXPECT_EQ(SectionsThatDoNotAdjoin(after), "");
    EXPECT_EQ(Pe(after).CheckSum(), ReferenceChecksum(after));
#ifdef _WIN32
    std::size_t unfindable = 0;
    ExpectSystemAgrees(copy, original, written, {deleted}, unfindable);
#endif
  }
}

}  // namespace
}  // namespace resupdate_test
