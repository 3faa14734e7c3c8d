// The builder's run from the command line, natively and under Wine.
#include "builder/command_line_build.h"

#include <gtest/gtest.h>

#include "common/text_codec.h"
#include "common/text_file.h"
#include "tests/builder/build_test_support.h"

namespace builder_test {
namespace {

// Each test starts with one script, graph.rc, storing a string table and a.png; every run gets the
// program folder and the fixture's Updater.
class CommandLineTest : public BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    PutFile("a.png", resupdate_test::Pattern(500, 1));
    Script("graph.rc", "BEGIN\n IDS_SIGN \"BXW\"\nEND\n125 RCDATA \"a.png\"\n");
  }
  builder::TCommandLineRun Run(const std::wstring& firstArgument) {
    return builder::RunCommandLine(firstArgument, ProgramFolder(), *Updater);
  }
};

TEST_F(CommandLineTest, OnlyExactlyUsedMovesFilesAndAnyOtherArgumentBuilds) {
  struct Case {
    std::wstring argument;
    bool usedMode;
  };
  // Only the exact lowercase /used selects used mode; /Used shows the match is case-sensitive, and
  // any other argument builds.
  const Case cases[] = {{L"/Used", false}, {L"/dpi=120", false}, {L"anything", false}, {L"/used", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(common::WideToUtf8(c.argument));
    // A fresh skin for each case; each setting up is undone first, or the temporary
    // folder it names would outlive the case.
    TearDown();
    SetUp();
    const builder::TCommandLineRun run = Run(c.argument);
    EXPECT_FALSE(run.Failure);
    // In used mode graph.dll stays the template module and a.png moves from Files to UsedFiles.
    EXPECT_EQ(Output("graph.dll") == resupdate_test::TemplateModule(), c.usedMode);
    EXPECT_EQ(resupdate_test::fs::exists(Folder() / "UsedFiles" / "a.png"), c.usedMode);
    EXPECT_EQ(resupdate_test::fs::exists(Folder() / "Files" / "a.png"), !c.usedMode);
    ASSERT_GE(run.Lines.size(), 2u);
    EXPECT_EQ(run.Lines[0], builder::kSeparatorLine);
    EXPECT_EQ(run.Lines[1], L"graph.rc");
    // Only a used-mode run ends with the count of used files: graph.rc and a.png.
    EXPECT_EQ(run.Lines.back() == L"UsedFiles.Count = 2", c.usedMode) << common::WideToUtf8(run.Lines.back());
  }
}

TEST_F(CommandLineTest, AFailedRunKeepsItsErrorAndTheLinesLoggedUntilThen) {
  Script("icq.rc", "BEGIN\n 1 \"x\"\nEND\n");
  // A folder under the name icq_pics.dll makes writing that module fail after graph.rc has been
  // built.
  resupdate_test::fs::create_directories(Folder() / "_skin" / "icq_pics.dll");  // a folder in the way
  const builder::TCommandLineRun run = Run(L"/build");
  ASSERT_TRUE(run.Failure);
  // Rethrowing checks the stored error's type: a FileCreateError is caught here, and any other
  // type escapes and fails the test.
  try {
    std::rethrow_exception(run.Failure);
  } catch (const common::FileCreateError& e) {
    EXPECT_EQ(e.Message().rfind(L"Cannot create file \"", 0), 0u) << common::WideToUtf8(e.Message());
  }
  // The lines stop at icq.rc's name line: graph.rc logged done!, and icq.rc failed before logging
  // more.
  EXPECT_EQ(run.Lines, (std::vector<std::wstring>{builder::kSeparatorLine, L"graph.rc", L"done!",
                                                  builder::kSeparatorLine, L"icq.rc"}));
}

}  // namespace
}  // namespace builder_test
