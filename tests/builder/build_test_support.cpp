/*
 * Helpers for builder tests: BuildTest keeps a scratch program folder whose Files subfolder holds
 * scripts and inputs. It also makes a build context that appends each logged line to Log, and
 * reads results back from _skin. LinkTest adds symbolic links, device links and pipes, made
 * natively or, under Wine, by starting Linux tools and polling until the name appears. Each one is
 * recorded in links_ so TearDown can remove it before the base teardown runs. Free functions pick
 * a script's lines out of a log, split RT_STRING blocks, find resources and build icon files.
 */
#include "tests/builder/build_test_support.h"

#ifdef _WIN32
#include <windows.h>
#undef FindResource  // the system's macro would rename ours below
#else
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <thread>

#include "builder/skin_files.h"
#include "common/text_codec.h"
#include "tests/builder/linux_side.h"

namespace builder_test {
namespace {

#ifdef _WIN32
// Runs a Linux tool from inside Wine. Wine gives no handle to wait on for it, so the
// caller waits for what it makes.
bool RunLinuxTool(const std::wstring& tool, const std::vector<std::string>& args,
                  const std::function<bool()>& done) {
  std::wstring commandLine = tool;
  for (const std::string& arg : args) commandLine += L" \"" + common::Utf8ToWide(arg) + L"\"";
  if (!resupdate_test::StartLinuxProgram(L"Z:" + tool, commandLine)) return false;
  // Polls every 10 ms for at most 1000 rounds, about ten seconds, then checks done once more, so a
  // result that lands on the last round still counts.
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}
#endif

}  // namespace

bool IsListed(const path& p) {
#ifdef _WIN32
  WIN32_FIND_DATAW found{};
  // FindFirstFileW reports the name's own entry, so a link counts even when its target is gone.
  const HANDLE search = FindFirstFileW(p.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
#else
  std::error_code ignored;
  // symlink_status looks at the link itself, not its target, so a dangling link is still listed;
  // the error code keeps a missing path from throwing.
  return resupdate_test::fs::symlink_status(p, ignored).type() != resupdate_test::fs::file_type::not_found;
#endif
}

std::vector<std::wstring> ScriptLog(const std::vector<std::wstring>& log, const std::wstring& script) {
  std::vector<std::wstring> lines;
  auto at = std::find(log.begin(), log.end(), script);
  if (at == log.end()) return lines;
  // Starts just after the first line equal to the script's name and stops at a separator or the
  // log's end. For example, log {sep, "graph.rc", "done!", sep} with "graph.rc" gives {"done!"};
  // an absent name gives an empty list.
  for (++at; at != log.end() && *at != builder::kSeparatorLine; ++at) lines.push_back(*at);
  return lines;
}

void LinkTest::TearDown() {
  // Links go in reverse order of creation, and all before BuildTest::TearDown, so the base
  // teardown never works through one of them.
  for (auto link = links_.rbegin(); link != links_.rend(); ++link) RemoveLink(*link);
  BuildTest::TearDown();
}

bool LinkTest::MakeLink(const path& target, const path& link, bool folder) {
  resupdate_test::fs::create_directories(link.parent_path());
#ifdef _WIN32
  if (UnderWine()) {
    if (!RunLinuxTool(L"/bin/ln", {"-s", LinuxPath(target), LinuxPath(link)},
                      [&link] { return IsListed(link); }))
      return false;
  } else {
    // The value 2 is the flag that lets an unprivileged process create the link where the system
    // allows it.
    constexpr DWORD kAllowUnprivileged = 2;
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             kAllowUnprivileged | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0)))
      return false;
  }
#else
  std::error_code error;
  if (folder)
    resupdate_test::fs::create_directory_symlink(target, link, error);
  else
    resupdate_test::fs::create_symlink(target, link, error);
  if (error) return false;
#endif
  links_.push_back(link);
  return true;
}

