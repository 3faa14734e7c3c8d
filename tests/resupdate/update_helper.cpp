// A second process for the updater's tests: it updates a module while the test's own
// process (or another helper) does, or dies in the middle of an update.
//
//   resupdate_helper exit                                ends at once (a process id that is gone)
//   resupdate_helper hold <module> <id> <marker> <go>    begins, creates <marker>, holds the module
//                                                        until <go> exists, ends
//   resupdate_helper wait <module> <id> <ms> <marker>    tries to begin every millisecond until it
//                                                        can or <ms> have passed (creating <marker>
//                                                        once refused), ends
//   resupdate_helper die <module>                        is killed where an end writes the new
//                                                        module, a spill file in use
//   resupdate_helper killat <module> <n>                 adds RT_RCDATA 2 of 3 MiB and is killed
//                                                        at the <n>-th file operation of End
//
// Each update adds RT_RCDATA <id>. Exit codes: 0 done, 1 Begin failed or gave up, 2 the
// update or End failed, 3 wrong arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "builder/resupdate/res_update.h"
#include "common/file_system.h"
#include "common/text_codec.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

std::wstring Wide(const char* text) { return common::Utf8ToWide(text); }

std::vector<std::uint8_t> Payload(std::uint32_t id, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(id * 31 + i);
  return bytes;
}

int AddAndEnd(resupdate::TResUpdateHandle* h, std::uint32_t id) {
  const std::vector<std::uint8_t> data = Payload(id, 64);
  const bool added =
      resupdate::UpdateResourceEntry(h, resupdate::ResourceIdArg(10), resupdate::ResourceIdArg(id), 1049,
                                     data.data(), 64) == resupdate::kResTrue;
  const bool ended = resupdate::EndResourceUpdate(h, resupdate::kResFalse) == resupdate::kResTrue;
  if (added && ended) return 0;
  std::fprintf(stderr, "update %u failed: error %u\n", id, common::GetLastError());
  return 2;
}

bool Exists(const char* name) { return std::ifstream(name).is_open(); }

int Hold(const std::wstring& module, std::uint32_t id, const char* marker, const char* go) {
  resupdate::TResUpdateHandle* h = resupdate::BeginResourceUpdate(module.c_str(), resupdate::kResFalse);
  if (h == nullptr) {
    std::fprintf(stderr, "Begin failed: error %u\n", common::GetLastError());
    return 1;
  }
  std::ofstream{marker};
  while (!Exists(go)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return AddAndEnd(h, id);
}

// Every millisecond, as an impatient caller would: every attempt opens the module anew.
int Wait(const std::wstring& module, std::uint32_t id, int milliseconds, const char* marker) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  resupdate::TResUpdateHandle* h = nullptr;
  bool refused = false;
  while ((h = resupdate::BeginResourceUpdate(module.c_str(), resupdate::kResFalse)) == nullptr) {
    if (common::GetLastError() != common::kErrorSharingViolation || Clock::now() > deadline) {
      std::fprintf(stderr, "Begin gave up: error %u\n", common::GetLastError());
      return 1;
    }
    if (!refused) std::ofstream{marker};
    refused = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return AddAndEnd(h, id);
}

[[noreturn]] void KillThisProcess() {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 9);
#else
  raise(SIGKILL);
#endif
  std::abort();
}

// What an update leaves when it is killed while End writes: the spill file of its large
// resource, and the new module half-written beside the module.
int Die(const std::wstring& module) {
  resupdate::TResUpdateHandle* h = resupdate::BeginResourceUpdate(module.c_str(), resupdate::kResFalse);
  if (h == nullptr) return 1;
  const std::vector<std::uint8_t> large = Payload(1, resupdate::kMaxInMemoryLeafSize + 1000);
  if (resupdate::UpdateResourceEntry(h, resupdate::ResourceIdArg(10), resupdate::ResourceIdArg(1), 1049,
                                     large.data(),
                                     static_cast<std::uint32_t>(large.size())) != resupdate::kResTrue)
    return 2;
  common::FileReplacement output;
  if (!output.Begin(module) || !output.Output().Write(large.data(), large.size() / 2)) return 2;
  KillThisProcess();
}

// The file operations of End counted down to the one at which this process dies.
int g_operationsLeft = 0;

bool KillAtTheChosenOperation() {
  if (g_operationsLeft-- == 0) KillThisProcess();
  return false;
}

int KillAt(const std::wstring& module, int operation) {
  resupdate::TResUpdateHandle* h = resupdate::BeginResourceUpdate(module.c_str(), resupdate::kResFalse);
  if (h == nullptr) return 1;
  const std::vector<std::uint8_t> large = Payload(2, 3 << 20);
  if (resupdate::UpdateResourceEntry(h, resupdate::ResourceIdArg(10), resupdate::ResourceIdArg(2), 1049,
                                     large.data(),
                                     static_cast<std::uint32_t>(large.size())) != resupdate::kResTrue)
    return 2;
  g_operationsLeft = operation;
  common::detail::SetFailureCheck(&KillAtTheChosenOperation);
  return resupdate::EndResourceUpdate(h, resupdate::kResFalse) == resupdate::kResTrue ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "exit") return 0;
  if (mode == "hold" && argc == 6) return Hold(Wide(argv[2]), std::atoi(argv[3]), argv[4], argv[5]);
  if (mode == "wait" && argc == 6)
    return Wait(Wide(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
  if (mode == "die" && argc == 3) return Die(Wide(argv[2]));
  if (mode == "killat" && argc == 4) return KillAt(Wide(argv[2]), std::atoi(argv[3]));
  std::fprintf(
      stderr,
      "usage: resupdate_helper exit | hold M ID MARKER GO | wait M ID MS MARKER | die M | killat M N\n");
  return 3;
}
