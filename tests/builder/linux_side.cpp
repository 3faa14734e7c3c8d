#include "tests/builder/linux_side.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

#include <chrono>
#include <fstream>
#include <thread>

#include "common/text_codec.h"
#include "tests/resupdate/test_support.h"

namespace fs = std::filesystem;

namespace builder_test {
namespace {

#ifdef _WIN32
// Wine's own export; only Wine has it.
using WineUnixName = char*(__cdecl*)(const wchar_t*);
WineUnixName WineUnixFileName() {
  return reinterpret_cast<WineUnixName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}
#endif

// Starts python3 on a script file; the process runs on its own. Natively its id, which
// is to be waited for; under Wine, which gives no handle to wait on for a Linux program,
// 0.
int StartPython(const fs::path& scriptFile, const std::vector<std::string>& args) {
  std::vector<std::string> words = {"python3", LinuxPath(scriptFile)};
  words.insert(words.end(), args.begin(), args.end());
#ifdef _WIN32
  std::wstring commandLine;
  for (const std::string& word : words) commandLine += L"\"" + common::Utf8ToWide(word) + L"\" ";
  return resupdate_test::StartLinuxProgram(L"Z:/usr/bin/python3", commandLine) ? 0 : -1;
#else
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
#endif
}

fs::path WriteScript(const std::string& name, const std::string& script) {
  const fs::path file = fs::temp_directory_path() / name;
  std::ofstream(file, std::ios::binary) << script;
  return file;
}

bool WaitFor(const fs::path& file, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void Reap([[maybe_unused]] int pid) {
#ifndef _WIN32
  if (pid > 0) waitpid(pid, nullptr, 0);
#endif
}

// Exchanges argv[1] and argv[2] (RENAME_EXCHANGE) until the file argv[3] exists, an
// even number of times, then writes that number into argv[4]; argv[5] is made once
// the first exchange is done. It gives up by itself after two minutes.
constexpr const char* kSwapper = R"(
import ctypes, os, sys, time
libc = ctypes.CDLL(None, use_errno=True)
a, b = sys.argv[1].encode(), sys.argv[2].encode()
stop, stopped, started = sys.argv[3], sys.argv[4], sys.argv[5]
def exchange():
    return libc.renameat2(-100, a, -100, b, 2) == 0
swaps = 0
end = time.monotonic() + 120
while not os.path.exists(stop) and time.monotonic() < end:
    for _ in range(50):
        swaps += exchange()
    if swaps and not os.path.exists(started):
        open(started, 'w').close()
if swaps % 2:
    swaps += exchange()
with open(stopped + '.tmp', 'w') as f:
    f.write(str(swaps))
os.rename(stopped + '.tmp', stopped)
)";

// Runs `python3 script args...` there and waits (a few seconds at most) until the
// script has made the file `done`; false when it did not.
bool RunPython(const std::string& script, const std::vector<std::string>& args, const fs::path& done) {
  static int scripts = 0;
  const int pid = StartPython(WriteScript("script-" + std::to_string(++scripts) + ".py", script), args);
  const bool finished = pid >= 0 && WaitFor(done, std::chrono::seconds(10));
  Reap(pid);
  return finished;
}

}  // namespace

bool UnderWine() {
#ifdef _WIN32
  return WineUnixFileName() != nullptr;
#else
  return false;
#endif
}

bool HasLinuxSide() {
#ifdef _WIN32
  return UnderWine();
#else
  return true;
#endif
}

std::string LinuxPath(const fs::path& path) {
#ifdef _WIN32
  const WineUnixName convert = WineUnixFileName();
  char* unix = convert ? convert(fs::absolute(path).wstring().c_str()) : nullptr;
  if (unix == nullptr) return {};
  std::string text = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return text;
#else
  return fs::absolute(path).string();
#endif
}

bool RenameOnLinuxSide(const fs::path& from, const fs::path& folder, const std::string& name) {
  if (!UnderWine()) {
    std::error_code error;
    fs::rename(from, folder / name, error);
    return !error;
  }
  const fs::path done = fs::temp_directory_path() / "renamed";
  fs::remove(done);
  return RunPython("import os, sys\nos.rename(sys.argv[1], sys.argv[2])\nopen(sys.argv[3], 'w').close()\n",
                   {LinuxPath(from), LinuxPath(folder) + "/" + name, LinuxPath(done)}, done);
}

TNameSwapper::TNameSwapper(const fs::path& a, const fs::path& b) {
  static int swappers = 0;
  const std::string tag = "swapper-" + std::to_string(++swappers);
  const fs::path folder = fs::temp_directory_path();
  stop_ = folder / (tag + ".stop");
  stopped_ = folder / (tag + ".stopped");
  const fs::path started = folder / (tag + ".started");
  pid_ = StartPython(WriteScript(tag + ".py", kSwapper),
                     {LinuxPath(a), LinuxPath(b), LinuxPath(stop_), LinuxPath(stopped_), LinuxPath(started)});
  running_ = pid_ >= 0 && WaitFor(started, std::chrono::seconds(10));
  if (!running_ && pid_ >= 0) Stop();
}

long TNameSwapper::Stop() {
  if (pid_ < 0) return swaps_;
  std::ofstream(stop_).put('\n');
  if (WaitFor(stopped_, std::chrono::seconds(20))) {
    std::ifstream(stopped_) >> swaps_;
  }
  Reap(pid_);
  pid_ = -1;
  running_ = false;
  return swaps_;
}

}  // namespace builder_test
