/*
 * Tests common::IsExistingFile and, on Windows, common::PathWithinMaxPath against a fresh folder
 * made for each test under the system's temporary directory. SetUp names that folder, empties it
 * and fills it with a subfolder "folder" and a one-byte "file.txt". The tests reach these through
 * Path. On Windows, TearDown removes the tree with the deep-folder helper before the standard
 * removal.
 */
#include "common/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "tests/support/deep_folders.h"
#endif

namespace {

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep folders of simultaneous runs and of different tests
    // apart.
    folder_ =
        fs::temp_directory_path() / ("file_system_test_" + std::to_string(common::CurrentProcessId()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Emptying first drops anything left by an earlier run that never reached TearDown.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "folder");
    std::ofstream(folder_ / "file.txt") << "x";
  }
  void TearDown() override {
#ifdef _WIN32
    testsupport::RemoveTree(folder_.wstring());
#endif
    // The error_code overload reports a failure instead of throwing, so a leftover tree cannot
    // fail the test here.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // A path below the test's folder, written with the system's own separator.
  std::wstring Path(const std::wstring& relative) const { return (folder_ / relative).wstring(); }

  fs::path folder_;
};

TEST_F(FileSystemTest, AnExistingFileIsOneThatIsThereAndNoFolder) {
  // A path through a file, as if it were a folder, is no file; a path that climbs out of the
  // folder again resolves to the file.
  const struct {
    const wchar_t* relative;
    bool isFile;
  } cases[] = {
      {L"file.txt", true},        {L"folder", false},          {L"missing.txt", false},
      {L"file.txt/inner", false}, {L"file.txt\\inner", false}, {L"folder\\..\\file.txt", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::IsExistingFile(Path(c.relative)), c.isFile) << fs::path(c.relative).string();
  EXPECT_FALSE(common::IsExistingFile(L""));
}

#ifdef _WIN32
// A path the system's loader cannot take as it is has a short form that it can, made of
// the short names the file system gives long ones; a path too deep even for that has none.
TEST_F(FileSystemTest, APathBeyondMaxPathIsGivenInItsShortFormWhereThatFits) {
  const std::wstring nearby = Path(L"file.txt");
  EXPECT_EQ(common::PathWithinMaxPath(nearby), nearby);

  const std::wstring deep =
      testsupport::MakeDeepFolder(folder_.wstring(), 12) + L"\\a_file_with_a_long_name.txt";
  ASSERT_GE(deep.size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_EQ(common::PathWithinMaxPath(deep), std::nullopt) << "no such file yet";
  const HANDLE made = CreateFileW(deep.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);
  const std::optional<std::wstring> shortForm = common::PathWithinMaxPath(deep);
  ASSERT_TRUE(shortForm);
  EXPECT_LT(shortForm->size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_TRUE(common::IsExistingFile(*shortForm));
  // The buffer of twice MAX_PATH is cut to the length GetLongPathNameW returns, so turning the
  // short form back must give exactly the deep path.
  std::wstring longAgain(MAX_PATH * 2, L'\0');
  longAgain.resize(GetLongPathNameW(shortForm->c_str(), longAgain.data(), MAX_PATH * 2));
  EXPECT_EQ(longAgain, deep);

  const std::wstring deeper = testsupport::MakeDeepFolder(folder_.wstring(), 30);
  ASSERT_NE(GetFileAttributesW(deeper.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(common::PathWithinMaxPath(deeper), std::nullopt);
}
#endif

}  // namespace
