/*
 * Shared helpers for the resource updater tests. They read and write files and little-endian
 * fields, make repeatable test bytes, and build icon files, resource sections and whole small
 * 32-bit modules. They also read back a module's resources, section layout and checksum straight
 * from its bytes. UpdaterTest gives each test its own folder and points the temporary-directory
 * variable into it until TearDown restores it; LeftoverTempFiles scans those folders. Rewrite
 * wraps one Begin/End update around a callback, and HelperProcess starts, waits for and kills a
 * helper program on both platforms.
 */
#include "tests/resupdate/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/file_system.h"
#include "common/text_codec.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// posix_spawn below passes this, so the helper inherits the test's environment, including the
// redirected TMPDIR.
extern char** environ;
#endif

#include <chrono>
#include <thread>

namespace resupdate_test {

// Opens at the end to learn the size, then reads from the start. A missing or unreadable file
// gives an empty vector, and the result is trimmed to the bytes actually read.
Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  Bytes bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Truncates any existing file; write errors are not reported.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Read once into a function-local static and returned by value, so each caller gets its own copy
// to change.
Bytes TemplateModule() {
  static const Bytes bytes = ReadBytes(RESUPDATE_TEMPLATE);
  return bytes;
}

// The seed is spread by a multiplicative hash plus one, then stepped by a 13/17/5 xorshift,
// keeping the low byte of each state. The same size and seed always give the same bytes, so tests
// can regenerate expected data; seed 0 starts from state 1.
Bytes Pattern(std::size_t size, std::uint32_t seed) {
  Bytes b(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    v = static_cast<std::uint8_t>(x);
  }
  return b;
}

// Reads go through at(), so an offset past the end throws std::out_of_range. The top byte is
// widened to 32 bits before its shift into bit 31.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
         (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}
std::uint16_t Get16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
// Writes v low byte first; Put16 keeps only the low 16 bits of v.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b.at(at) = static_cast<std::uint8_t>(v);
  b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

// An icon file with one image per entry of `sizes`, each of distinct bytes.
Bytes MakeIco(const std::vector<std::size_t>& sizes, std::uint32_t seed) {
  const std::size_t count = sizes.size();
  // A 6-byte header plus one 16-byte directory entry per image; the images follow in order.
  Bytes ico(6 + 16 * count, 0);
  // Icon type 1 at offset 2 and the image count at offset 4.
  Put16(ico, 2, 1);
  Put16(ico, 4, static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = 6 + 16 * i;
    // Width and height go 16, 32, 48 and so on, followed by planes 1 and 32 bits per pixel.
    ico[e] = ico[e + 1] = static_cast<std::uint8_t>(16 * (i + 1));
    Put16(ico, e + 4, 1);
    Put16(ico, e + 6, 32);
    Put32(ico, e + 8, static_cast<std::uint32_t>(sizes[i]));
    // The image offset is the file length so far, because each image is appended right after it:
    // two images of 100 and 200 bytes get offsets 38 and 138.
    Put32(ico, e + 12, static_cast<std::uint32_t>(ico.size()));
    // Seeds of seed*100+i keep images distinct across entries and across icon files made with
    // different seeds.
    const Bytes image = Pattern(sizes[i], seed * 100 + static_cast<std::uint32_t>(i));
    ico.insert(ico.end(), image.begin(), image.end());
  }
  return ico;
}

// Computes the PE checksum independently of the updater. A copy has its checksum field, 88 bytes
// into the NT headers, zeroed. The file is then summed as little-endian 16-bit words, folding each
// carry back into the low 16 bits, with an odd last byte counted as a word whose high byte is
// zero. Bytes 01 02 03 add 0x0201 and 0x0003, giving 0x0204, and the file length is added at the
// end.
std::uint32_t ReferenceChecksum(const Bytes& module) {
  Bytes copy = module;
  Put32(copy, Get32(copy, 0x3C) + 88, 0);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < copy.size(); i += 2) {
    sum += copy[i] | (i + 1 < copy.size() ? copy[i + 1] << 8 : 0);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return (sum & 0xFFFF) + static_cast<std::uint32_t>(module.size());
}

// The same "type/name/language" form as the keys ListResources produces, for a numeric type.
std::string Key(std::uint32_t type, const std::string& name, std::uint16_t language) {
  return std::to_string(type) + "/" + name + "/" + std::to_string(language);
}

namespace {

// A name field with the high bit clear is an integer id, printed in decimal. With it set, the low
// 31 bits are the offset from the section start of a length-prefixed UTF-16 string, returned as
// UTF-8.
std::string EntryName(const Bytes& b, std::size_t section, std::uint32_t field) {
  if (!(field & 0x80000000u)) return std::to_string(field);
  const std::size_t at = section + (field & 0x7FFFFFFF);
  std::wstring name;
  for (std::uint32_t i = 0; i < Get16(b, at); ++i)
    name.push_back(static_cast<wchar_t>(Get16(b, at + 2 + 2 * i)));
  return common::WideToUtf8(name);
}

// Calls f(nameField, offsetField) for each entry of the table at `table`.
template <typename F>
void ForEachEntry(const Bytes& b, std::size_t table, F f) {
  // A table holds its named and id entry counts at offsets 12 and 14 and its 8-byte entries from
  // offset 16; both kinds are visited.
  const std::uint32_t count = Get16(b, table + 12) + Get16(b, table + 14);
  for (std::uint32_t i = 0; i < count; ++i) f(Get32(b, table + 16 + 8 * i), Get32(b, table + 20 + 8 * i));
}

}  // namespace

// Keys come in the order ListResources walks the directory.
std::vector<std::string> ResourceKeys(const Bytes& module) {
  std::vector<std::string> keys;
  for (const auto& [key, bytes] : ListResources(module)) keys.push_back(key);
  return keys;
}

// Walks the three directory levels (type, name, language) from the file bytes alone. The
// directory's section is the one whose virtual address equals data directory 2, so the directory
// must begin exactly at a section's start.
ResourceList ListResources(const Bytes& b) {
  ResourceList out;
  const Pe pe(b);
  const std::uint32_t rva = pe.Dir(2);
  std::size_t section = 0;
  for (std::uint32_t i = 0; i < Get16(b, pe.nt + 6); ++i)
    if (pe.Section(i, kVirtualAddress) == rva) section = pe.Section(i, kPointerToRawData);
  // Subdirectory offsets carry the high bit as a flag; masking it leaves the offset from the
  // section start.
  ForEachEntry(b, section, [&](std::uint32_t typeField, std::uint32_t typeOffset) {
    const std::string type = EntryName(b, section, typeField);
    ForEachEntry(
        b, section + (typeOffset & 0x7FFFFFFF), [&](std::uint32_t nameField, std::uint32_t nameOffset) {
          const std::string name = EntryName(b, section, nameField);
          ForEachEntry(b, section + (nameOffset & 0x7FFFFFFF),
                       [&](std::uint32_t lang, std::uint32_t dataOffset) {
                         const std::size_t entry = section + dataOffset;
                         // A data entry holds an address and a size. Subtracting the section's
                         // address and adding its file offset gives the file position: data at rva
                         // + 0x58 in a section at file offset 0x400 is read from 0x458.
                         const std::size_t at = section + (Get32(b, entry) - rva);
                         out.emplace_back(type + "/" + name + "/" + std::to_string(lang),
                                          Bytes(b.begin() + at, b.begin() + at + Get32(b, entry + 4)));
                       });
        });
  });
  return out;
}

// A 0x200-byte section holding a root directory with no entries; only its version field, 4 at
// offset 8, is set.
Bytes EmptyResourceSection() {
  Bytes raw(0x200, 0);
  Put16(raw, 8, 4);
  return raw;
}

// Builds a section with one resource: type 10, language 1049, under the given name, or under id 1
// if the name is empty. rva is the section's mapped address, needed for the data entry.
Bytes OneResourceSection(const std::u16string& name, const Bytes& data, std::uint32_t rva) {
  // A name takes a 2-byte length plus two bytes per unit.
  const std::uint32_t nameBytes = name.empty() ? 0 : 2 + 2 * static_cast<std::uint32_t>(name.size());
  // The layout is fixed: root at 0 with its entry at 16, name table at 24 with its entry at 40,
  // language table at 48 with its entry at 64, and the data entry from 72 to 88. The name string
  // follows at 88 and the data starts on the next 4-byte boundary: 100 with "LOGO", 88 with no
  // name.
  const std::uint32_t dataAt = (88 + nameBytes + 3) / 4 * 4;
  Bytes s(dataAt + (data.size() + 3) / 4 * 4, 0);
  Put16(s, 8, 4);  // version 4.0, as the template's root has it
  // One id entry in the root.
  Put16(s, 14, 1);
  Put32(s, 16, 10);
  Put32(s, 20, 0x80000000u | 24);
  // Sets either the named count at 36 or the id count at 38.
  Put16(s, 24 + (name.empty() ? 14 : 12), 1);
  // The value 1 is the id; otherwise the high bit marks an offset to the string at 88.
  Put32(s, 40, name.empty() ? 1 : (0x80000000u | 88));
  Put32(s, 44, 0x80000000u | 48);
  Put16(s, 48 + 14, 1);
  Put32(s, 64, 1049);
  // Without the high bit, this entry points at the data entry as a leaf.
  Put32(s, 68, 72);
  Put32(s, 72, rva + dataAt);
  Put32(s, 76, static_cast<std::uint32_t>(data.size()));
  if (!name.empty()) {
    Put16(s, 88, static_cast<std::uint32_t>(name.size()));
    for (std::size_t i = 0; i < name.size(); ++i) Put16(s, 90 + 2 * i, name[i]);
  }
  std::copy(data.begin(), data.end(), s.begin() + dataAt);
  return s;
}

BuiltModule RawSizeAboveVirtualSizeModule() {
  // The header's 88 bytes plus 0x6F00 - 88 data bytes fill exactly 0x6F00, which becomes the
  // virtual size. The raw data is then padded to 0x7800. Rounded up, the virtual size ends at
  // 0x8000, where BuildModule places the relocation section, while the raw bytes, counted from the
  // address 0x1000, reach 0x8800.
  Bytes raw = OneResourceSection(u"", Pattern(0x6F00 - 88, 21));
  const auto virtualSize = static_cast<std::uint32_t>(raw.size());
  raw.resize(0x7800, 0);
  FixtureModule plan;
  plan.sections.push_back({".rsrc", virtualSize, raw});
  Bytes relocations = Pattern(0x200, 22);
  Put32(relocations, 0, 0);  // one block, for the headers' page, with no entries
  Put32(relocations, 4, 8);
  // A virtual size of 0 makes BuildModule use the raw size, 0x200.
  plan.sections.push_back({".reloc", 0, relocations, 0, kDiscardableData});
  // The resource directory covers the virtual size, not the padded raw data.
  plan.resourceDirectorySize = virtualSize;
  // Data directory 5 points at the relocation section at 0x8000; its size 8 covers that single
  // block.
  plan.dataDirs[5] = {0x8000, 8};
  return BuildModule(plan);
}

// Returns the first pair of sections, in header order, whose ranges overlap. Each range is the
// virtual size (or the raw size when that is 0) rounded up to the alignment read from the header;
// an empty string means no overlap.
std::string SectionsThatMeet(const Bytes& module) {
  const Pe pe(module);
  const std::uint32_t alignment = pe.Field(56);
  struct Range {
    std::uint64_t begin, end;
  };
  std::vector<Range> ranges;
  for (std::uint32_t i = 0; i < Get16(module, pe.nt + 6); ++i) {
    const std::uint32_t size =
        pe.Section(i, kVirtualSize) ? pe.Section(i, kVirtualSize) : pe.Section(i, kSizeOfRawData);
    const std::uint64_t begin = pe.Section(i, kVirtualAddress);
    ranges.push_back({begin, begin + (std::uint64_t{size} + alignment - 1) / alignment * alignment});
  }
  for (std::size_t i = 0; i < ranges.size(); ++i)
    for (std::size_t j = i + 1; j < ranges.size(); ++j)
      if (ranges[i].begin < ranges[j].end && ranges[j].begin < ranges[i].end)
        return "sections " + std::to_string(i) + " and " + std::to_string(j);
  return {};
}

// Sorts sections by address and requires each one's rounded end to equal the next one's start, so
// gaps and overlaps are both reported. The last section's end is not checked, and an empty result
// means all sections adjoin.
std::string SectionsThatDoNotAdjoin(const Bytes& module) {
  const Pe pe(module);
  const std::uint32_t alignment = pe.Field(56);
  std::vector<std::pair<std::uint64_t, std::uint32_t>> ranges;  // address, section
  for (std::uint32_t i = 0; i < Get16(module, pe.nt + 6); ++i)
    ranges.push_back({pe.Section(i, kVirtualAddress), i});
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t k = 0; k + 1 < ranges.size(); ++k) {
    const std::uint32_t i = ranges[k].second;
    const std::uint32_t size =
        pe.Section(i, kVirtualSize) ? pe.Section(i, kVirtualSize) : pe.Section(i, kSizeOfRawData);
    if (ranges[k].first + (std::uint64_t{size} + alignment - 1) / alignment * alignment !=
        ranges[k + 1].first)
      return "sections " + std::to_string(i) + " and " + std::to_string(ranges[k + 1].second);
  }
  return {};
}

