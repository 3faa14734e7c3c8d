/*
 * Tests the used-files mode and the mover. The mode builds every script, records each script with
 * the names it reads, and moves those files from Files into UsedFiles, keeping the folders below.
 * Each test either runs RunUsedFilesMode on the fixture's Context or calls MoveUsedFiles with a
 * name list and a callback that collects log lines. It then compares the log, the listings and the
 * bytes of Files, UsedFiles and folders beside them. The cases cover a read-only target, names
 * climbing out of Files, links in UsedFiles or as UsedFiles, a file in UsedFiles' place, names
 * differing only in case, and short names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#ifdef _WIN32
#include <windows.h>
#endif

#include "builder/log_lines.h"
#include "builder/skin_files.h"
#include "builder/used_files.h"
#include "common/file_system.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "tests/builder/build_test_support.h"
#include "tests/builder/linux_side.h"

namespace builder_test {
namespace {

namespace fs = resupdate_test::fs;
using resupdate_test::Pattern;
using resupdate_test::ReadBytes;
using resupdate_test::TemplateModule;

// Unlike the listing in the link tests, this gives an empty list for a missing folder, as
// UsedFiles may never be made, and it counts regular files only.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

// b is 33000 bytes, larger than the other files.
TEST_F(BuildTest, UsedFilesModeMovesExactlyWhatTheScriptsUse) {
  const Bytes a = Pattern(100, 1), b = Pattern(33000, 2), c = Pattern(10, 3);
  PutFile("a.png", a);
  PutFile("pics/deep/b.png", b);
  PutFile("pics/spare.png", c);
  PutFile("unused.png", c);
  PutFile("i.ico", IconFile(1));
  Script("graph.rc", "BEGIN\n 1 \"BXW\"\nEND\n1 RCDATA \"a.png\"\n2 RCDATA \"pics\\deep\\b.png\"\n");
  Script("icq.rc",
         "1 RCDATA \"a.png\"\n"  // named again: its second entry finds no source
         "2 ICON \"i.ico\"\n"
         "3 RCDATA \"missing.png\"\n"
         "4 RCDATA \"..\\outside.png\"\n");
  resupdate_test::WriteBytes(Folder() / "outside.png", c);

  builder::RunUsedFilesMode(Context());

  // Seven names: each script, then the names it reads in order. a.png is listed twice, and
  // missing.png is recorded although no file exists, while "..\\outside.png" is left out.
  EXPECT_EQ(UsedFiles, (std::vector<std::wstring>{L"graph.rc", L"a.png", L"pics\\deep\\b.png", L"icq.rc",
                                                  L"a.png", L"i.ico", L"missing.png"}));
  ASSERT_GE(Log.size(), 2u);
  EXPECT_EQ(Log[Log.size() - 2], builder::kSeparatorLine);
  // The count line comes last, right after the separator line, and counts all seven names, though
  // a.png moves once and missing.png not at all.
  EXPECT_EQ(Log.back(), L"UsedFiles.Count = 7");
  EXPECT_EQ(FilesUnder(Folder() / "Files"), (std::vector<std::string>{"pics/spare.png", "unused.png"}));
  EXPECT_EQ(FilesUnder(Folder() / "UsedFiles"),
            (std::vector<std::string>{"a.png", "graph.rc", "i.ico", "icq.rc", "pics/deep/b.png"}));
  EXPECT_EQ(ReadBytes(Folder() / "UsedFiles" / "pics" / "deep" / "b.png"), b);
  EXPECT_EQ(ReadBytes(Folder() / "UsedFiles" / "a.png"), a);
  EXPECT_EQ(ReadBytes(Folder() / "outside.png"), c);
  // The modules written here equal the template module, and no module is made for mra, which has
  // no script.
  EXPECT_EQ(Output("graph.dll"), TemplateModule());
  EXPECT_EQ(Output("icq_pics.dll"), TemplateModule());
  EXPECT_FALSE(fs::exists(Folder() / "_skin" / "mra_pics.dll"));
}

// The second script line still moves b.png after a.png could not be copied.
TEST_F(BuildTest, AFileThatCannotBeCopiedStaysInFiles) {
  PutFile("a.png", Pattern(10, 1));
  PutFile("b.png", Pattern(10, 2));
  Script("mra.rc", "1 RCDATA \"a.png\"\n2 RCDATA \"b.png\"\n");
  // Earlier contents of UsedFiles stay, and a read-only file there is not replaced.
  fs::create_directories(Folder() / "UsedFiles");
  const Bytes old = Pattern(4, 9);
  resupdate_test::WriteBytes(Folder() / "UsedFiles" / "a.png", old);
  fs::permissions(Folder() / "UsedFiles" / "a.png", fs::perms::owner_read | fs::perms::group_read);
#ifdef _WIN32
  SetFileAttributesW((Folder() / "UsedFiles" / "a.png").c_str(), FILE_ATTRIBUTE_READONLY);
#endif

  builder::RunUsedFilesMode(Context());

  // a.png cannot replace the read-only copy, so it stays in Files while b.png and the script move.
  EXPECT_EQ(FilesUnder(Folder() / "Files"), (std::vector<std::string>{"a.png"}));
  EXPECT_EQ(FilesUnder(Folder() / "UsedFiles"), (std::vector<std::string>{"a.png", "b.png", "mra.rc"}));
  EXPECT_EQ(ReadBytes(Folder() / "UsedFiles" / "a.png"), old);
  // Write access is restored so the test folder can be removed afterwards.
  fs::permissions(Folder() / "UsedFiles" / "a.png", fs::perms::owner_all);
#ifdef _WIN32
  SetFileAttributesW((Folder() / "UsedFiles" / "a.png").c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

// The names are given straight to the mover, so its own check is tested and not only the build's.
// Each name is tried with both kinds of separator.
TEST_F(BuildTest, TheMoverRefusesNamesOutsideFilesEvenWhenGivenThem) {
  const Bytes secret = Pattern(20, 5);
  resupdate_test::WriteBytes(Folder() / "secret.png", secret);
  PutFile("ok.png", Pattern(3, 1));
  const std::vector<std::wstring> names = {L"..\\secret.png", L"../secret.png", L"ok.png",
                                           L"..\\UsedFiles2\\x"};
  std::vector<std::wstring> log;
  builder::MoveUsedFiles(ProgramFolder(), names, [&log](const std::wstring& line) { log.push_back(line); });
  // The count covers all four names, and only the three climbing ones get a line.
  EXPECT_EQ(log,
            (std::vector<std::wstring>{L"UsedFiles.Count = 4", builder::OutsideFolderLine(L"..\\secret.png"),
                                       builder::OutsideFolderLine(L"../secret.png"),
                                       builder::OutsideFolderLine(L"..\\UsedFiles2\\x")}));
  EXPECT_EQ(ReadBytes(Folder() / "secret.png"), secret);
  EXPECT_EQ(FilesUnder(Folder() / "UsedFiles"), (std::vector<std::string>{"ok.png"}));
  EXPECT_FALSE(fs::exists(Folder() / "UsedFiles2"));
  // The whole test folder holds only these two files, so nothing was created or copied beside it.
  EXPECT_EQ(FilesUnder(Folder()), (std::vector<std::string>{"UsedFiles/ok.png", "secret.png"}));
}

TEST_F(BuildTest, AnEmptyUsedFilesFolderIsMadeAnewAndAnErrorOfTheBuildMovesNothing) {
  fs::create_directories(Folder() / "UsedFiles");
  PutFile("a.png", Pattern(3, 1));
  Script("ximss.rc", "1 RCDATA \"a.png\"\n");
  // A folder where the module must be written makes the build throw before anything moves.
  fs::create_directories(Folder() / "_skin" / "ximss_pics.dll");
  EXPECT_THROW(builder::RunUsedFilesMode(Context()), common::FileCreateError);
  EXPECT_EQ(FilesUnder(Folder() / "Files"), (std::vector<std::string>{"a.png", "ximss.rc"}));
  fs::remove(Folder() / "_skin" / "ximss_pics.dll");
  // Once that folder is removed, a second run moves both files into the existing empty UsedFiles.
  builder::RunUsedFilesMode(Context());
  EXPECT_EQ(FilesUnder(Folder() / "UsedFiles"), (std::vector<std::string>{"a.png", "ximss.rc"}));
}

TEST_F(LinkTest, NothingIsMadeOrWrittenWhereALinkInUsedFilesLeads) {
  const fs::path outside = Folder() / "outside", used = Folder() / "UsedFiles";
  const Bytes theirs = Pattern(30, 4), a = Pattern(10, 1), b = Pattern(10, 2);
  fs::create_directories(outside);
  PutFile("a.png", a);
  PutFile("s/deep/b.png", b);
  const std::vector<std::wstring> names = {L"a.png", L"s\\deep\\b.png"};
  std::vector<std::wstring> log;
  // The log is cleared on each call, so each phase compares only its own lines.
  const auto move = [&] {
    log.clear();
    builder::MoveUsedFiles(ProgramFolder(), names, [&log](const std::wstring& line) { log.push_back(line); });
  };

  // A folder in it: the file bound there stays, and no folder is made where it leads.
  fs::create_directories(used);
  if (!MakeLink(outside, used / "s", true)) GTEST_SKIP() << "no symbolic links here";
  move();
  // a.png still moves, but s\deep\b.png would pass through the link s, so it stays in Files and no
  // deep folder appears outside.
  EXPECT_EQ(log,
            (std::vector<std::wstring>{L"UsedFiles.Count = 2", builder::LinkedFileLine(L"s\\deep\\b.png")}));
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_EQ(FilesUnder(Folder() / "Files"), (std::vector<std::string>{"s/deep/b.png"}));
  EXPECT_EQ(ReadBytes(used / "a.png"), a);

  // UsedFiles itself: nothing is moved at all, and the log says why.
  RemoveLink(used / "s");
  fs::remove_all(used);
  PutFile("a.png", a);
  resupdate_test::WriteBytes(outside / "a.png", theirs);
  if (!MakeLink(outside, used, true)) GTEST_SKIP() << "no symbolic links here";
  move();
  // When UsedFiles itself is a link, one line names its full path and nothing moves, so the
  // outside a.png keeps its bytes.
  EXPECT_EQ(log, (std::vector<std::wstring>{L"UsedFiles.Count = 2",
                                            builder::LinkedUsedFolderLine(builder::JoinPath(
                                                ProgramFolder(), builder::kUsedFilesFolder))}));
  EXPECT_EQ(FilesUnder(outside), (std::vector<std::string>{"a.png"}));
  EXPECT_EQ(ReadBytes(outside / "a.png"), theirs);
  EXPECT_EQ(FilesUnder(Folder() / "Files"), (std::vector<std::string>{"a.png", "s/deep/b.png"}));
}

TEST_F(BuildTest, AUsedFilesFolderThatCannotBeMadeSaysWhyAndMovesNothing) {
  PutFile("a.png", Pattern(10, 1));
  resupdate_test::WriteBytes(Folder() / "UsedFiles", Pattern(5, 2));  // a file in its place
  std::vector<std::wstring> log;
  builder::MoveUsedFiles(ProgramFolder(), {L"a.png"},
                         [&log](const std::wstring& line) { log.push_back(line); });
  // Making the folder fails with the already-exists error, and its text goes into the log line.
  EXPECT_EQ(log, (std::vector<std::wstring>{L"UsedFiles.Count = 1",
                                            builder::UnusableUsedFolderLine(
                                                builder::JoinPath(ProgramFolder(), builder::kUsedFilesFolder),
                                                common::SystemErrorText(common::kErrorAlreadyExists))}));
  EXPECT_EQ(FilesUnder(Folder() / "Files"), (std::vector<std::string>{"a.png"}));
  EXPECT_EQ(ReadBytes(Folder() / "UsedFiles"), Pattern(5, 2));
}

// The uppercase twin is renamed on the Linux side, so both names exist in one folder.
TEST_F(BuildTest, TwoNamesThatDifferOnlyInCaseLoseNeitherFile) {
  if (!HasLinuxSide()) GTEST_SKIP() << "only a Linux folder holds two such names";
  const Bytes lower = Pattern(20, 1), upper = Pattern(20, 2);
  PutFile("a.png", lower);
  // Made as another name and renamed there: Wine would take "A.png" for "a.png".
  PutFile("twin", upper);
  ASSERT_TRUE(RenameOnLinuxSide(Folder() / "Files" / "twin", Folder() / "Files", "A.png"));
  Script("graph.rc", "1 RCDATA \"a.png\"\n2 RCDATA \"A.png\"\n");
  builder::RunUsedFilesMode(Context());
  if (UnderWine()) {
    // The second would take the first one's place in UsedFiles: it stays in Files.
    EXPECT_EQ(Log.back(), builder::TakenPlaceLine(L"A.png"));
    EXPECT_EQ(FilesUnder(Folder() / "UsedFiles"), (std::vector<std::string>{"a.png", "graph.rc"}));
    EXPECT_EQ(FilesUnder(Folder() / "Files"), (std::vector<std::string>{"A.png"}));
    EXPECT_EQ(ReadBytes(Folder() / "Files" / "A.png"), upper);
  } else {
    EXPECT_EQ(FilesUnder(Folder() / "UsedFiles"), (std::vector<std::string>{"A.png", "a.png", "graph.rc"}));
    EXPECT_EQ(ReadBytes(Folder() / "UsedFiles" / "A.png"), upper);
  }
  // In both cases the lowercase file arrives with its own bytes.
  EXPECT_EQ(ReadBytes(Folder() / "UsedFiles" / "a.png"), lower);
}

#ifdef _WIN32
TEST_F(BuildTest, AShortNameOrAnotherCaseMovesTheFileUnderItsOwnName) {
  if (!UnderWine()) GTEST_SKIP() << "short names of Linux files come from Wine";
  PutFile("longfilename.png", Pattern(20, 1));
  PutFile("longfoldername/inner.png", Pattern(20, 2));
  PutFile("Mixed.png", Pattern(20, 3));
  // GetShortPathNameW returns the length without the terminator, or a larger needed size when the
  // buffer is short. A length of MAX_PATH or more gives an empty path. Only the last part of the
  // path is kept.
  const auto shortName = [this](const std::string& name) {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetShortPathNameW((Folder() / "Files" / name).c_str(), buffer, MAX_PATH);
    const std::wstring path(buffer, length < MAX_PATH ? length : 0);
    return path.substr(path.rfind(L'\\') + 1);
  };
  const std::wstring file = shortName("longfilename.png"), folder = shortName("longfoldername");
  // If no short name differs from the long one, the test would prove nothing, so it stops here.
  ASSERT_NE(file, L"longfilename.png");
  Script("graph.rc", common::WideToUtf8(L"1 RCDATA \"" + file + L"\"\n2 RCDATA \"" + folder +
                                        L"\\\\inner.png\"\n3 RCDATA \"MIXED.PNG\"\n"));
  builder::RunUsedFilesMode(Context());
  // Each file lands under its long, stored name, even though it was named by its short form or as
  // MIXED.PNG, and Files keeps no file.
  EXPECT_EQ(
      FilesUnder(Folder() / "UsedFiles"),
      (std::vector<std::string>{"Mixed.png", "graph.rc", "longfilename.png", "longfoldername/inner.png"}));
  EXPECT_EQ(FilesUnder(Folder() / "Files"), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(Folder() / "UsedFiles" / "longfoldername" / "inner.png"), Pattern(20, 2));
}
#endif

}  // namespace
}  // namespace builder_test
