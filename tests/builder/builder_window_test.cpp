// The builder window under Wine: its command line and its Build button.
#include <gtest/gtest.h>

#include "builder/builder_form.h"
#include "builder/skin_files.h"
#include "common/text_codec.h"
#include "tests/builder/build_test_support.h"
#include "ui/application.h"

namespace builder_test {
namespace {

int g_exits = 0;
void CountExit() { ++g_exits; }

int g_windowsAtExit = -1;
BOOL CALLBACK CountWindow(HWND, LPARAM) {
  ++g_windowsAtExit;
  return TRUE;
}
void CountWindowsAtExit() {
  g_windowsAtExit = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountWindow, 0);
}

class WindowTest : public BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    ui::Application.Initialize();
    errors_.clear();
    ui::Application.OnException = [this](const std::wstring& message) { errors_.push_back(message); };
    g_exits = 0;
    PutFile("a.png", Pattern(500, 1));
    Script("graph.rc", "BEGIN\n IDS_SIGN \"BXW\"\nEND\n125 RCDATA \"a.png\"\n");
  }
  void TearDown() override {
    ui::Application.OnException = nullptr;
    BuildTest::TearDown();
  }
  std::unique_ptr<builder::Tfrm> Open(std::vector<std::wstring> args) {
    return std::make_unique<builder::Tfrm>([] { return 96; }, std::move(args), ProgramFolder(), &CountExit);
  }
  static std::vector<std::wstring> LogLines(const builder::Tfrm& frm) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < frm.log->LineCount(); ++i) lines.push_back(frm.log->Line(i));
    return lines;
  }
  static Bytes Pattern(std::size_t size, std::uint32_t seed) { return resupdate_test::Pattern(size, seed); }
  bool GraphIsTemplate() const { return Output("graph.dll") == resupdate_test::TemplateModule(); }

  std::vector<std::wstring> errors_;
};

TEST_F(WindowTest, WithoutArgumentsTheWindowWaitsAndEachBuildAppendsAWholeRun) {
  auto frm = Open({});
  EXPECT_EQ(g_exits, 0);
  EXPECT_EQ(frm->log->LineCount(), 0);
  EXPECT_FALSE(IsWindowVisible(frm->btnUsed->Handle()));
  EXPECT_FALSE(resupdate_test::fs::exists(Folder() / "_skin"));

  frm->btnBuild->Click();
  builder::Build(Context(), false);  // the same build, logged here for comparison
  const std::vector<std::wstring> oneRun = Log;
  EXPECT_EQ(LogLines(*frm), oneRun);
  EXPECT_FALSE(GraphIsTemplate());

  frm->btnBuild->Click();
  std::vector<std::wstring> twoRuns = oneRun;
  twoRuns.insert(twoRuns.end(), oneRun.begin(), oneRun.end());
  EXPECT_EQ(LogLines(*frm), twoRuns);
  EXPECT_EQ(frm->UsedFiles, (std::vector<std::wstring>{L"graph.rc", L"a.png"}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(WindowTest, OnlyTheFirstArgumentCountsAndOnlyExactlyUsedMovesFiles) {
  struct Case {
    std::vector<std::wstring> args;
    bool usedMode;
  };
  const Case cases[] = {{{L"/Used"}, false},
                        {{L"/dpi=120", L"/used"}, false},
                        {{L"anything"}, false},
                        {{L"/used", L"/dpi=120"}, true}};
  for (const Case& c : cases) {
    SetUp();
    auto frm = Open(c.args);
    EXPECT_EQ(g_exits, 1) << common::WideToUtf8(c.args[0]);
    EXPECT_EQ(GraphIsTemplate(), c.usedMode) << common::WideToUtf8(c.args[0]);
    EXPECT_EQ(resupdate_test::fs::exists(Folder() / "UsedFiles" / "a.png"), c.usedMode);
    EXPECT_EQ(resupdate_test::fs::exists(Folder() / "Files" / "a.png"), !c.usedMode);
    const auto lines = LogLines(*frm);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back() == L"UsedFiles.Count = 2", c.usedMode) << common::WideToUtf8(lines.back());
    frm.reset();
    TearDown();
  }
}

// A run that ends the process must not have paid for a window it never shows.
TEST_F(WindowTest, ACommandLineRunEndsBeforeAnyWindowIsMade) {
  for (const wchar_t* arg : {L"/build", L"/used"}) {
    SetUp();
    g_windowsAtExit = -1;
    auto frm = std::make_unique<builder::Tfrm>([] { return 96; }, std::vector<std::wstring>{arg},
                                               ProgramFolder(), &CountWindowsAtExit);
    EXPECT_EQ(g_windowsAtExit, 0) << common::WideToUtf8(arg);
    // The run's lines reach the window that is made when the process goes on.
    const auto lines = LogLines(*frm);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], builder::kSeparatorLine);
    EXPECT_EQ(lines[1], L"graph.rc");
    frm.reset();
    TearDown();
  }
}

TEST_F(WindowTest, ACommandLineBuildThatFailsShowsItsErrorAndKeepsTheWindow) {
  Script("icq.rc", "BEGIN\n 1 \"x\"\nEND\n");
  resupdate_test::fs::create_directories(Folder() / "_skin");
  // The output is held open without sharing, as a running program would hold it.
  const std::wstring locked = builder::JoinPath(ProgramFolder(), L"_skin\\icq_pics.dll");
  HANDLE holder =
      CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  auto frm = Open({L"/build"});
  CloseHandle(holder);
  EXPECT_EQ(g_exits, 0);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].rfind(L"Cannot create file \"" + locked + L"\". ", 0), 0u)
      << common::WideToUtf8(errors_[0]);
  const auto lines = LogLines(*frm);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], L"done!");
  EXPECT_EQ(lines[3], builder::kSeparatorLine);
  EXPECT_EQ(lines[4], L"icq.rc");
  EXPECT_TRUE(frm->Handle() != nullptr);
}

}  // namespace
}  // namespace builder_test