// Builds a minimal 32-bit image from a plan: 0x400 bytes of headers with the NT headers at 0x40,
// then each section's raw data in order, padded to 0x200. Addresses start at 0x1000, each advanced
// by the previous virtual size rounded up to 0x1000, and m.va and m.raw record every section's
// address and file offset.
BuiltModule BuildModule(const FixtureModule& plan) {
  constexpr std::uint32_t kHeaders = 0x400, kNt = 0x40;
  BuiltModule m;
  m.bytes.assign(kHeaders, 0);
  Bytes& b = m.bytes;
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, kNt);
  Put32(b, kNt, 0x4550);
  Put16(b, kNt + 4, 0x14C);
  Put16(b, kNt + 6, static_cast<std::uint32_t>(plan.sections.size()));
  // The optional header is 0xE0 bytes, so section headers start at kNt + 24 + 0xE0 = kNt + 248.
  Put16(b, kNt + 20, 0xE0);
  Put16(b, kNt + 22, 0x2102);
  Put16(b, kNt + 24, 0x10B);
  Put32(b, kNt + 52, kFixtureImageBase);
  Put32(b, kNt + 56, 0x1000);
  Put32(b, kNt + 60, 0x200);
  Put32(b, kNt + 84, kHeaders);
  Put16(b, kNt + 92, 2);
  Put32(b, kNt + 116, 16);
  // A section of virtual size 0x6F00 placed here at 0x1000 puts the next one at 0x8000.
  std::uint32_t va = 0x1000;
  for (std::size_t i = 0; i < plan.sections.size(); ++i) {
    const FixtureSection& s = plan.sections[i];
    const std::size_t header = kNt + 248 + 40 * i;
    const std::uint32_t rawSize = static_cast<std::uint32_t>((s.raw.size() + 0x1FF) / 0x200 * 0x200);
    const std::uint32_t virtualSize =
        s.virtualSize ? s.virtualSize : static_cast<std::uint32_t>(s.raw.size());
    std::copy(s.name.begin(), s.name.end(), b.begin() + header);
    Put32(b, header + kVirtualSize, virtualSize);
    Put32(b, header + kVirtualAddress, va);
    Put32(b, header + kSizeOfRawData, rawSize);
    // A section without raw data gets file offset 0 and no file bytes. Since the headers and every
    // padded section are multiples of 0x200, each raw offset stays file-aligned.
    const std::uint32_t rawAt = s.raw.empty() ? 0 : static_cast<std::uint32_t>(b.size());
    Put32(b, header + kPointerToRawData, rawAt);
    Put32(b, header + kPointerToRelocations, s.relocations);
    Put32(b, header + 36, s.characteristics);
    m.va.push_back(va);
    m.raw.push_back(rawAt);
    if (!s.raw.empty()) {
      b.insert(b.end(), s.raw.begin(), s.raw.end());
      b.resize(rawAt + rawSize, 0);
    }
    va += (virtualSize + 0xFFF) / 0x1000 * 0x1000;
  }
  // SizeOfImage is the address just past the last section.
  Put32(b, kNt + 80, va);
  // The resource directory is set from plan.resourceSection first; plan.dataDirs are written
  // afterwards and override it, index 2 included.
  Put32(b, kNt + 120 + 16, m.va.at(plan.resourceSection));
  Put32(b, kNt + 124 + 16, plan.resourceDirectorySize);
  for (const auto& [index, dir] : plan.dataDirs) {
    Put32(b, kNt + 120 + 8 * index, dir.first);
    Put32(b, kNt + 124 + 8 * index, dir.second);
  }
  // The trailer goes after the last section's data, outside every section; symbolsInTrailer points
  // the file header's symbol-table field at it.
  m.trailerOffset = static_cast<std::uint32_t>(b.size());
  b.insert(b.end(), plan.trailer.begin(), plan.trailer.end());
  if (plan.symbolsInTrailer) Put32(b, kNt + 12, m.trailerOffset);
  return m;
}

