// Random and mutated scripts as Files\graph.rc of a small skin, built with the real
// updater and template. The module written must be sound: it opens for update again,
// every table, name and datum of its resource section lies inside the file, every
// string block holds 16 entries, its checksum is right, and no temporary file is left.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/resupdate/res_update.h"
#include "builder/skin_build.h"
#include "common/text_codec.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Aborting, rather than returning, makes libFuzzer keep the current input as a crash, and the
// message says which check of the module failed.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "script build fuzzer: %s\n", what.c_str());
  std::abort();
}

// Reads the whole file as bytes. A missing or unreadable file gives an empty vector, which
// ScratchSkin takes as a missing template.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parent folders are created first, so names such as sub/pic.png can be written. An existing file
// is truncated to the new size.
void WriteAll(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteAll(const fs::path& path, const Bytes& bytes) { WriteAll(path, bytes.data(), bytes.size()); }

// An icon file with `images` images of `size` bytes each.
Bytes IconFile(std::uint16_t images, std::uint32_t size) {
  // The six-byte header is two reserved zero bytes, the type 1 and the image count, all
  // little-endian.
  Bytes ico = {0, 0, 1, 0, static_cast<std::uint8_t>(images), static_cast<std::uint8_t>(images >> 8)};
  // For example, IconFile(2, 40) gives a header of 6 + 32 = 38 bytes, images at offsets 38 and 78,
  // and a file of 118 bytes.
  const std::uint32_t header = 6 + 16u * images;
  for (std::uint32_t i = 0; i < images; ++i) {
    const std::uint32_t offset = header + i * size;
    // Each directory entry describes a 16 by 16 image with one plane and 32 bits per pixel. Only
    // the low 16 bits of the size and the offset are written; their upper bytes stay zero.
    const std::uint8_t entry[16] = {16,
                                    16,
                                    0,
                                    0,
                                    1,
                                    0,
                                    32,
                                    0,
                                    static_cast<std::uint8_t>(size),
                                    static_cast<std::uint8_t>(size >> 8),
                                    0,
                                    0,
                                    static_cast<std::uint8_t>(offset),
                                    static_cast<std::uint8_t>(offset >> 8),
                                    0,
                                    0};
    ico.insert(ico.end(), entry, entry + 16);
  }
  // The image bytes are a repeating pattern: the index times 7, cut to a byte.
  for (std::uint32_t b = 0; b < images * size; ++b) ico.push_back(static_cast<std::uint8_t>(b * 7));
  return ico;
}

// The scratch skin of this process, made once: the folder of a program beside Files
// and a folder of its own for temporary files. Folders that earlier runs left behind
// are removed, as libFuzzer ends without running clean-up code.
struct ScratchSkin {
  fs::path folder;
  fs::path temp;
  // Read once, when the skin is made. Every input's build gets a copy of it as its template.
  Bytes templateModule = ReadAll(RESUPDATE_TEMPLATE);

  ScratchSkin() {
    const fs::path base = fs::temp_directory_path();
    std::error_code ignored;
    // Only folders whose process id no longer has an entry under /proc are removed, so fuzzing
    // processes that run side by side keep their own.
    for (const auto& entry : fs::directory_iterator(base, ignored)) {
      const std::string name = entry.path().filename().string();
      const std::string prefix = "script-build-fuzz-";
      if (name.rfind(prefix, 0) == 0 && !fs::exists("/proc/" + name.substr(prefix.size()), ignored))
        fs::remove_all(entry.path(), ignored);
    }
    folder = base / ("script-build-fuzz-" + std::to_string(getpid()));
    temp = folder / "temp";
    fs::remove_all(folder, ignored);
    fs::create_directories(temp);
    // Pointing TMPDIR at the private temp folder makes any temporary file the build leaves visible
    // to CheckNoTemporaryFiles.
    setenv("TMPDIR", temp.c_str(), 1);
    const fs::path files = folder / "Files";
    // These are the files a script can name: a tiny and a large picture, an empty file, a sound
    // icon, an icon cut short, one file in a subfolder and one with a space in its name.
    WriteAll(files / "a.png", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    WriteAll(files / "big.png", Bytes(40000, 0x5A));
    WriteAll(files / "empty.bin", Bytes{});
    WriteAll(files / "i.ico", IconFile(2, 40));
    Bytes broken = IconFile(1, 40);
    // IconFile(1, 40) has 62 bytes. Cutting it to 30 keeps the 22-byte header and 8 image bytes,
    // so its directory points past the end of the file.
    broken.resize(30);
    WriteAll(files / "broken.ico", broken);
    WriteAll(files / "sub" / "pic.png", Bytes{'s', 'u', 'b'});
    WriteAll(files / "my pic.png", Bytes{'b', 'l', 'a', 'n', 'k'});
    if (templateModule.empty()) Fail("no template module");
  }
};

// Little-endian reads with no bounds check of their own; each caller checks the range first.
std::uint32_t Get16(const Bytes& b, std::uint64_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t Get32(const Bytes& b, std::uint64_t at) {
  return Get16(b, at) | static_cast<std::uint32_t>(Get16(b, at + 2)) << 16;
}

// The image checksum from its definition: 16-bit words summed with their carries, the
// checksum field left out, plus the file's size.
std::uint32_t ReferenceChecksum(const Bytes& module, std::uint64_t checksumField) {
  std::uint64_t sum = 0;
  // Walks the file two bytes at a time. A final odd byte is added alone, as a low byte.
  for (std::uint64_t at = 0; at < module.size(); at += 2) {
    // The checksum field is four bytes, so it is skipped as the two words at checksumField and
    // checksumField + 2.
    if (at == checksumField || at == checksumField + 2) continue;
    sum += at + 1 < module.size() ? Get16(module, at) : module[at];
    // Folding the carry after each add keeps the sum within 17 bits. For example, 0x1FFFF folds to
    // 0x10000, and the fold after the loop turns a leftover 0x10000 into 1.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  // The file size is added to the folded 16-bit sum, and the result is compared with the stored
  // field.
  return static_cast<std::uint32_t>(sum + module.size());
}

// Walks a resource section, trusting nothing in it.
class SectionCheck {
 public:
  // raw is the file offset of the tree's root, rawSize the number of bytes from there to the
  // section's end, and rva the root's address in the image.
  SectionCheck(const Bytes& module, std::uint64_t raw, std::uint32_t rawSize, std::uint32_t rva)
      : m_(module), raw_(raw), size_(rawSize), rva_(rva) {}

  // Depth 0 lists types, depth 1 names and depth 2 languages. type carries the level-0 entry's id
  // down to the data, so Datum knows whether a datum is a string block.
  void Directory(std::uint32_t offset, int depth, std::uint32_t type) {
    if (depth > 3) Fail("directories nest too deep");
    Inside(offset, 16, "directory table");
    // The entry count is the sum of two 16-bit counts in the table header: named entries and id
    // entries.
    const std::uint32_t entries = Get16(m_, raw_ + offset + 12) + Get16(m_, raw_ + offset + 14);
    Inside(offset + 16, 8ull * entries, "directory entries");
    for (std::uint32_t i = 0; i < entries; ++i) {
      const std::uint64_t entry = raw_ + offset + 16 + 8ull * i;
      const std::uint32_t name = Get32(m_, entry), target = Get32(m_, entry + 4);
      // A set high bit in the name marks a string name. Its offset points at a 16-bit length
      // followed by that many UTF-16 units, and both parts must lie inside the section.
      if (name & 0x80000000u) {
        const std::uint32_t at = name & 0x7FFFFFFF;
        Inside(at, 2, "name length");
        Inside(at + 2, 2ull * Get16(m_, raw_ + at), "name");
      }
      // For a string-named type the high bit stays in entryType, so that type can never be taken
      // for 6.
      const std::uint32_t entryType = depth == 0 ? name : type;
      // A set high bit in the target leads to a subdirectory; otherwise the target is a 16-byte
      // data entry. Only language-level entries may hold data, and they may hold nothing else.
      if (target & 0x80000000u) {
        if (depth == 2) Fail("a language entry leads to a directory");
        Directory(target & 0x7FFFFFFF, depth + 1, entryType);
      } else {
        if (depth != 2) Fail("a datum above the language level");
        Datum(target, entryType);
      }
    }
  }

 private:
  // The sums are 64-bit, so a large offset plus a length cannot wrap. The range must lie inside
  // both the section and the file.
  void Inside(std::uint64_t offset, std::uint64_t length, const char* what) const {
    if (offset + length > size_ || raw_ + offset + length > m_.size())
      Fail(std::string(what) + " outside the section");
  }

  void Datum(std::uint32_t offset, std::uint32_t type) const {
    Inside(offset, 16, "data entry");
    // The data entry holds an address relative to the image. Subtracting rva_ gives its offset
    // from the root.
    const std::uint32_t dataRva = Get32(m_, raw_ + offset), size = Get32(m_, raw_ + offset + 4);
    if (dataRva < rva_) Fail("datum before the section");
    Inside(dataRva - rva_, size, "datum");
    if (type == 6) StringBlock(raw_ + dataRva - rva_, size);
  }

  // Each entry is a 16-bit length followed by that many UTF-16 units. For example, a block with
  // only entry 1 set to "ab" takes 2 + 6 + 14 × 2 = 36 bytes, which must be exactly its size.
  void StringBlock(std::uint64_t at, std::uint32_t size) const {
    std::uint64_t used = 0;
    for (int entry = 0; entry < 16; ++entry) {
      if (used + 2 > size) Fail("a string block of fewer than 16 entries");
      used += 2 + 2ull * Get16(m_, at + used);
    }
    if (used != size) Fail("a string block whose entries do not fill it");
  }

  const Bytes& m_;
  std::uint64_t raw_;
  std::uint32_t size_, rva_;
};

void CheckModule(const fs::path& path) {
  const Bytes m = ReadAll(path);
  if (m.size() < 0x40) Fail("module too short");
  // Offset 0x3C holds the offset of the NT headers.
  const std::uint64_t nt = Get32(m, 0x3C);
  // The 24 bytes of signature and file header, plus a 0xE0-byte optional header, must fit before
  // any of their fields are read.
  if (nt + 24 + 0xE0 > m.size() || Get32(m, nt) != 0x4550) Fail("no PE headers");
  // The optional header's checksum field sits 88 bytes after the start of the NT headers.
  if (Get32(m, nt + 88) != ReferenceChecksum(m, nt + 88)) Fail("wrong checksum");
  const std::uint32_t sections = Get16(m, nt + 6), optionalSize = Get16(m, nt + 20);
  // This is the resource entry of the optional header's data directories.
  const std::uint32_t resourceRva = Get32(m, nt + 24 + 112);
  // The section table follows the optional header, whose size is given in the file header.
  const std::uint64_t table = nt + 24 + optionalSize;
  if (table + 40ull * sections > m.size()) Fail("section table outside the file");
  for (std::uint32_t s = 0; s < sections; ++s) {
    const std::uint64_t header = table + 40ull * s;
    const std::uint32_t va = Get32(m, header + 12), rawSize = Get32(m, header + 16),
                        raw = Get32(m, header + 20);
    // A section that reaches past the end of the file fails, even when it is not the one that
    // holds the resources.
    if (std::uint64_t{raw} + rawSize > m.size()) Fail("section raw data outside the file");
    // Offsets inside the tree count from its root, data addresses from the image base.
    if (resourceRva >= va && resourceRva - va < rawSize)
      return SectionCheck(m, raw + (resourceRva - va), rawSize - (resourceRva - va), resourceRva)
          .Directory(0, 0, 0);
  }
  // Reached only when no section's raw data contains the resource address.
  Fail("no resource section");
}

// Only graph.dll may remain in the temp folder and in _skin. Anything else there is a file the
// build left behind.
void CheckNoTemporaryFiles(const ScratchSkin& skin) {
  for (const fs::path& folder : {skin.temp, skin.folder / "_skin"})
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename() != "graph.dll") Fail("left behind: " + entry.path().string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Being static, the skin is made once, on the first input of the process.
  static const ScratchSkin skin;
  WriteAll(skin.folder / "Files" / "graph.rc", data, size);
  std::vector<std::wstring> usedFiles;
  builder::TResourceUpdater updater;
  builder::TBuildContext context;
  // The program folder ends in a slash, and the build adds Files and _skin to it.
  context.ProgramFolder = common::Utf8ToWide(skin.folder.string()) + L'/';
  context.TemplateModule = skin.templateModule;
  // Log lines are thrown away; only the module written is judged.
  context.Log = [](const std::wstring&) {};
  context.UsedFiles = &usedFiles;
  context.Updater = &updater;
  builder::Build(context, false);

  const fs::path module = skin.folder / "_skin" / "graph.dll";
  CheckModule(module);
  // Opening the module for update again puts it through the updater's own reader, as a check
  // beyond CheckModule.
  resupdate::TResUpdateHandle* again =
      resupdate::BeginResourceUpdate(common::Utf8ToWide(module.string()).c_str(), resupdate::kResFalse);
  if (again == nullptr) Fail("the module does not open again");
  resupdate::EndResourceUpdate(again, resupdate::kResTrue);
  CheckNoTemporaryFiles(skin);
  return 0;
}
