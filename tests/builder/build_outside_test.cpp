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
  }
  fs::path Outside() const { return Folder() / "outside"; }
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
  if (!MakeLink(Outside() / "graph.rc", Files() / "graph.rc") || !MakePipe(Files() / "icq.rc") ||
      !MakeLink(Files() / "inside" / "irc.rc", Files() / "irc.rc"))
    GTEST_SKIP() << "no symbolic links or pipes here";
  RunBuild();
  EXPECT_EQ(LinesOf(0),
            (std::vector<std::wstring>{builder::kSeparatorLine, builder::OutsideFolderLine(L"graph.rc")}));
  EXPECT_EQ(LinesOf(1),
            (std::vector<std::wstring>{builder::kSeparatorLine, builder::NotDiskFileLine(L"icq.rc")}));
  EXPECT_EQ(LinesOf(3), (std::vector<std::wstring>{builder::kSeparatorLine, L"irc.rc", L"done!"}));
  EXPECT_EQ(UsedFiles, (std::vector<std::wstring>{L"irc.rc"}));
  EXPECT_FALSE(fs::exists(Folder() / "_skin" / "graph.dll"));
  EXPECT_FALSE(fs::exists(Folder() / "_skin" / "icq_pics.dll"));
  EXPECT_TRUE(fs::exists(Folder() / "_skin" / "irc_pics.dll"));
}

}  // namespace
}  // namespace builder_test