namespace {
#ifdef _WIN32
// The variable SetUp points at the test's tmp folder and TearDown restores.
constexpr const wchar_t* kTempVariable = L"TMP";
#else
constexpr const char* kTempVariable = "TMPDIR";
#endif
}  // namespace

void UpdaterTest::SetUp() {
  // Process id plus a per-process counter keep folder names apart between test processes and
  // successive tests; a leftover folder of the same name is removed first.
  static int counter = 0;
  const std::string name =
      "resupdate-" + std::to_string(common::CurrentProcessId()) + "-" + std::to_string(++counter);
  folder_ = fs::temp_directory_path() / name;
  temp_ = folder_ / "tmp";
  fs::remove_all(folder_);
  fs::create_directories(temp_);
#ifdef _WIN32
  wchar_t buffer[32768];
  // GetEnvironmentVariableW returns 0 for an unset variable and the needed size for a buffer too
  // small; neither counts as saved, so TearDown then deletes the variable.
  const DWORD n = GetEnvironmentVariableW(kTempVariable, buffer, 32768);
  hadTemp_ = n > 0 && n < 32768;
  if (hadTemp_) savedTemp_.assign(buffer, n);
  SetEnvironmentVariableW(kTempVariable, temp_.wstring().c_str());
#else
  const char* old = std::getenv(kTempVariable);
  hadTemp_ = old != nullptr;
  if (old) savedTemp_ = common::Utf8ToWide(old);
  setenv(kTempVariable, temp_.string().c_str(), 1);
#endif
}

