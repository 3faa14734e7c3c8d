#pragma once
// Fixtures for the updater's tests: a scratch folder that also serves as the temporary
// folder, the template module, a builder of small PE32 modules, and a reader of
// resource sections written independently of the updater's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "builder/resupdate/res_update.h"
#include "tests/support/wide_path.h"

namespace resupdate_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const Bytes& bytes);
inline std::wstring W(const fs::path& path) { return testsupport::WidePath(path); }
Bytes TemplateModule();
inline const wchar_t* Id(std::uint32_t id) { return resupdate::ResourceIdArg(id); }
Bytes Pattern(std::size_t size, std::uint32_t seed);

std::uint32_t Get32(const Bytes& b, std::size_t at);
std::uint16_t Get16(const Bytes& b, std::size_t at);
void Put32(Bytes& b, std::size_t at, std::uint32_t v);
void Put16(Bytes& b, std::size_t at, std::uint32_t v);

// Header fields of a PE32 module, by file offset.
struct Pe {
  explicit Pe(const Bytes& b) : bytes(b), nt(Get32(b, 0x3C)) {}
  std::uint32_t Field(std::uint32_t ntOffset) const { return Get32(bytes, nt + ntOffset); }
  std::uint32_t Dir(int i) const { return Field(120 + 8 * i); }
  std::uint32_t DirSize(int i) const { return Field(124 + 8 * i); }
  std::uint32_t Section(int i, std::uint32_t field) const { return Field(248 + 40 * i + field); }
  std::uint32_t SizeOfInitializedData() const { return Field(32); }
  std::uint32_t SizeOfImage() const { return Field(80); }
  std::uint32_t CheckSum() const { return Field(88); }
  std::uint32_t SymbolTable() const { return Field(12); }
  const Bytes& bytes;
  std::uint32_t nt;
};
inline constexpr std::uint32_t kVirtualSize = 8, kVirtualAddress = 12, kSizeOfRawData = 16,
                               kPointerToRawData = 20, kPointerToRelocations = 24, kPointerToLinenumbers = 28;

// An icon file with one image per entry of `sizes`, each of distinct bytes.
Bytes MakeIco(const std::vector<std::size_t>& sizes, std::uint32_t seed = 1);

// The checksum computed here from its definition, word by word.
std::uint32_t ReferenceChecksum(const Bytes& module);

// The resources of a module in file order: "type/name/language" and bytes; names as
// text, ids as numbers.
using ResourceList = std::vector<std::pair<std::string, Bytes>>;
ResourceList ListResources(const Bytes& module);
std::vector<std::string> ResourceKeys(const Bytes& module);
std::string Key(std::uint32_t type, const std::string& name, std::uint16_t language);

// Section characteristics of the fixtures.
inline constexpr std::uint32_t kReadOnlyData = 0x40000040, kWritableData = 0xC0000040, kCode = 0x60000020,
                               kDiscardableData = 0x42000040;
inline constexpr std::uint32_t kFixtureImageBase = 0x10000000;

// A PE32 module built from a list of sections, laid out one after the other.
struct FixtureSection {
  std::string name;
  std::uint32_t virtualSize = 0;
  Bytes raw;  // empty: no raw data (PointerToRawData 0)
  std::uint32_t relocations = 0;
  std::uint32_t characteristics = kReadOnlyData;
};
struct FixtureModule {
  std::vector<FixtureSection> sections;  // each starts where the one before ends virtually
  int resourceSection = 0;
  std::uint32_t resourceDirectorySize = 16;
  std::map<int, std::pair<std::uint32_t, std::uint32_t>> dataDirs;  // extra data directories
  Bytes trailer;  // bytes behind the last section (an overlay or a symbol table)
  bool symbolsInTrailer = false;
};
struct BuiltModule {
  Bytes bytes;
  std::vector<std::uint32_t> va;   // section addresses
  std::vector<std::uint32_t> raw;  // section raw data offsets
  std::uint32_t trailerOffset = 0;
};
BuiltModule BuildModule(const FixtureModule& plan);
// A resource section of 0x7800 raw bytes and 0x6F00 virtual ones (one RT_RCDATA resource
// filling them), the base relocations (of no address) right behind its virtual end at
// 0x8000, as linkers lay such a module out.
BuiltModule RawSizeAboveVirtualSizeModule();
// An empty resource tree padded to one file-alignment block.
Bytes EmptyResourceSection();
// A resource section at `rva` holding RT_RCDATA `name` (empty: id 1) in language 1049,
// laid out as the writer lays it out: the tables, the name, then the data.
Bytes OneResourceSection(const std::u16string& name, const Bytes& data, std::uint32_t rva = 0x1000);
// The first two sections of a module whose virtual ranges (as the loader maps them)
// meet, described; empty when none do.
std::string SectionsThatMeet(const Bytes& module);
// The first two sections, in address order, between which the loader would find a gap
// (it maps the sections one right behind the other); empty when none.
std::string SectionsThatDoNotAdjoin(const Bytes& module);

// A scratch folder that is also the updater's temporary folder while the test runs.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  fs::path Folder() const { return folder_; }
  fs::path TempDir() const { return temp_; }
  fs::path Put(const std::string& name, const Bytes& bytes);
  // Names of the updater's temporary files in the temporary folder and beside modules
  // (spill files, and the new content of a module being replaced).
  std::vector<std::string> LeftoverTempFiles() const;

 private:
  fs::path folder_;
  fs::path temp_;
  std::wstring savedTemp_;
  bool hadTemp_ = false;
};

// A run of the tests' helper program (update_helper.cpp) with these arguments; killed
// when the object goes, if it still runs.
class HelperProcess {
 public:
  explicit HelperProcess(const std::vector<std::string>& arguments);
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  bool Started() const;
  std::uint32_t Id() const { return id_; }
  // Its exit code once it has ended, waiting at most `milliseconds`; -1 while it runs.
  int Wait(int milliseconds);
  // Ends it at once, as kill -9 does, and waits for it.
  void Kill();

 private:
  std::uint32_t id_ = 0;
  std::intptr_t handle_ = 0;  // the process handle on Windows
  int exitCode_ = -1;
};

#ifdef _WIN32
// The Linux name of a file under Wine (Wine's own export); empty elsewhere.
std::string UnixName(const fs::path& path);
// Starts a Linux program (`program` as Wine names it, e.g. L"Z:/bin/ln") from inside Wine;
// it runs on its own, with no handle to wait on.
bool StartLinuxProgram(const std::wstring& program, std::wstring commandLine);
#endif

// A symbolic link of the host's own kind (under Wine made by the Linux tool, since Wine
// makes none), and its removal; false when this system makes none.
bool MakeSymbolicLink(const fs::path& target, const fs::path& link);
void RemoveSymbolicLink(const fs::path& link);

// A process id that no process has any more.
std::uint32_t EndedProcessId();

// Begin, apply, End without discarding; fails the test on any error.
void Rewrite(const fs::path& module, const std::function<void(resupdate::TResUpdateHandle*)>& apply);

}  // namespace resupdate_test
