// Which file an update writes, and what others see of it meanwhile: the module named at
// Begin is the one replaced, and updaters that run at the same time never lose an update
// that End reported as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "builder/resupdate/res_update.h"
#include "common/file_system.h"
#include "common/text_codec.h"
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

// The names by which other processes may reach the module.
std::vector<std::pair<std::string, fs::path>> SpellingsOf(const fs::path& module, const fs::path& link) {
  std::vector<std::pair<std::string, fs::path>> spellings = {{"its name", module}};
  if (MakeSymbolicLink(module, link)) spellings.push_back({"a symbolic link", link});
#ifdef _WIN32
  std::wstring upper = module.wstring();
  CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  spellings.push_back({"capitals", upper});
  spellings.push_back({"the long-path prefix", L"\\\\?\\" + module.wstring()});
  const std::string unixName = UnixName(module);
  if (!unixName.empty()) spellings.push_back({"the Unix name", fs::path(unixName)});
#endif
  return spellings;
}

std::string Narrow(const fs::path& path) { return common::WideToUtf8(W(path)); }

// Waits until a helper says that it holds the module, or that it is being refused.
bool Appeared(const fs::path& marker) {
  for (int i = 0; i < 20000 && !fs::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return fs::exists(marker);
}

// Where the system cannot rename over a file that anyone holds open (Wine: not even to
// look at it), updates that keep trying to begin on the module, under any spelling of its
// name, must not make the update that holds it fail; nor may they stay shut out for good
// when that holder is killed.
TEST_F(ModuleFileTest, UpdatesWaitingForTheModuleNeverMakeItsHolderFail) {
  const fs::path module = Put("t.dll", TemplateModule());
  const auto spellings = SpellingsOf(module, Folder() / "link.dll");
  int trial = 0;
  // Each waiter, once it holds the module in turn, is the holder the other one must spare.
  auto startWaiters = [&](const fs::path& name, const std::string& round) {
    std::vector<std::unique_ptr<HelperProcess>> waiters;
    for (const char* id : {"2", "3"}) {
      const fs::path refused = Folder() / ("refused-" + round + "-" + id);
      waiters.push_back(std::make_unique<HelperProcess>(
          std::vector<std::string>{"wait", Narrow(name), id, "20000", Narrow(refused)}));
      EXPECT_TRUE(Appeared(refused));
    }
    return waiters;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  do {
    for (const auto& [what, name] : spellings) {
      const std::string round =
          std::to_string(trial) + "-" + std::to_string(&name - &spellings.front().second);
      SCOPED_TRACE(what + " in trial " + std::to_string(trial));
      WriteBytes(module, TemplateModule());
      const fs::path held = Folder() / ("held-" + round), go = Folder() / ("go-" + round);
      HelperProcess holder({"hold", Narrow(module), "1", Narrow(held), Narrow(go)});
      ASSERT_TRUE(Appeared(held));
      const auto waiters = startWaiters(name, round);
      WriteBytes(go, {});
      EXPECT_EQ(holder.Wait(20000), 0) << "the holder's End failed";
      for (const auto& waiter : waiters) EXPECT_EQ(waiter->Wait(20000), 0);
      EXPECT_EQ(ResourceKeys(ReadBytes(module)).size(), 3u);
    }
    ++trial;
  } while (std::chrono::steady_clock::now() < deadline && !HasFailure());

  // The holder killed: the waiters get the module in turn, and only theirs is written.
  WriteBytes(module, TemplateModule());
  const fs::path held = Folder() / "held-then-killed";
  HelperProcess holder({"hold", Narrow(module), "1", Narrow(held), Narrow(Folder() / "never")});
  ASSERT_TRUE(Appeared(held));
  const auto waiters = startWaiters(spellings.back().second, "killed");
  holder.Kill();
  for (const auto& waiter : waiters) EXPECT_EQ(waiter->Wait(20000), 0);
  EXPECT_EQ(ResourceKeys(ReadBytes(module)), (std::vector<std::string>{"10/2/1049", "10/3/1049"}));
  RemoveSymbolicLink(Folder() / "link.dll");
}

// An update killed while End writes leaves the module untouched, but its spill file and
// the half-written new module stay. The next update removes them, and nothing else.
TEST_F(ModuleFileTest, TheNextUpdateRemovesWhatAKilledUpdateLeft) {
  const fs::path module = Put("t.dll", TemplateModule());
  const std::string self = std::to_string(common::CurrentProcessId());
  const std::vector<fs::path> others = {
      Put("t.dll.~" + self + "-7.tmp", {1}),  // a replacement that still runs: this process's
      Put("notes.txt", {2}),
      Put("tmp/other.tmp", {3}),
      Put("tmp/" + common::WideToUtf8(TempFileNameFor(L"", common::CurrentProcessId(), 0xABC)), {4}),
  };
  HelperProcess killed({"die", Narrow(module)});
  ASSERT_TRUE(killed.Started());
  EXPECT_GT(killed.Wait(20000), 3) << "the helper should have been killed";
  EXPECT_EQ(ReadBytes(module), TemplateModule());
  const std::string pid = std::to_string(killed.Id());
  auto leftovers = [&] {
    std::vector<std::string> found;
    for (const std::string& name : LeftoverTempFiles()) {
      const bool byName = name.rfind("t.dll.~" + pid + "-", 0) == 0;
      const bool spill =
          name.rfind(common::WideToUtf8(TempFileNameFor(L"", killed.Id(), 0)).substr(0, 18), 0) == 0;
      if (byName || spill) found.push_back(name);
    }
    return found;
  };
  ASSERT_EQ(leftovers().size(), 2u) << "a spill file and the new module";

  const Bytes data = Pattern(100, 3);
  Rewrite(module,
          [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(5), 1049, data.data(), 100); });
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  for (const fs::path& other : others) EXPECT_TRUE(fs::exists(other)) << other;
  EXPECT_EQ(ListResources(ReadBytes(module)), (ResourceList{{"10/5/1049", data}}));
}

// A module with two names is updated in place. Killed at each file operation of its End
// in turn, the update leaves the old module, the new one, or beside it a saved copy of
// the old one, which the next update puts back before it reads the module. That update
// then writes the old module or the new one with its own change, under both names, and
// nothing stays behind.
TEST_F(ModuleFileTest, AKilledInPlaceUpdateIsPutBackBeforeTheModuleIsReadAgain) {
  const fs::path first = Put("first.dll", TemplateModule()), second = Folder() / "second.dll";
  fs::create_hard_link(first, second);
  const Bytes one = Pattern(100, 1), nine = Pattern(90, 9);
  Rewrite(first, [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 1049, one.data(), 100); });
  const Bytes old = ReadBytes(first);
  Bytes added(3 << 20);  // what the helper adds
  for (std::size_t i = 0; i < added.size(); ++i) added[i] = static_cast<std::uint8_t>(2 * 31 + i);
  const ResourceList oldList = {{"10/1/1049", one}}, newList = {{"10/1/1049", one}, {"10/2/1049", added}};
  auto withNine = [&](ResourceList list) {
    list.push_back({"10/9/1049", nine});
    return list;
  };
  auto savedCopies = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(Folder()))
      if (entry.path().extension() == ".saved") found.push_back(entry.path());
    return found;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int moment = 0, killedWhileSaved = 0;
  for (;; ++moment) {
    SCOPED_TRACE("killed at operation " + std::to_string(moment));
    WriteBytes(first, old);
    HelperProcess update({"killat", Narrow(first), std::to_string(moment)});
    const int exitCode = update.Wait(60000);
    ASSERT_TRUE(exitCode == 0 || exitCode > 3) << "exit code " << exitCode;
    const std::vector<fs::path> saved = savedCopies();
    ASSERT_LE(saved.size(), 1u);
    const ResourceList found = ListResources(ReadBytes(first));
    if (!saved.empty()) {
      ++killedWhileSaved;
      EXPECT_EQ(ReadBytes(saved.front()), old);
    } else {
      EXPECT_TRUE(found == oldList || found == newList)
          << "the module is neither the old one nor the new one";
    }
    Rewrite(first,
            [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(9), 1049, nine.data(), 90); });
    const ResourceList after = ListResources(ReadBytes(first));
    EXPECT_TRUE(after == withNine(oldList) || after == withNine(newList))
        << "the next update lost the module";
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
    EXPECT_EQ(savedCopies(), std::vector<fs::path>{});
    EXPECT_EQ(LeftoverTempFiles(), std::vector<std::string>{});
    if (exitCode == 0 || HasFailure()) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "End never finished";
  }
  EXPECT_GT(killedWhileSaved, 4) << "no kill fell into the copy over the module";
}