// Restores the saved value or removes the variable (a null value deletes it on Windows), then
// removes the folder, ignoring errors rather than throwing.
void UpdaterTest::TearDown() {
#ifdef _WIN32
  SetEnvironmentVariableW(kTempVariable, hadTemp_ ? savedTemp_.c_str() : nullptr);
#else
  if (hadTemp_)
    setenv(kTempVariable, common::WideToUtf8(savedTemp_).c_str(), 1);
  else
    unsetenv(kTempVariable);
#endif
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

// Replaces any file of that name in the test folder.
fs::path UpdaterTest::Put(const std::string& name, const Bytes& bytes) {
  const fs::path path = folder_ / name;
  WriteBytes(path, bytes);
  return path;
}

// Looks in the test folder and its tmp folder for names beginning with "$vix$res", or containing
// ".~" and ending in ".tmp".
std::vector<std::string> UpdaterTest::LeftoverTempFiles() const {
  std::vector<std::string> found;
  for (const fs::path& dir : {folder_, temp_})
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      const bool replacement = name.find(".~") != std::string::npos && name.size() > 4 &&
                               name.compare(name.size() - 4, 4, ".tmp") == 0;
      if (name.rfind("$vix$res", 0) == 0 || replacement) found.push_back(name);
    }
  return found;
}