bool LinkTest::MakeDeviceLink(const path& link) {
#ifdef _WIN32
  // Outside Wine, Windows has no null device to link to, so this returns false and the test should
  // skip.
  if (!UnderWine() ||
      !RunLinuxTool(L"/bin/ln", {"-s", "/dev/null", LinuxPath(link)}, [&link] { return IsListed(link); }))
    return false;
  links_.push_back(link);
  return true;
#else
  return MakeLink("/dev/null", link);
#endif
}

bool LinkTest::MakePipe(const path& pipe) {
  resupdate_test::fs::create_directories(pipe.parent_path());
#ifdef _WIN32
  // Windows itself has no named pipes in a folder; only Wine's Linux side can make one.
  if (!UnderWine()) return false;
  if (!RunLinuxTool(L"/usr/bin/mkfifo", {LinuxPath(pipe)}, [&pipe] { return IsListed(pipe); })) return false;
#else
  if (::mkfifo(pipe.c_str(), 0600) != 0) return false;
#endif
  links_.push_back(pipe);
  return true;
}

void LinkTest::RemoveLink(const path& link) {
#ifdef _WIN32
  if (UnderWine()) {
    // Waits until the name is gone rather than listed; any failure is ignored so teardown goes on.
    RunLinuxTool(L"/bin/rm", {"-f", LinuxPath(link)}, [&link] { return !IsListed(link); });
    return;
  }
  // A folder link is removed as a directory, which leaves its target alone; when that fails, the
  // name is deleted as a file.
  if (!RemoveDirectoryW(link.c_str())) DeleteFileW(link.c_str());
#else
  std::error_code ignored;
  resupdate_test::fs::remove(link, ignored);
#endif
}

// Ends with the path delimiter so relative names can be appended directly.
std::wstring BuildTest::ProgramFolder() const { return resupdate_test::W(Folder()) + builder::kPathDelim; }

void BuildTest::Script(const std::string& name, const std::string& text) {
  // The characters are copied byte for byte, so text must already be UTF-8 and gets no byte-order
  // mark.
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
  // The lambda captures this, so the context must not outlive the fixture.
  context.Log = [this](const std::wstring& line) { Log.push_back(line); };
  // The build gets a pointer to the fixture's vector, not a copy.
  context.UsedFiles = &UsedFiles;
  context.Updater = Updater;
  return context;
}

std::vector<std::wstring> StringEntries(const Bytes& block) {
  std::vector<std::wstring> entries;
  std::size_t at = 0;
  // Each entry is a 16-bit length, then that many 16-bit units; a short final entry keeps the
  // units that fit. A 10-byte block holding length 3, three units, then length 0 gives two
  // entries, the second empty.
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
  // Six header bytes, then 16 per directory entry, with image data appended after. With two images
  // the header is 38 bytes, image 0 has 40 bytes at offset 38 and image 1 has 48 bytes at offset
  // 78.
  const std::size_t header = 6 + 16 * static_cast<std::size_t>(images);
  Bytes ico(header, 0);
  // Offset 2 holds the type, 1 for an icon; offset 4 holds the image count.
  resupdate_test::Put16(ico, 2, 1);
  resupdate_test::Put16(ico, 4, static_cast<std::uint32_t>(images));
  for (int i = 0; i < images; ++i) {
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    const std::uint32_t size = 40 + 8 * static_cast<std::uint32_t>(i);
    // Sides grow 16, 32, 64, 128; at i = 4 the byte wraps to 0, which the format reads as 256.
    ico[entry] = static_cast<std::uint8_t>(16 << i);
    ico[entry + 1] = static_cast<std::uint8_t>(16 << i);
    resupdate_test::Put16(ico, entry + 4, 1);
    resupdate_test::Put16(ico, entry + 6, 32);
    resupdate_test::Put32(ico, entry + 8, size);
    // The data offset is the current size, because each image's bytes are appended right behind
    // the previous ones.
    resupdate_test::Put32(ico, entry + 12, static_cast<std::uint32_t>(ico.size()));
    // Bytes depend on image index and seed, so images and whole icons differ when compared.
    for (std::uint32_t b = 0; b < size; ++b) ico.push_back(static_cast<std::uint8_t>(seed + i * 31 + b));
  }
  return ico;
}

}  // namespace builder_test