// Saved content goes back only into the file it was saved from: once another file has
// taken the name, that file stays as it is, and the saved copy stays for the file it
// belongs to (under its other names).
TEST_F(ModuleFileTest, SavedContentGoesBackOnlyIntoTheFileItWasSavedFrom) {
  const fs::path module = Put("t.dll", TemplateModule()), other = Folder() / "other.dll";
  fs::create_hard_link(module, other);
  const Bytes one = Pattern(100, 1), nine = Pattern(90, 9);
  Rewrite(module, [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 1049, one.data(), 100); });
  const Bytes saved = ReadBytes(module);
  auto identityOf = [](const fs::path& path) {
    common::File file =
        common::File::Open(W(path), common::FileAccess::Read, common::kShareRead | common::kShareWrite,
                           common::FileCreation::OpenExisting);
    std::uint64_t identity = 0;
    EXPECT_TRUE(common::FileIdentity(file, identity));
    return identity;
  };
  std::ostringstream hex;
  hex << std::hex << identityOf(module);
  const fs::path savedCopy =
      Folder() / ("t.dll.~" + std::to_string(EndedProcessId()) + "-3-" + hex.str() + ".saved");
  const auto addNine = [&](TResUpdateHandle* h) {
    UpdateResourceEntry(h, Id(10), Id(9), 1049, nine.data(), 90);
  };

  // Another module renamed over the name: it keeps its own content.
  WriteBytes(savedCopy, saved);
  WriteBytes(Folder() / "new.dll", TemplateModule());
  fs::rename(Folder() / "new.dll", module);
  Rewrite(module, addNine);
  EXPECT_EQ(ListResources(ReadBytes(module)), (ResourceList{{"10/9/1049", nine}}));
  EXPECT_TRUE(fs::exists(savedCopy));

  // Through the name of the file it was saved from, the saved content goes back first.
  WriteBytes(other, Pattern(saved.size(), 7));  // half copied over, as a killed update leaves it
  const fs::path name = Folder() / ("other.dll" + savedCopy.filename().string().substr(5));
  fs::rename(savedCopy, name);
  Rewrite(other, addNine);
  EXPECT_EQ(ListResources(ReadBytes(other)), (ResourceList{{"10/1/1049", one}, {"10/9/1049", nine}}));
  EXPECT_FALSE(fs::exists(name));
}

}  // namespace
}  // namespace resupdate_test