#ifdef _WIN32
// Returns an empty string when kernel32 has no wine_get_unix_file_name export. Otherwise the
// returned name lives on the process heap, so it is copied and then freed here.
std::string UnixName(const fs::path& path) {
  using WineUnixName = char*(__cdecl*)(const wchar_t*);
  const auto convert = reinterpret_cast<WineUnixName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = convert ? convert(path.wstring().c_str()) : nullptr;
  if (name == nullptr) return {};
  std::string text = name;
  HeapFree(GetProcessHeap(), 0, name);
  return text;
}

// The command line is taken by value because CreateProcessW may write into its buffer.
bool StartLinuxProgram(const std::wstring& program, std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  // For a Linux program Wine gives no process handle and leaves a stale value as the
  // thread's: closing that would close whatever handle of ours holds the value now (it
  // once was the folder of named objects, and every named object failed after it).
  if (process.hProcess) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return true;
}

namespace {

bool IsListed(const fs::path& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(path.wstring().c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// Runs a Linux tool from inside Wine and waits (Wine gives no handle for it) until `done`.
bool RunLinuxTool(const std::wstring& tool, const std::wstring& options, const std::vector<fs::path>& paths,
                  const std::function<bool()>& done) {
  // Each path is converted to its host name and quoted, and the tool is started as Z: plus its
  // path. done is polled every 10 ms up to 1000 times, about ten seconds, and its final answer is
  // the result.
  std::wstring command = tool + L" " + options;
  for (const fs::path& path : paths) {
    const std::string name = UnixName(path);
    if (name.empty()) return false;
    command += L" \"" + common::Utf8ToWide(name) + L"\"";
  }
  if (!StartLinuxProgram(L"Z:" + tool, command)) return false;
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

}  // namespace

bool MakeSymbolicLink(const fs::path& target, const fs::path& link) {
  // Succeeds once the link appears in a directory listing.
  return RunLinuxTool(L"/bin/ln", L"-s", {target, link}, [&link] { return IsListed(link); });
}

void RemoveSymbolicLink(const fs::path& link) {
  // Waits until the link no longer appears; a failure is not reported.
  RunLinuxTool(L"/bin/rm", L"-f", {link}, [&link] { return !IsListed(link); });
}
#else
bool MakeSymbolicLink(const fs::path& target, const fs::path& link) {
  // Errors become a false result instead of an exception.
  std::error_code error;
  fs::create_symlink(target, link, error);
  return !error;
}

void RemoveSymbolicLink(const fs::path& link) {
  std::error_code ignored;
  fs::remove(link, ignored);
}
#endif

#ifdef RESUPDATE_HELPER
#ifdef _WIN32
HelperProcess::HelperProcess(const std::vector<std::string>& arguments) {
  // Quotes the helper path and every argument. If the process cannot start, handle_ and id_ keep
  // their initial values and Started reports false.
  std::wstring command = L"\"" RESUPDATE_HELPER L"\"";
  for (const std::string& argument : arguments) command += L" \"" + common::Utf8ToWide(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return;
  // Only the process handle is kept, for Wait and Kill.
  CloseHandle(info.hThread);
  handle_ = reinterpret_cast<std::intptr_t>(info.hProcess);
  id_ = info.dwProcessId;
}

HelperProcess::~HelperProcess() {
  Kill();
  if (handle_ != 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

int HelperProcess::Wait(int milliseconds) {
  // Once an exit code has been read, it is cached and later calls return it at once; a timeout
  // leaves exitCode_ unchanged.
  if (exitCode_ >= 0 || handle_ == 0) return exitCode_;
  HANDLE process = reinterpret_cast<HANDLE>(handle_);
  DWORD code = 0;
  if (WaitForSingleObject(process, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0 &&
      GetExitCodeProcess(process, &code))
    exitCode_ = static_cast<int>(code);
  return exitCode_;
}

void HelperProcess::Kill() {
  // Does nothing once the process has exited; otherwise it terminates it with code 9 and waits up
  // to ten seconds so that code is recorded.
  if (handle_ == 0 || Wait(0) >= 0) return;
  TerminateProcess(reinterpret_cast<HANDLE>(handle_), 9);
  Wait(10000);
}
#else
HelperProcess::HelperProcess(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {RESUPDATE_HELPER};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into words, which must outlive the spawn call; argv ends with a null pointer.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // id_ is set only when the spawn succeeds.
  if (posix_spawn(&pid, RESUPDATE_HELPER, nullptr, nullptr, argv.data(), environ) == 0)
    id_ = static_cast<std::uint32_t>(pid);
}

// There is no handle to close; Kill reaps the child.
HelperProcess::~HelperProcess() { Kill(); }

int HelperProcess::Wait(int milliseconds) {
  // The cached code is the only record once waitpid has reaped the child, hence the early return.
  if (exitCode_ >= 0 || id_ == 0) return exitCode_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int status = 0;
    // Polls waitpid without blocking every millisecond until the deadline. A signal death reports
    // 128 plus the signal number, so SIGKILL gives 137; a timeout returns -1.
    if (waitpid(static_cast<pid_t>(id_), &status, WNOHANG) == static_cast<pid_t>(id_)) {
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitCode_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void HelperProcess::Kill() {
  // Only a running child gets SIGKILL, then up to ten seconds to be reaped.
  if (id_ == 0 || Wait(0) >= 0) return;
  ::kill(static_cast<pid_t>(id_), SIGKILL);
  Wait(10000);
}
#endif

bool HelperProcess::Started() const { return id_ != 0; }

// Starts a helper told to exit, requires exit code 0, and returns the id of a process that has
// ended.
std::uint32_t EndedProcessId() {
  HelperProcess helper({"exit"});
  EXPECT_EQ(helper.Wait(10000), 0);
  return helper.Id();
}
#endif

void Rewrite(const fs::path& module, const std::function<void(resupdate::TResUpdateHandle*)>& apply) {
  // Opens the module, lets apply change it, and requires End to succeed. A failed assertion
  // returns from Rewrite only, so the calling test carries on after it.
  resupdate::TResUpdateHandle* h = resupdate::BeginResourceUpdate(W(module).c_str(), resupdate::kResFalse);
  ASSERT_NE(h, nullptr) << "last error " << common::GetLastError();
  apply(h);
  ASSERT_EQ(resupdate::EndResourceUpdate(h, resupdate::kResFalse), resupdate::kResTrue)
      << "last error " << common::GetLastError();
}

}  // namespace resupdate_test
