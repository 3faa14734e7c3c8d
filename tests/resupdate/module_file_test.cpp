// Which file an update writes, and what others see of it meanwhile: the module named at
// Begin is the one replaced, and updaters that run at the same time never lose an update
// that End reported as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>

#include "builder/resupdate/res_update.h"
#include "common/file_system.h"
#include "tests/resupdate/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace resupdate_test {
namespace {

using namespace resupdate;

class ModuleFileTest : public UpdaterTest {};

TEST_F(ModuleFileTest, EndWritesTheModuleNamedAtBeginWhateverTheCurrentFolder) {
  fs::create_directories(Folder() / "first" / "sub");
  fs::create_directories(Folder() / "second" / "sub");
  const Bytes data = Pattern(300, 1);
  const fs::path saved = fs::current_path();
  for (const char* relative : {"t.dll", "sub/t.dll"}) {
    SCOPED_TRACE(relative);
    const fs::path module = Put(std::string("first/") + relative, TemplateModule());
    fs::current_path(Folder() / "first");
    TResUpdateHandle* h = BeginResourceUpdate(W(relative).c_str(), kResFalse);
    fs::current_path(Folder() / "second");
    ResBool ended = kResFalse;
    if (h != nullptr) {
      UpdateResourceEntry(h, Id(10), Id(1), 1049, data.data(), 300);
      ended = EndResourceUpdate(h, kResFalse);
    }
    fs::current_path(saved);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ended, kResTrue) << "last error " << common::GetLastError();
    EXPECT_EQ(ListResources(ReadBytes(module)), (ResourceList{{"10/1/1049", data}}));
    EXPECT_FALSE(fs::exists(Folder() / "second" / relative));
    for (const auto& entry : fs::directory_iterator(module.parent_path()))
      EXPECT_TRUE(entry.path() == module || entry.is_directory()) << entry.path() << " beside the module";
  }
}

// One updater's part of a concurrent run: `count` updates, each adding RT_RCDATA
// `firstId + i`; a Begin refused because another holds the module is tried again.
struct UpdateRun {
  std::vector<std::uint32_t> written;  // ids whose End reported success
  std::uint32_t unexpectedError = 0;
};

UpdateRun UpdateRepeatedly(const fs::path& module, std::uint32_t firstId, int count) {
  UpdateRun run;
  const std::wstring name = W(module);
  const Bytes data = Pattern(64, firstId);
  for (int i = 0; i < count && run.unexpectedError == 0; ++i) {
    const std::uint32_t id = firstId + static_cast<std::uint32_t>(i);
    TResUpdateHandle* h = nullptr;
    while ((h = BeginResourceUpdate(name.c_str(), kResFalse)) == nullptr) {
      if (common::GetLastError() != common::kErrorSharingViolation) {
        run.unexpectedError = common::GetLastError();
        break;
      }
      std::this_thread::yield();
    }
    if (h == nullptr) break;
    if (UpdateResourceEntry(h, Id(10), Id(id), 1049, data.data(), 64) != kResTrue)
      run.unexpectedError = common::GetLastError();
    if (EndResourceUpdate(h, kResFalse) == kResTrue) run.written.push_back(id);
  }
  return run;
}

// The module holds exactly the resources whose End reported success.
void ExpectExactlyWritten(const fs::path& module, const std::vector<UpdateRun>& runs) {
  std::set<std::string> expected, found;
  for (const UpdateRun& run : runs) {
    EXPECT_EQ(run.unexpectedError, 0u);
    EXPECT_FALSE(run.written.empty()) << "an updater never got the module";
    for (const std::uint32_t id : run.written) expected.insert(Key(10, std::to_string(id), 1049));
  }
  for (const std::string& key : ResourceKeys(ReadBytes(module))) found.insert(key);
  std::vector<std::string> lost;
  std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(), std::back_inserter(lost));
  EXPECT_TRUE(lost.empty()) << lost.size() << " updates reported as written are missing, the first "
                            << (lost.empty() ? "" : lost.front());
  EXPECT_EQ(found.size(), expected.size());
}

constexpr int kUpdatesEach = 150;

TEST_F(ModuleFileTest, UpdatesFromTwoThreadsAreNeverLost) {
  const fs::path module = Put("t.dll", TemplateModule());
  std::vector<UpdateRun> runs(2);
  std::thread first([&] { runs[0] = UpdateRepeatedly(module, 1, kUpdatesEach); });
  std::thread second([&] { runs[1] = UpdateRepeatedly(module, 1001, kUpdatesEach); });
  first.join();
  second.join();
  ExpectExactlyWritten(module, runs);
  EXPECT_TRUE(LeftoverTempFiles().empty());
}

#ifdef _WIN32
// The system cannot rename over an open file, so an update lets go of the module just
// before its new content takes the module's place. Another update that began right then
// read the old content and wrote it back later, losing the first one's; the claim keeps
// it out, whatever spelling of the module's name it uses.
TEST_F(ModuleFileTest, AClaimKeepsOtherUpdatesOutUntilTheNewContentIsInPlace) {
  const fs::path module = Put("t.dll", TemplateModule());
  common::FileReplacement first;
  ASSERT_TRUE(first.Begin(W(module)));
  ASSERT_TRUE(first.Claim());
  std::wstring otherSpelling = W(module);
  CharUpperBuffW(otherSpelling.data(), static_cast<DWORD>(otherSpelling.size()));
  EXPECT_EQ(BeginResourceUpdate(otherSpelling.c_str(), kResFalse), nullptr);
  EXPECT_EQ(common::GetLastError(), common::kErrorSharingViolation);

  const Bytes content = TemplateModule();
  ASSERT_TRUE(first.Output().Write(content.data(), content.size()));
  ASSERT_TRUE(first.Commit(true));
  TResUpdateHandle* h = BeginResourceUpdate(otherSpelling.c_str(), kResFalse);
  ASSERT_NE(h, nullptr) << "last error " << common::GetLastError();
  EXPECT_EQ(EndResourceUpdate(h, kResTrue), kResTrue);
}
#endif

#ifndef _WIN32
TEST_F(ModuleFileTest, UpdatesFromTwoProcessesAreNeverLost) {
  const fs::path module = Put("t.dll", TemplateModule());
  std::vector<pid_t> children;
  for (std::uint32_t k = 0; k < 2; ++k) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const UpdateRun run = UpdateRepeatedly(module, 1 + 1000 * k, kUpdatesEach);
      std::ofstream out(Folder() / ("written-" + std::to_string(k)));
      out << run.unexpectedError << "\n";
      for (const std::uint32_t id : run.written) out << id << "\n";
      out.close();
      _exit(out ? 0 : 1);
    }
    children.push_back(pid);
  }
  std::vector<UpdateRun> runs;
  for (std::size_t k = 0; k < children.size(); ++k) {
    int status = 0;
    ASSERT_EQ(waitpid(children[k], &status, 0), children[k]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(Folder() / ("written-" + std::to_string(k)));
    UpdateRun run;
    in >> run.unexpectedError;
    for (std::uint32_t id; in >> id;) run.written.push_back(id);
    runs.push_back(run);
  }
  ExpectExactlyWritten(module, runs);
  EXPECT_TRUE(LeftoverTempFiles().empty());
}
#endif

}  // namespace
}  // namespace resupdate_test
