// A build reads and writes nothing outside the skin: scripts reached through links, and
// outputs whose folder or file leads out of the program's folder. Natively and under
// Wine, there on Linux links and pipes, which Wine follows without showing them as links.
#include <gtest/gtest.h>

#include "builder/log_lines.h"
#include "builder/skin_build.h"
#include "tests/builder/build_test_support.h"

namespace builder_test {
namespace {

namespace fs = resupdate_test::fs;
using resupdate_test::Pattern;
using resupdate_test::ReadBytes;
using resupdate_test::WriteBytes;

class OutsideTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    fs::create_directories(Outside());
    fs::create_directories(Elsewhere());
  }
  void TearDown() override {
    LinkTest::TearDown();
    fs::remove_all(Elsewhere());
  }
  // Outside Files, inside the program's folder.
  fs::path Outside() const { return Folder() / "outside"; }
  // Outside the program's folder.
  fs::path Elsewhere() const { return fs::path(Folder().wstring() + L"-elsewhere"); }
  fs::path Files() const { return Folder() / "Files"; }
  // The lines a build logged for the script at `index` of the table, its separator
  // line included.
  std::vector<std::wstring> LinesOf(int index) const {
    std::vector<std::wstring> lines;
    int script = -1;
    for (const std::wstring& line : Log) {
      if (line == builder::kSeparatorLine) ++script;
      if (script == index) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(OutsideTest, AScriptIsReadOnlyFromADiskFileInsideFiles) {
  WriteBytes(Outside() / "graph.rc", Bytes{'1', ' ', 'R', 'C', 'D', 'A', 'T', 'A', ' ', 'a', '\n'});
  Script("inside/irc.rc", "BEGIN\n 1 \"inside\"\nEND\n");
  Script("mra.rc", "BEGIN\n 1 \"plain\"\nEND\n");
  // A link that leads back into Files is refused too: where it leads may change between
  // the check and the read.
  if (!MakeLink(Outside() / "graph.rc", Files() / "graph.rc") || !MakePipe(Files() / "icq.rc") ||
      !MakeLink(Files() / "inside" / "irc.rc", Files() / "irc.rc"))
    GTEST_SKIP() << "no symbolic links or pipes here";
  RunBuild();
  EXPECT_EQ(LinesOf(0),
            (std::vector<std::wstring>{builder::kSeparatorLine, builder::OutsideFolderLine(L"graph.rc")}));
  EXPECT_EQ(LinesOf(1),
            (std::vector<std::wstring>{builder::kSeparatorLine, builder::NotDiskFileLine(L"icq.rc")}));
  EXPECT_EQ(LinesOf(2), (std::vector<std::wstring>{builder::kSeparatorLine, L"mra.rc", L"done!"}));
  EXPECT_EQ(LinesOf(3),
            (std::vector<std::wstring>{builder::kSeparatorLine, builder::OutsideFolderLine(L"irc.rc")}));
  EXPECT_EQ(UsedFiles, (std::vector<std::wstring>{L"mra.rc"}));
  EXPECT_FALSE(fs::exists(Folder() / "_skin" / "graph.dll"));
  EXPECT_FALSE(fs::exists(Folder() / "_skin" / "icq_pics.dll"));
  EXPECT_TRUE(fs::exists(Folder() / "_skin" / "mra_pics.dll"));
  EXPECT_FALSE(fs::exists(Folder() / "_skin" / "irc_pics.dll"));
}

// A module goes only where its folder's final path lies inside the program folder, and
// replaces the name itself: never through a link or a hard link to a file elsewhere.
TEST_F(OutsideTest, AModuleIsWrittenOnlyInsideTheProgramFolderAndNeverThroughALink) {
  const Bytes outsideModule = Pattern(700, 3);
  Script("graph.rc", "BEGIN\n 1 \"BXW\"\nEND\n");
  for (const bool skinInside : {false, true}) {
    SCOPED_TRACE(skinInside ? "_skin links to a folder inside" : "_skin links outside");
    const fs::path target = skinInside ? Folder() / "inside" / "skin" : Elsewhere() / "skin";
    fs::remove_all(target);
    fs::create_directories(target);
    WriteBytes(target / "graph.dll", outsideModule);
    if (!MakeLink(target, Folder() / "_skin", true)) GTEST_SKIP() << "no symbolic links here";
    Log.clear();
    RunBuild();
    const std::wstring out = builder::JoinPath(ProgramFolder(), L"_skin\\graph.dll");
    if (skinInside) {
      EXPECT_EQ(ScriptLog(Log, L"graph.rc"), (std::vector<std::wstring>{L"done!"}));
      EXPECT_NE(ReadBytes(target / "graph.dll"), outsideModule);
    } else {
      EXPECT_EQ(ScriptLog(Log, L"graph.rc"),
                (std::vector<std::wstring>{L"file \"" + out +
                                           L"\" lies outside the program's folder, not written !"}));
      EXPECT_EQ(ReadBytes(target / "graph.dll"), outsideModule);
      EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 1);
    }
    RemoveLink(Folder() / "_skin");
  }
}

TEST_F(OutsideTest, AModuleReplacesALinkOrAHardLinkAtItsNameNotTheFileItLeadsTo) {
  const Bytes linked = Pattern(700, 3), hardLinked = Pattern(800, 4);
  WriteBytes(Elsewhere() / "linked.dll", linked);
  WriteBytes(Elsewhere() / "hard.dll", hardLinked);
  fs::create_directories(Folder() / "_skin");
  if (!MakeLink(Elsewhere() / "linked.dll", Folder() / "_skin" / "graph.dll"))
    GTEST_SKIP() << "no symbolic links here";
  std::error_code error;
  fs::create_hard_link(Elsewhere() / "hard.dll", Folder() / "_skin" / "icq_pics.dll", error);
  ASSERT_FALSE(error) << error.message();
  Script("graph.rc", "BEGIN\n 1 \"BXW\"\nEND\n");
  Script("icq.rc", "BEGIN\n 1 \"icq\"\nEND\n");
  RunBuild();
  EXPECT_EQ(ScriptLog(Log, L"graph.rc"), (std::vector<std::wstring>{L"done!"}));
  EXPECT_EQ(ScriptLog(Log, L"icq.rc"), (std::vector<std::wstring>{L"done!"}));
  EXPECT_EQ(ReadBytes(Elsewhere() / "linked.dll"), linked);
  EXPECT_EQ(ReadBytes(Elsewhere() / "hard.dll"), hardLinked);
  for (const char* module : {"graph.dll", "icq_pics.dll"}) {
    const auto entries = resupdate_test::ListResources(Output(module));
    ASSERT_EQ(entries.size(), 1u) << module;
    EXPECT_EQ(StringEntries(entries[0].second)[1], std::string(module) == "graph.dll" ? L"BXW" : L"icq")
        << module;
  }
}

}  // namespace
}  // namespace builder_test
