// The builder window under Wine: its command line and its Build button.
#include <gtest/gtest.h>

#include "builder/builder_form.h"
#include "builder/command_line_build.h"
#include "builder/skin_files.h"
#include "common/text_codec.h"
#include "tests/builder/build_test_support.h"
#include "ui/application.h"

namespace builder_test {
namespace {

int g_windows = 0;
BOOL CALLBACK CountWindow(HWND, LPARAM) {
  ++g_windows;
  return TRUE;
}
int ThreadWindows() {
  g_windows = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountWindow, 0);
  return g_windows;
}

class WindowTest : public BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    ui::Application.Initialize();
    errors_.clear();
    ui::Application.OnException = [this](const std::wstring& message) { errors_.push_back(message); };
    PutFile("a.png", Pattern(500, 1));
    Script("graph.rc", "BEGIN\n IDS_SIGN \"BXW\"\nEND\n125 RCDATA \"a.png\"\n");
  }
  void TearDown() override {
    ui::Application.OnException = nullptr;
    BuildTest::TearDown();
  }
  std::unique_ptr<builder::Tfrm> Open(const std::vector<std::wstring>& lines = {}) {
    return std::make_unique<builder::Tfrm>(96, ProgramFolder(), lines);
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
  auto frm = Open();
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

// Each change of the memo's text costs about as much as laying out all of it: a line at
// a time, 5,000 lines took minutes. A run's lines go in as one change, also when the
// run fails.
TEST_F(WindowTest, ARunsLinesReachTheLogInOneChangeHoweverItEnds) {
  std::string script;
  for (int i = 1; i <= 300; ++i)
    script += std::to_string(i) + " RCDATA \"missing" + std::to_string(i) + ".png\"\n";
  Script("graph.rc", script);
  Script("icq.rc", "BEGIN\n 1 \"x\"\nEND\n");
  auto frm = Open();
  int changes = 0;
  frm->log->OnChange = [&changes](ui::TObject*) { ++changes; };
  frm->btnBuild->Click();
  EXPECT_EQ(changes, 1);
  builder::Build(Context(), false);
  EXPECT_EQ(LogLines(*frm), Log);
  EXPECT_TRUE(errors_.empty());

  resupdate_test::fs::remove(Folder() / "_skin" / "icq_pics.dll");
  resupdate_test::fs::create_directories(Folder() / "_skin" / "icq_pics.dll");  // a folder in the way
  changes = 0;
  frm->btnBuild->Click();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(errors_.size(), 1u);
  const auto lines = LogLines(*frm);
  ASSERT_EQ(lines.size(), Log.size() + 305);
  EXPECT_EQ(lines.back(), L"icq.rc");
}

// A run from the command line is the program's own: it makes no window, and when it
// fails the window made afterwards opens with the lines it logged.
TEST_F(WindowTest, ACommandLineRunMakesNoWindowAndAFailedOnesLinesOpenTheWindow) {
  Script("icq.rc", "BEGIN\n 1 \"x\"\nEND\n");
  resupdate_test::fs::create_directories(Folder() / "_skin");
  // The output is held open without sharing, as a running program would hold it.
  const std::wstring locked = builder::JoinPath(ProgramFolder(), L"_skin\\icq_pics.dll");
  HANDLE holder =
      CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const int windowsBefore = ThreadWindows();
  builder::TResourceUpdater updater;
  const builder::TCommandLineRun run = builder::RunCommandLine(L"/build", ProgramFolder(), updater);
  CloseHandle(holder);
  EXPECT_EQ(ThreadWindows(), windowsBefore);
  ASSERT_TRUE(run.Failure);
  const std::wstring message = ui::ExceptionMessage(run.Failure);
  EXPECT_EQ(message.rfind(L"Cannot create file \"" + locked + L"\". ", 0), 0u) << common::WideToUtf8(message);
  ASSERT_EQ(run.Lines.size(), 5u);
  EXPECT_EQ(run.Lines[2], L"done!");
  EXPECT_EQ(run.Lines[4], L"icq.rc");

  auto frm = Open(run.Lines);
  EXPECT_EQ(LogLines(*frm), run.Lines);
  EXPECT_TRUE(frm->Handle() != nullptr);
  // The next press adds a whole run behind them.
  frm->btnBuild->Click();
  const auto lines = LogLines(*frm);
  ASSERT_GT(lines.size(), run.Lines.size());
  EXPECT_EQ(std::vector<std::wstring>(lines.begin(), lines.begin() + 5), run.Lines);
  EXPECT_EQ(lines[5], builder::kSeparatorLine);
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace builder_test
