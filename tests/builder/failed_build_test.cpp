// What a failed build leaves: at every moment each module's name holds its old module or
// its new complete one, never a half-written or empty one, and a failure says so. And
// what later builds do with the temporary files of builds that were killed.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <algorithm>
#include <cerrno>
#include <string>

#include "builder/skin_build.h"
#include "common/file_system.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "tests/builder/build_test_support.h"

namespace builder_test {
namespace {

namespace fs = resupdate_test::fs;
using resupdate_test::Pattern;
using resupdate_test::ReadBytes;

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool HasLineStartingWith(const std::vector<std::wstring>& log, std::wstring_view start) {
  return std::any_of(log.begin(), log.end(),
                     [start](const std::wstring& line) { return line.rfind(start, 0) == 0; });
}

class FailedBuildTest : public BuildTest {
 protected:
  void TearDown() override {
    common::FailFileOperationForTesting(-1);
    BuildTest::TearDown();
  }
  // Runs the build; true when an error ended it.
  bool BuildFails() {
    Log.clear();
    try {
      RunBuild();
      return false;
    } catch (const common::FileError&) {
      return true;
    }
  }
};

TEST_F(FailedBuildTest, EveryFileOperationFailingInTurnLeavesTheOldModuleOrTheNewOneAndSaysSo) {
  // A full disk once left the template (or nothing) under the name and exited as a
  // success: each build began by emptying the old module. An error ends the build at its
  // module: the modules of the scripts before it are new, it and those after are old.
  struct Module {
    std::string script, file, oldText, newText;
    Bytes oldModule, newModule;
  };
  Module modules[] = {
      {"graph.rc",
       "graph.dll",
       "BEGIN\n 1 \"BXW\"\nEND\n1 RCDATA \"a.png\"\n",
       "BEGIN\n 1 \"BXW\"\n 2 \"new\"\nEND\n2 RCDATA \"a.png\"\nLOGO ICON \"i.ico\"\n",
       {},
       {}},
      {"icq.rc", "icq_pics.dll", "1 ICON \"i.ico\"\n", "1 ICON \"i.ico\"\n2 RCDATA \"a.png\"\n", {}, {}},
  };
  PutFile("a.png", Pattern(3000, 1));
  PutFile("i.ico", IconFile(2, 5));
  for (Module& m : modules) Script(m.script, m.oldText);
  RunBuild();
  for (Module& m : modules) m.oldModule = Output(m.file);
  for (Module& m : modules) Script(m.script, m.newText);
  RunBuild();
  for (Module& m : modules) {
    m.newModule = Output(m.file);
    ASSERT_NE(m.newModule, m.oldModule) << m.file;
  }

  bool failureHappened = true;
  for (int index = 0; failureHappened; ++index) {
    SCOPED_TRACE("file operation " + std::to_string(index) + " fails");
    for (const Module& m : modules) resupdate_test::WriteBytes(Folder() / "_skin" / m.file, m.oldModule);
    common::FailFileOperationForTesting(index, common::kErrorDiskFull);
    const bool failed = BuildFails();
    failureHappened = common::FileOperationFailedForTesting();
    common::FailFileOperationForTesting(-1);
    // The build reached the last script it logged; an error ended it there.
    std::size_t reached = 0;
    for (std::size_t i = 0; i < std::size(modules); ++i)
      if (std::find(Log.begin(), Log.end(), common::Utf8ToWide(modules[i].script)) != Log.end()) reached = i;
    for (std::size_t i = 0; i < std::size(modules); ++i) {
      const Module& m = modules[i];
      SCOPED_TRACE(m.file);
      const Bytes now = Output(m.file);
      const std::vector<std::wstring> lines = ScriptLog(Log, common::Utf8ToWide(m.script));
      const bool done = HasLineStartingWith(lines, L"done!");
      if (now == m.newModule) {
        EXPECT_TRUE(!failed || i < reached);
        EXPECT_TRUE(done);
        continue;
      }
      ASSERT_EQ(now, m.oldModule) << "neither the old module nor the new one";
      EXPECT_FALSE(done);
      if (!failed || i < reached) {
        EXPECT_TRUE(HasLineStartingWith(lines, L"cannot ")) << "the old module stayed and nothing said why";
      }
    }
    EXPECT_EQ(NamesIn(Folder() / "_skin"), (std::vector<std::string>{"graph.dll", "icq_pics.dll"}));
    EXPECT_TRUE(LeftoverTempFiles().empty());
    if (!failureHappened) {
      for (const Module& m : modules) EXPECT_EQ(Output(m.file), m.newModule) << m.file;
    }
  }
}

#ifdef _WIN32
bool ProcessRuns(std::uint32_t id) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}
#else
bool ProcessRuns(std::uint32_t id) { return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH; }
#endif

// An id that no process has now.
std::uint32_t EndedProcessId() {
  for (std::uint32_t id = 4000000; id > 1000; id -= 4)
    if (!ProcessRuns(id)) return id;
  ADD_FAILURE() << "every id runs";
  return 0;
}

TEST_F(FailedBuildTest, ALaterBuildRemovesTheLeftoversOfEndedBuildsAndNoOtherFile) {
  // A killed build leaves its new module, unfinished, beside the old one: 400 MB after
  // seven kills.
  Script("graph.rc", "BEGIN\n 1 \"BXW\"\nEND\n");
  const std::string ended = std::to_string(EndedProcessId());
  const std::string running = std::to_string(common::CurrentProcessId());
  const std::vector<std::string> leftovers = {"graph.dll.~" + ended + "-0.tmp",
                                              "graph.dll.~" + ended + "-3.tmp.~" + ended + "-4.tmp"};
  const std::vector<std::string> kept = {"graph.dll.~" + running + "-7.tmp",  // a build that still runs
                                         "graph.dll.bak", "graph.dll.~x-0.tmp",
                                         "graph.dll.~" + ended + "-0.tmp.txt",
                                         "other.dll.~" + ended + "-0.tmp"};
  fs::create_directories(Folder() / "_skin");
  for (const std::string& name : leftovers)
    resupdate_test::WriteBytes(Folder() / "_skin" / name, Pattern(100, 1));
  for (const std::string& name : kept) resupdate_test::WriteBytes(Folder() / "_skin" / name, Pattern(100, 2));
  RunBuild();
  std::vector<std::string> expected = kept;
  expected.push_back("graph.dll");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(Folder() / "_skin"), expected);
  for (const std::string& name : kept)
    EXPECT_EQ(ReadBytes(Folder() / "_skin" / name), Pattern(100, 2)) << name;
}

}  // namespace
}  // namespace builder_test
