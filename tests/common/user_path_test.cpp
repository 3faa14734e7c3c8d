#include "common/user_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_system.h"
#include "common/text_codec.h"
#include "tests/support/wide_path.h"

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr wchar_t kSeparator = L'\\';
#else
constexpr wchar_t kSeparator = L'/';
#endif

// A folder of the test's own, made the current folder while the test runs.
class UserPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ =
        fs::temp_directory_path() / ("user_path_test_" + std::to_string(common::CurrentProcessId()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_ / "a" / "b");
    fs::current_path(folder_ / "a");
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  // The current folder as the system names it, without a separator at its end.
  std::wstring Current() const { return testsupport::WidePath(fs::current_path()); }

  fs::path previous_, folder_;
};

// A relative name is made full against the folder that is current when it is named,
// and stays so when the current folder moves on; a full one is taken as it is.
TEST_F(UserPathTest, ARelativeNameLeadsWhereItLedWhenItWasNamed) {
  const std::wstring a = Current();
  const common::UserPath relative = common::UserPath::FromName(L"b\\x.cfg");
  EXPECT_EQ(relative.Path(), a + kSeparator + L"b\\x.cfg");
  EXPECT_TRUE(common::IsFullPath(relative.Path()));
  fs::current_path(folder_ / "a" / "b");
  EXPECT_EQ(relative.Path(), a + kSeparator + L"b\\x.cfg");
  EXPECT_EQ(common::UserPath::FromName(relative.Path()), relative);
  EXPECT_EQ(common::UserPath::FromName(L"x.cfg").Path(), Current() + kSeparator + L"x.cfg");
  EXPECT_TRUE(common::UserPath::FromName(L"").Empty());
}

#ifdef _WIN32
// The system's rules: "." and ".." parts, another drive's or the current drive's root,
// forward slashes. None of them leaves the current folder in the path.
TEST_F(UserPathTest, EveryFormOfARelativeNameIsMadeFull) {
  const std::wstring a = Current();
  const std::wstring drive = a.substr(0, 2);  // "Z:"
  const struct {
    std::wstring name, full;
  } cases[] = {
      {L".\\b\\..\\x.cfg", a + L"\\x.cfg"},
      {L"..\\x.cfg", a.substr(0, a.rfind(L'\\')) + L"\\x.cfg"},
      {L"b/x.cfg", a + L"\\b\\x.cfg"},
      {L"C:/skin/x.cfg", L"C:\\skin\\x.cfg"},
      {L"C:\\skin/x.cfg", L"C:\\skin\\x.cfg"},
      {drive + L"x.cfg", a + L"\\x.cfg"},
      {L"\\x.cfg", drive + L"\\x.cfg"},
      {L"C:\\skin\\..\\x.cfg", L"C:\\skin\\..\\x.cfg"},  // full already: as it is
      {L"\\\\server\\share\\x.cfg", L"\\\\server\\share\\x.cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(common::WideToUtf8(c.name));
    EXPECT_EQ(common::IsFullPath(c.name), c.name == c.full);
    EXPECT_EQ(common::UserPath::FromName(c.name).Path(), c.full);
  }
}
#endif

TEST(ProgramPath, IsTheFullPathOfTheRunningProgram) {
  const std::wstring path = common::ProgramPath();
  EXPECT_TRUE(common::IsFullPath(path));
  const fs::path file(common::WideToUtf8(path));
  EXPECT_EQ(file.stem(), "user_path_tests") << file;
  EXPECT_TRUE(fs::is_regular_file(file)) << file;
}

}  // namespace
