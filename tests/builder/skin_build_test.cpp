/*
 * Tests the whole skin build. Each test writes scripts and files into the fixture's program
 * folder, runs the build, and checks the log lines, the list of files used and the resources in
 * the modules written to _skin. ExpectedFrame rebuilds the log of a run in which only some scripts
 * exist, so a test states only its own scripts' lines. FailingUpdater makes one updater operation
 * fail, to check how failures are reported. On Windows, the built modules are also loaded as data
 * files, to see that the system's loader finds names the way the builder stored them.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// The macro would rename the test support's own FindResource.
#undef FindResource
#endif

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "builder/log_lines.h"
#include "builder/skin_files.h"
#include "common/file_system.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "tests/builder/build_test_support.h"

namespace builder_test {
namespace {

using resupdate_test::Key;
using resupdate_test::ListResources;
using resupdate_test::Pattern;
using resupdate_test::ResourceKeys;
using resupdate_test::TemplateModule;

// The log of a build in which only the scripts named here exist.
std::vector<std::wstring> ExpectedFrame(const std::wstring& program,
                                        const std::vector<std::pair<int, std::vector<std::wstring>>>& found) {
  // The build visits all kScriptCount scripts in order. Each one opens with a separator line,
  // followed either by its name and its own lines, or by a line naming the missing script under
  // Files.
  std::vector<std::wstring> lines;
  for (int i = 0; i < builder::kScriptCount; ++i) {
    lines.push_back(builder::kSeparatorLine);
    bool listed = false;
    // found pairs a script index with its lines. For example, {{0, {L"done!"}}} is graph.rc built
    // without a message, since graph.rc is index 0 in these tests.
    for (const auto& [index, body] : found) {
      if (index != i) continue;
      listed = true;
      lines.push_back(builder::ScriptFiles[i]);
      lines.insert(lines.end(), body.begin(), body.end());
    }
    if (!listed)
      lines.push_back(builder::JoinPath(program, std::wstring(L"Files\\") + builder::ScriptFiles[i]) +
                      L" not found !");
  }
  return lines;
}

TEST_F(BuildTest, TheFirstStringLineBecomesStringOneWhateverItsId) {
  // Strings are numbered by their order among the block's lines, from 1. The id written at the
  // start of a line is ignored, so IDS_SKIN 77 still gives string 1.
  Script("graph.rc",
         "#define IDS_SKIN 77\n"
         "STRINGTABLE\n"
         "BEGIN\n"
         "  IDS_SKIN \"BXW\"\n"
         "  5 \"second\"\n"
         "  6,\"joined\"\n"  // one token: no text, no string
         "  7 \"third one\"\n"
         "END\n");
  RunBuild();
  EXPECT_EQ(Log, ExpectedFrame(ProgramFolder(), {{0, {L"done!"}}}));
  const Bytes module = Output("graph.dll");
  // A single block, type 6 named 1, holds ids 0 to 15, and entry 0 stays empty.
  EXPECT_EQ(ResourceKeys(module), (std::vector<std::string>{Key(6, "1", 1049)}));
  const auto entries = StringEntries(ListResources(module)[0].second);
  ASSERT_EQ(entries.size(), 16u);
  EXPECT_EQ(entries[0], L"");
  EXPECT_EQ(entries[1], L"BXW");
  EXPECT_EQ(entries[2], L"second");
  EXPECT_EQ(entries[3], L"third one");
  for (std::size_t i = 4; i < 16; ++i) EXPECT_EQ(entries[i], L"") << i;
  EXPECT_EQ(UsedFiles, (std::vector<std::wstring>{L"graph.rc"}));
}

TEST_F(BuildTest, StringsBeyondTheFifteenthGoOnInTheNextBlocks) {
  for (const int count : {3, 15, 16, 17, 40}) {
    std::string text = "STRINGTABLE\nBEGIN\n";
    for (int i = 1; i <= count; ++i) text += "  ID" + std::to_string(i) + " \"s" + std::to_string(i) + "\"\n";
    Script("graph.rc", text + "END\n");
    RunBuild();
    const auto list = ListResources(Output("graph.dll"));
    // Since ids start at 1, count / 16 + 1 blocks are needed: 15 strings need one, 16 need two and
    // 40 need three.
    const std::size_t blocks = static_cast<std::size_t>(count) / 16 + 1;
    ASSERT_EQ(list.size(), blocks) << count;
    for (std::size_t b = 0; b < blocks; ++b) {
      EXPECT_EQ(list[b].first, Key(6, std::to_string(b + 1), 1049));
      const auto entries = StringEntries(list[b].second);
      ASSERT_EQ(entries.size(), 16u) << count;
      for (std::size_t k = 0; k < 16; ++k) {
        const std::size_t id = 16 * b + k;
        EXPECT_EQ(entries[k],
                  id >= 1 && id <= static_cast<std::size_t>(count) ? L"s" + std::to_wstring(id) : L"")
            << count << " strings, id " << id;
      }
    }
  }
}

TEST_F(BuildTest, ATooLongStringIsRefusedAndLaterStringsKeepTheirIds) {
  // BEGIN alone, without STRINGTABLE, opens the string block. The 70000-character string is
  // refused with a log line, but its id 2 stays taken, so "after" is still string 3.
  Script("graph.rc", "BEGIN\n A \"BXW\"\n B \"" + std::string(70000, 'x') + "\"\n C \"after\"\nEND\n");
  RunBuild();
  EXPECT_EQ(Log, ExpectedFrame(ProgramFolder(),
                               {{0, {L"string 2 is longer than 65535 characters, not stored !", L"done!"}}}));
  const auto entries = StringEntries(ListResources(Output("graph.dll"))[0].second);
  EXPECT_EQ(entries[1], L"BXW");
  EXPECT_EQ(entries[2], L"");
  EXPECT_EQ(entries[3], L"after");
}

TEST_F(BuildTest, RawDataLinesStoreTheirFilesUnderIdsOrNames) {
  const Bytes a = Pattern(300, 1), b = Pattern(40000, 2), c = Pattern(7, 3), d = Pattern(9, 4),
              e = Pattern(11, 5);
  PutFile("a.png", a);
  PutFile("b.png", b);
  PutFile("sub/c.png", c);
  PutFile("my pic.png", d);
  PutFile("d.png", e);
  PutFile("empty.bin", {});
  Script("icq.rc",
         "// definitions before and after their use\n"
         "EARLY RCDATA \"a.png\"\n"
         "#define EARLY 200\n"
         "#define HEX 0x7D\n"
         "#define X x7E\n"
         "#define DOLLAR $7F\n"
         "#define STRAY 12z\n"
         "#define ZERO 0\n"
         "#define BIG 70000\n"
         "EARLY RCDATA \"b.png\"\n"
         "HEX RCDATA a.png\n"
         "X RCDATA \"a.png\" trailing words\n"
         "DOLLAR\tRCDATA\t\"a.png\"\n"
         "STRAY RCDATA \"a.png\"\n"
         "0 RCDATA \"a.png\"\n"
         "-5 RCDATA \"a.png\"\n"
         "ZERO RCDATA \"a.png\"\n"
         "BIG RCDATA \"a.png\"\n"
         "Logo RCDATA \"a.png\"\n"
         "300 rcdata \"a.png\"\n"  // the keyword in small letters stores nothing
         "301 RCDATA \"dir//c.png\"\n"
         "302 RCDATA \"my pic.png\"\n"
         "303 RCDATA \"sub\\\\c.png\"\n"
         "304 RCDATA \"d.pngx\n"
         "305 RCDATA \"a.png\"\n"
         "305 RCDATA \"b.png\"\n"
         "306 RCDATA \"a.png\"\n"
         "306 RCDATA \"empty.bin\"\n"
         "   \n"
         "SOLO RCDATA\n");
  RunBuild();

  const std::wstring files = builder::JoinPath(ProgramFolder(), L"Files\\");
  const auto idLine = [](const std::wstring& token) {
    return L"resource id \"" + token + L"\" not found, write as string id !";
  };
  // Ids outside 1 to 65535 (0, -5, 70000), a stray value, and a name used before its #define are
  // each logged and stored as names. "dir//c.png" ends at the comment mark, and the unclosed
  // "\"dir" loses its last character, so the file looked for is di.
  EXPECT_EQ(Log,
            ExpectedFrame(ProgramFolder(), {{1,
                                             {idLine(L"EARLY"), idLine(L"STRAY"), idLine(L"0"), idLine(L"-5"),
                                              idLine(L"ZERO"), idLine(L"BIG"), idLine(L"Logo"),
                                              L"file \"" + files + L"di\" not found", L"done!"}}}));
  // Every file read is listed, in script order, once per line that reads it. Lines that stored
  // nothing, the small-letter rcdata and SOLO with no file, read nothing.
  EXPECT_EQ(UsedFiles, (std::vector<std::wstring>{
                           L"icq.rc",     L"a.png", L"b.png", L"a.png", L"a.png", L"a.png",    L"a.png",
                           L"a.png",      L"a.png", L"a.png", L"a.png", L"a.png", L"di",       L"my pic.png",
                           L"sub\\c.png", L"d.png", L"a.png", L"b.png", L"a.png", L"empty.bin"}));

  // Named resources sort by the system's name order; compare as a set.
  std::map<std::string, const Bytes*> expected = {
      {Key(10, "-5", 1049), &a},    {Key(10, "0", 1049), &a},    {Key(10, "BIG", 1049), &a},
      {Key(10, "EARLY", 1049), &a}, {Key(10, "LOGO", 1049), &a}, {Key(10, "STRAY", 1049), &a},
      {Key(10, "ZERO", 1049), &a},  {Key(10, "125", 1049), &a},  {Key(10, "126", 1049), &a},
      {Key(10, "127", 1049), &a},   {Key(10, "200", 1049), &b},  {Key(10, "302", 1049), &d},
      {Key(10, "303", 1049), &c},   {Key(10, "304", 1049), &e},  {Key(10, "305", 1049), &b}};
  const auto list = ListResources(Output("icq_pics.dll"));
  std::map<std::string, const Bytes*> got;
  for (const auto& [key, bytes] : list) got[key] = &bytes;
  ASSERT_EQ(got.size(), list.size());
  std::vector<std::string> gotKeys, expectedKeys;
  for (const auto& [key, bytes] : got) gotKeys.push_back(key);
  for (const auto& [key, bytes] : expected) expectedKeys.push_back(key);
  ASSERT_EQ(gotKeys, expectedKeys);
  // The bytes are compared too, not just the keys.
  for (const auto& [key, bytes] : expected) EXPECT_TRUE(*got[key] == *bytes) << key;
}

TEST_F(BuildTest, IconLinesStoreGroupsAndInsideABlockAreStrings) {
  // online.ico holds two images and away.ico one, so three icons are stored, numbered 50 to 52,
  // beside one group of type 14 for each ICON line.
  PutFile("online.ico", IconFile(2, 1));
  PutFile("away.ico", IconFile(1, 9));
  Script("jabber.rc",
         "ONLINE ICON \"online.ico\"\n"
         "310 ICON away.ico\n"
         "311 icon \"away.ico\"\n"
         "BEGIN\n"
         "312 ICON \"away.ico\"\n"  // inside BEGIN ... END: a string line with the text ICON
         "END\n");
  RunBuild();
  // jabber.rc is script 7. ONLINE has no #define, so it is logged and stored as a name, and "311
  // icon" in small letters stores nothing.
  EXPECT_EQ(Log, ExpectedFrame(ProgramFolder(),
                               {{7, {L"resource id \"ONLINE\" not found, write as string id !", L"done!"}}}));
  EXPECT_EQ(UsedFiles, (std::vector<std::wstring>{L"jabber.rc", L"online.ico", L"away.ico"}));
  EXPECT_EQ(ResourceKeys(Output("jabber_pics.dll")),
            (std::vector<std::string>{Key(3, "50", 1049), Key(3, "51", 1049), Key(3, "52", 1049),
                                      Key(6, "1", 1049), Key(14, "ONLINE", 1049), Key(14, "310", 1049)}));
  const auto list = ListResources(Output("jabber_pics.dll"));
  // In a string block, a line's second token is its text, so string 1 reads ICON.
  EXPECT_EQ(StringEntries(*FindResource(list, Key(6, "1", 1049)))[1], L"ICON");
}

TEST_F(BuildTest, UsedModeLeavesTemplateCopiesAndLogsTheSameLines) {
  PutFile("a.png", Pattern(100, 1));
  PutFile("i.ico", IconFile(1));
  // graph.rc also names an undefined id and a missing file, so both runs must log the same
  // failures.
  Script("graph.rc", "BEGIN\n 1 \"BXW\"\nEND\n1 RCDATA \"a.png\"\nX RCDATA \"gone.png\"\n");
  Script("sip.rc", "2 ICON \"i.ico\"\n");
  RunBuild();
  const std::vector<std::wstring> normalLog = Log;
  const std::vector<std::wstring> normalUsed = UsedFiles;
  EXPECT_NE(Output("graph.dll"), TemplateModule());

  Log.clear();
  // In used mode the log and the used files are the same as before, but each output is a plain
  // copy of the template. Only scripts that exist get one, so no icq_pics.dll appears.
  RunBuild(true);
  EXPECT_EQ(Log, normalLog);
  EXPECT_EQ(UsedFiles, normalUsed);
  EXPECT_EQ(Output("graph.dll"), TemplateModule());
  EXPECT_EQ(Output("sip_pics.dll"), TemplateModule());
  EXPECT_FALSE(resupdate_test::fs::exists(Folder() / "_skin" / "icq_pics.dll"));
  EXPECT_TRUE(LeftoverTempFiles().empty());
}

TEST_F(BuildTest, AMissingScriptLeavesItsOutputAsItWas) {
  const Bytes old = Pattern(50, 7);
  resupdate_test::fs::create_directories(Folder() / "_skin");
  resupdate_test::WriteBytes(Folder() / "_skin" / "icq_pics.dll", old);
  resupdate_test::fs::create_directories(Folder() / "Files" / "mra.rc");  // a folder is no script
  // In both modes, a missing script writes nothing: the old icq_pics.dll keeps its bytes, and no
  // file is used.
  for (const bool usedMode : {false, true}) {
    Log.clear();
    RunBuild(usedMode);
    EXPECT_EQ(Log, ExpectedFrame(ProgramFolder(), {}));
    EXPECT_EQ(Output("icq_pics.dll"), old);
    EXPECT_TRUE(UsedFiles.empty());
  }
}

TEST_F(BuildTest, NamesThatLeaveTheFilesFolderAreRefusedAndNothingIsRead) {
  const Bytes secret = Pattern(64, 9);
  resupdate_test::WriteBytes(Folder() / "secret.png", secret);
  PutFile("pics/ok.png", Pattern(5, 1));
  Script("irc.rc",
         "1 RCDATA \"..\\secret.png\"\n"
         "2 RCDATA \"pics\\..\\..\\secret.png\"\n"
         "3 ICON \"../secret.png\"\n"
         "4 RCDATA \"" +
             resupdate_test::fs::absolute(Folder() / "secret.png").string() +
             "\"\n"
             "5 RCDATA \"C:secret.png\"\n"
             "6 RCDATA \"pics\\..\\pics\\ok.png\"\n");
  RunBuild();
  const std::wstring absolute = resupdate_test::W(resupdate_test::fs::absolute(Folder() / "secret.png"));
  // irc.rc is script 3, and the absolute path is quoted as written. Only the sixth line, which
  // climbs out of pics and back in, is read and stored.
  EXPECT_EQ(Log, ExpectedFrame(ProgramFolder(), {{3,
                                                  {builder::OutsideFolderLine(L"..\\secret.png"),
                                                   builder::OutsideFolderLine(L"pics\\..\\..\\secret.png"),
                                                   builder::OutsideFolderLine(L"../secret.png"),
                                                   builder::OutsideFolderLine(absolute),
                                                   builder::OutsideFolderLine(L"C:secret.png"), L"done!"}}}));
  EXPECT_EQ(builder::OutsideFolderLine(L"..\\x.png"), L"file \"..\\x.png\" lies outside Files\\, not used !");
  EXPECT_EQ(UsedFiles, (std::vector<std::wstring>{L"irc.rc", L"pics\\..\\pics\\ok.png"}));
  EXPECT_EQ(ResourceKeys(Output("irc_pics.dll")), (std::vector<std::string>{Key(10, "6", 1049)}));
}

// An updater whose chosen operation fails with a given code.
class FailingUpdater : public builder::TResourceUpdater {
 public:
  // op picks which one of the four operations fails. The others pass through to the real updater.
  enum Op { kBegin, kUpdate, kIcon, kEnd };
  FailingUpdater(Op op, std::uint32_t code) : op_(op), code_(code) {}
  resupdate::TResUpdateHandle* Begin(const std::wstring& fileName) override {
    if (op_ != kBegin) return TResourceUpdater::Begin(fileName);
    common::SetLastError(code_);
    return nullptr;
  }
  resupdate::ResBool Update(resupdate::TResUpdateHandle* h, std::uint32_t type, const wchar_t* name,
                            const void* buffer, std::uint32_t size) override {
    // String blocks (type 6) still go through, so a failing update hits only the RCDATA data.
    if (op_ != kUpdate || type == 6) return TResourceUpdater::Update(h, type, name, buffer, size);
    common::SetLastError(code_);
    return resupdate::kResFalse;
  }
  std::int32_t LoadIconGroup(resupdate::TResUpdateHandle* h, const wchar_t* name,
                             std::span<const std::uint8_t> iconFile) override {
    if (op_ != kIcon) return TResourceUpdater::LoadIconGroup(h, name, iconFile);
    // Icon loading reports failure by returning the code rather than setting the last error.
    return static_cast<std::int32_t>(code_);
  }
  resupdate::ResBool End(resupdate::TResUpdateHandle* h, bool discard) override {
    // For kEnd, the real End is told to discard, so nothing is written, and then a failure is
    // reported.
    const resupdate::ResBool result = TResourceUpdater::End(h, op_ == kEnd ? true : discard);
    if (op_ != kEnd) return result;
    common::SetLastError(code_);
    return resupdate::kResFalse;
  }

 private:
  Op op_;
  std::uint32_t code_;
};

TEST_F(BuildTest, UpdaterFailuresAreReportedWithTheSystemsMessageAndNoDone) {
  // A module that cannot be opened for its update, or whose update cannot be written,
  // leaves the old module; one that could not be written ends the build as an error.
  PutFile("a.png", Pattern(10, 1));
  PutFile("i.ico", IconFile(1));
  Script("social.rc", "1 RCDATA \"a.png\"\n2 ICON \"i.ico\"\n3 RCDATA \"a.png\"\n");
  const std::wstring out = builder::JoinPath(ProgramFolder(), L"_skin\\social_pics.dll");
  const std::wstring denied = common::SystemErrorText(common::kErrorAccessDenied);
  const std::wstring full = common::SystemErrorText(common::kErrorDiskFull);
  struct Case {
    FailingUpdater::Op op;
    std::vector<std::wstring> lines;
    bool oldLeft;
    std::wstring error;
  };
  // With kBegin, only the open error is logged, without done!, and the old module stays. With
  // kUpdate, both RCDATA lines fail, but the rest is written. With kIcon, one line fails. With
  // kEnd, a FileError ends the build.
  const Case cases[] = {
      {FailingUpdater::kBegin, {L"cannot open \"" + out + L"\" for update: " + denied}, true, L""},
      {FailingUpdater::kUpdate,
       {L"cannot store \"a.png\": " + denied, L"cannot store \"a.png\": " + denied, L"done!"},
       false,
       L""},
      {FailingUpdater::kIcon, {L"cannot store the icon \"i.ico\": " + denied, L"done!"}, false, L""},
      {FailingUpdater::kEnd, {}, true, L"Cannot create file \"" + out + L"\". " + full},
  };
  const Bytes oldModule = Pattern(90, 6);
  for (const Case& c : cases) {
    FailingUpdater failing(
        c.op, c.op == FailingUpdater::kEnd ? common::kErrorDiskFull : common::kErrorAccessDenied);
    Updater = &failing;
    Log.clear();
    resupdate_test::fs::create_directories(Folder() / "_skin");
    resupdate_test::WriteBytes(Folder() / "_skin" / "social_pics.dll", oldModule);
    std::wstring error;
    try {
      RunBuild();
    } catch (const common::FileError& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.error) << c.op;
    // With an error the build stops inside social.rc, so the later scripts' part of the frame is
    // never logged.
    if (c.error.empty()) {
      EXPECT_EQ(Log, ExpectedFrame(ProgramFolder(), {{6, c.lines}})) << c.op;
    }
    EXPECT_EQ(ScriptLog(Log, L"social.rc"), c.lines) << c.op;
    EXPECT_EQ(Output("social_pics.dll") == oldModule, c.oldLeft) << c.op;
  }
  EXPECT_NE(denied, L"");
  // A real icon file that is no icon file is reported too.
  PutFile("i.ico", Bytes{1, 2, 3});
  builder::TResourceUpdater real;
  Updater = &real;
  Log.clear();
  RunBuild();
  EXPECT_EQ(Log, ExpectedFrame(ProgramFolder(), {{6,
                                                  {L"cannot store the icon \"i.ico\": " +
                                                       common::SystemErrorText(common::kErrorInvalidData),
                                                   L"done!"}}}));
}

TEST_F(BuildTest, AnOutputThatCannotBeCreatedStopsTheBuild) {
  Script("graph.rc", "BEGIN\n 1 \"BXW\"\nEND\n");
  Script("icq.rc", "BEGIN\n 1 \"x\"\nEND\n");
  // A folder standing where graph.dll goes makes creating that file fail.
  resupdate_test::fs::create_directories(Folder() / "_skin" / "graph.dll");  // a folder in the way
  try {
    RunBuild();
    ADD_FAILURE() << "no error";
  } catch (const common::FileCreateError& e) {
    EXPECT_EQ(e.Message().rfind(L"Cannot create file \"", 0), 0u);
  }
  // The build stops at the first script, so icq.rc is never built.
  EXPECT_EQ(Log, (std::vector<std::wstring>{builder::kSeparatorLine, L"graph.rc"}));
  EXPECT_FALSE(resupdate_test::fs::exists(Folder() / "_skin" / "icq_pics.dll"));
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A picture larger than the memory the program has left (here a sparse file under a
// lowered address-space limit, in a child process): the build ends naming the file and
// the reason, and the old module stays.
TEST_F(BuildTest, APictureTooLargeToHoldEndsTheBuildNamingItsFileAndWhy) {
  Script("graph.rc", "BEGIN\n 1 \"BXW\"\nEND\n1 RCDATA \"small.png\"\n");
  PutFile("small.png", Bytes(100, 7));
  RunBuild();
  const Bytes old = Output("graph.dll");
  Script("graph.rc", "BEGIN\n 1 \"BXW\"\nEND\n1 RCDATA \"big.png\"\n");
  // The 700 MiB picture is a sparse file, so the disk need not hold its size.
  resupdate_test::fs::resize_file(PutFile("big.png", {}), 700ull << 20);
  const auto buildWithLittleRoom = [this] {
    long pages = 0;
    // The first field of statm is the process's total size, in pages.
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    // The limit is the current size in bytes plus 256 MiB, too little to hold the 700 MiB picture.
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
    const rlimit limit{room, room};
    ::setrlimit(RLIMIT_AS, &limit);
    try {
      RunBuild();
    } catch (const common::FileOpenError& e) {
      const std::wstring& m = e.Message();
      std::fprintf(stderr, "%s\n", std::string(m.begin(), m.end()).c_str());
      // Exit code 3, with the message on stderr, lets the parent match the FileOpenError against
      // its pattern. A build that succeeds exits 0 and fails the test.
      std::exit(3);
    }
    std::exit(0);
  };
  EXPECT_EXIT(buildWithLittleRoom(),
      testing::ExitedWithCode(3), "Cannot open file \".*big\\.png\"\\. .+");
  EXPECT_EQ(Output("graph.dll"), old);
}
#endif

TEST_F(BuildTest, ScriptsAreReadInEveryEncodingTheirMarkAnnounces) {
  // CRLF, U+2028 and a lone LF all end lines here, and the non-ASCII letters show whether the
  // decoding was right.
  const std::wstring text = L"BEGIN\r\n 1 \"\u0411XW\"\u2028 2 \"\u00e9t\u00e9\"\nEND";
  std::vector<Bytes> files;
  // UTF-16 little- and big-endian, each starting with its byte order mark.
  Bytes le{0xFF, 0xFE}, be{0xFE, 0xFF};
  for (const wchar_t c : text) {
    le.push_back(static_cast<std::uint8_t>(c & 0xFF));
    le.push_back(static_cast<std::uint8_t>(c >> 8));
    be.push_back(static_cast<std::uint8_t>(c >> 8));
    be.push_back(static_cast<std::uint8_t>(c & 0xFF));
  }
  // UTF-8 with its three-byte mark.
  const std::string utf8 = "\xEF\xBB\xBF" + common::WideToUtf8(text);
  for (const Bytes& bytes : {le, be, Bytes(utf8.begin(), utf8.end())}) {
    PutFile("graph.rc", bytes);
    RunBuild();
    const auto entries = StringEntries(ListResources(Output("graph.dll"))[0].second);
    EXPECT_EQ(entries[1], L"\u0411XW");
    EXPECT_EQ(entries[2], L"\u00e9t\u00e9");
  }
}

// A name as ListResources gives it.
std::string NameKey(std::wstring_view name) { return common::WideToUtf8(name); }

#ifdef _WIN32
// The bytes the loader finds for a name of RT_RCDATA, or nothing.
std::optional<Bytes> LoaderFinds(HMODULE module, const std::wstring& name) {
  // An absent name gives nullopt; a found one is copied out with the size the loader reports.
  const HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10));
  if (!found) return std::nullopt;
  const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
  return Bytes(data, data + SizeofResource(module, found));
}
#endif

TEST_F(BuildTest, NamesAreStoredAsTheLoaderUpperCasesThemAndFoundInAnyCase) {
  // The loader upper-cases the name it looks for and searches the stored names in code
  // unit order: one stored "b" among capitals hid "BB" and "C". A small letter that it
  // upper-cases and a table of a few alphabets missed left its name unfindable.
  struct Name {
    // written is the script's spelling, stored is the name expected in the module, and askedAs is
    // a further spelling the loader must find it under.
    std::wstring written, stored, askedAs;
  };
  const Name names[] = {
      {L"AA", L"AA", L"aa"},
      {L"AB", L"AB", L"aB"},
      {L"b", L"B", L"b"},
      {L"BB", L"BB", L"Bb"},
      {L"C", L"C", L"c"},
      {L"Logo", L"LOGO", L"lOGo"},
      {L"caf\u00e9", L"CAF\u00c9", L"Caf\u00e9"},
      {L"\u0431\u0443\u043a\u0432\u0430", L"\u0411\u0423\u041a\u0412\u0410",
       L"\u0411\u0443\u043a\u0432\u0430"},
      {L"\u0180x\u01C6", L"\u0243X\u01C4", L"\u0243x\u01C6"},
      {L"\u0259\u1EA1\u1F00", L"\u018F\u1EA0\u1F08", L"\u018F\u1EA1\u1F08"},
      {L"\u2170\u24D0\u2D00", L"\u2160\u24B6\u10A0", L"\u2170\u24B6\u2D00"},
      {L"\u2C30\uAB70", L"\u2C00\u13A0", L"\u2C00\uAB70"},
  };
  // Each name's file has its own size and pattern, so a lookup that finds the wrong resource shows
  // up.
  const auto FileOfName = [](std::size_t i) { return Pattern(20 + i, 40 + static_cast<std::uint32_t>(i)); };
  std::wstring script;
  std::map<std::string, Bytes> expected;
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const std::string file = "n" + std::to_string(i) + ".png";
    PutFile(file, FileOfName(i));
    expected[Key(10, NameKey(names[i].stored), 1049)] = FileOfName(i);
    script += names[i].written + L" RCDATA \"" + common::Utf8ToWide(file) + L"\"\n";
  }
  // Two cases of one name are one resource: the later line replaces the earlier.
  PutFile("m1.png", Pattern(5, 1));
  PutFile("m2.png", Pattern(6, 2));
  expected[Key(10, "MIXED", 1049)] = Pattern(6, 2);
  script += L"mixed RCDATA m1.png\nMixed RCDATA m2.png\n";
  PutFile("i.ico", IconFile(1));
  script += L"online ICON i.ico\n";
  const std::string utf8 = "\xEF\xBB\xBF" + common::WideToUtf8(script);
  PutFile("graph.rc", Bytes(utf8.begin(), utf8.end()));
  RunBuild();

  std::map<std::string, Bytes> got;
  for (const auto& [key, bytes] : ListResources(Output("graph.dll")))
    if (key.rfind("10/", 0) == 0) got[key] = bytes;
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(FindResource(ListResources(Output("graph.dll")), Key(14, "ONLINE", 1049)));
#ifdef _WIN32
  HMODULE module =
      LoadLibraryExW((Folder() / "_skin" / "graph.dll").wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  // Each name must be found under all three of its spellings.
  for (std::size_t i = 0; i < std::size(names); ++i)
    for (const std::wstring& asked : {names[i].written, names[i].stored, names[i].askedAs})
      EXPECT_EQ(LoaderFinds(module, asked), FileOfName(i)) << NameKey(asked);
  // The icon group stored as ONLINE is found when asked for as Online too.
  EXPECT_NE(FindResourceW(module, L"Online", MAKEINTRESOURCEW(14)), nullptr);
  FreeLibrary(module);
#endif
}

TEST_F(BuildTest, SmallLettersTheLoaderLeavesAreStoredAsWritten) {
  // Stored as the capitals other tables give them (I, Sigma, Mu, S), these names were
  // found under no spelling: the loader leaves these letters as they are in the name it
  // is asked for. Each is built alone, so that its lookup depends on its own spelling.
  struct Name {
    std::wstring written, stored;
  };
  // In each stored name, only the ASCII letter is made a capital and the special small letter is
  // kept as written.
  const Name names[] = {
      {L"\u0131d", L"\u0131D"}, {L"\u03C2x", L"\u03C2X"}, {L"\u00B5m", L"\u00B5M"}, {L"\u017Fs", L"\u017FS"}};
  const Bytes picture = Pattern(12, 3);
  PutFile("a.png", picture);
  for (const Name& name : names) {
    const std::string utf8 = "\xEF\xBB\xBF" + common::WideToUtf8(name.written + L" RCDATA a.png\n");
    PutFile("graph.rc", Bytes(utf8.begin(), utf8.end()));
    RunBuild();
    EXPECT_EQ(ResourceKeys(Output("graph.dll")),
              (std::vector<std::string>{Key(10, NameKey(name.stored), 1049)}))
        << NameKey(name.written);
#ifdef _WIN32
    HMODULE module = LoadLibraryExW((Folder() / "_skin" / "graph.dll").wstring().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(LoaderFinds(module, name.written), picture) << NameKey(name.written);
    FreeLibrary(module);
#endif
  }
}

// A long text as a log line quotes it: its first and last 120 characters.
std::wstring Ends(const std::wstring& text) {
  // The text must have at least 120 characters. It keeps the first and last 120, joined by an
  // ellipsis.
  return text.substr(0, 120) + L"\u2026" + text.substr(text.size() - 120);
}

TEST_F(BuildTest, LogLinesQuoteLongNamesByTheirEnds) {
  // The log wraps each line as one unbroken text, in time that grows with the square
  // of its length: a line quoting a name of 64 KB took 24 s.
  PutFile("a.png", Pattern(10, 1));
  // All three texts run well past 241 characters, so every log line quotes only their ends. The
  // missing file is quoted with the Files folder in front.
  const std::wstring missing = L"start" + std::wstring(20000, L'm') + L"end.png";
  const std::wstring name = L"NAME" + std::wstring(20000, L'N') + L"TAIL";
  const std::wstring outside = L"..\\" + std::wstring(20000, L'o') + L".png";
  Script("graph.rc", common::WideToUtf8(L"1 RCDATA \"" + missing + L"\"\n" + name + L" RCDATA a.png\n" +
                                        L"2 RCDATA \"" + outside + L"\"\n"));
  RunBuild();
  const std::wstring files = builder::JoinPath(ProgramFolder(), L"Files\\");
  EXPECT_EQ(Log, ExpectedFrame(
                     ProgramFolder(),
                     {{0,
                       {L"file \"" + Ends(files + missing) + L"\" not found",
                        L"resource id \"" + Ends(name) + L"\" not found, write as string id !",
                        L"file \"" + Ends(outside) + L"\" lies outside Files\\, not used !", L"done!"}}}));
  // The name itself is stored whole.
  EXPECT_TRUE(FindResource(ListResources(Output("graph.dll")), Key(10, NameKey(name), 1049)));
}

TEST_F(BuildTest, OverLongNamesAreRefusedLineByLineAndTheRestIsStored) {
  // The module holds a name's length in 16 bits; a longer one lost every resource of
  // the script when the module was written. No path is longer than 32767 characters.
  const Bytes a = Pattern(10, 1);
  PutFile("a.png", a);
  // 65535 is the longest name the 16-bit length holds, one more is refused, and 32768 is one past
  // the longest path.
  const std::wstring longest(65535, L'L'), tooLong(65536, L'T'), tooLongFile(32768, L'f');
  Script("graph.rc", common::WideToUtf8(L"1 RCDATA a.png\n" + tooLong + L" RCDATA a.png\n" + longest +
                                        L" RCDATA a.png\n" + tooLong + L" ICON a.png\n3 RCDATA \"" +
                                        tooLongFile + L"\"\n4 RCDATA a.png\n"));
  RunBuild();
  // The same line is logged twice: once for the RCDATA line and once for the ICON line.
  const std::wstring refusedName =
      L"resource name \"" + Ends(tooLong) + L"\" is longer than 65535 characters, not stored !";
  EXPECT_EQ(
      Log,
      ExpectedFrame(
          ProgramFolder(),
          {{0,
            {refusedName, L"resource id \"" + Ends(longest) + L"\" not found, write as string id !",
             refusedName, L"file \"" + Ends(tooLongFile) + L"\" is longer than 32767 characters, not used !",
             L"done!"}}}));
  EXPECT_EQ(UsedFiles, (std::vector<std::wstring>{L"graph.rc", L"a.png", L"a.png", L"a.png"}));
  // The named resource sorts before the ids.
  EXPECT_EQ(
      ResourceKeys(Output("graph.dll")),
      (std::vector<std::string>{Key(10, NameKey(longest), 1049), Key(10, "1", 1049), Key(10, "4", 1049)}));
}

}  // namespace
}  // namespace builder_test
