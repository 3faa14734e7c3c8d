#include "tests/builder/build_test_support.h"

#include "builder/skin_files.h"

namespace builder_test {

std::wstring BuildTest::ProgramFolder() const { return resupdate_test::W(Folder()) + builder::kPathDelim; }

void BuildTest::Script(const std::string& name, const std::string& text) {
  PutFile(name, Bytes(text.begin(), text.end()));
}

path BuildTest::PutFile(const std::string& name, const Bytes& bytes) {
  const path file = Folder() / "Files" / path(name);
  resupdate_test::fs::create_directories(file.parent_path());
  resupdate_test::WriteBytes(file, bytes);
  return file;
}

Bytes BuildTest::Output(const std::string& name) const {
  return resupdate_test::ReadBytes(Folder() / "_skin" / name);
}

builder::TBuildContext BuildTest::Context() {
  builder::TBuildContext context;
  context.ProgramFolder = ProgramFolder();
  context.TemplateModule = builder::BuiltInTemplateModule();
  context.Log = [this](const std::wstring& line) { Log.push_back(line); };
  context.UsedFiles = &UsedFiles;
  context.Updater = Updater;
  return context;
}

std::vector<std::wstring> StringEntries(const Bytes& block) {
  std::vector<std::wstring> entries;
  std::size_t at = 0;
  while (at + 2 <= block.size()) {
    const std::size_t length = resupdate_test::Get16(block, at);
    at += 2;
    std::wstring text;
    for (std::size_t i = 0; i < length && at + 2 <= block.size(); ++i, at += 2)
      text.push_back(static_cast<wchar_t>(resupdate_test::Get16(block, at)));
    entries.push_back(text);
  }
  return entries;
}

const Bytes* FindResource(const resupdate_test::ResourceList& list, const std::string& key) {
  for (const auto& [k, bytes] : list)
    if (k == key) return &bytes;
  return nullptr;
}

Bytes IconFile(int images, std::uint8_t seed) {
  const std::size_t header = 6 + 16 * static_cast<std::size_t>(images);
  Bytes ico(header, 0);
  resupdate_test::Put16(ico, 2, 1);
  resupdate_test::Put16(ico, 4, static_cast<std::uint32_t>(images));
  for (int i = 0; i < images; ++i) {
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    const std::uint32_t size = 40 + 8 * static_cast<std::uint32_t>(i);
    ico[entry] = static_cast<std::uint8_t>(16 << i);
    ico[entry + 1] = static_cast<std::uint8_t>(16 << i);
    resupdate_test::Put16(ico, entry + 4, 1);
    resupdate_test::Put16(ico, entry + 6, 32);
    resupdate_test::Put32(ico, entry + 8, size);
    resupdate_test::Put32(ico, entry + 12, static_cast<std::uint32_t>(ico.size()));
    for (std::uint32_t b = 0; b < size; ++b) ico.push_back(static_cast<std::uint8_t>(seed + i * 31 + b));
  }
  return ico;
}

}  // namespace builder_test
