// What a build reads and the mover moves when a name leads somewhere else: a link out
// of Files, a device, a pipe. Natively and under Wine the same cases run, under Wine on
// Linux links and pipes, which Wine follows without showing them as links.
#include <gtest/gtest.h>

#include <algorithm>

#include "builder/log_lines.h"
#include "builder/skin_files.h"
#include "builder/used_files.h"
#include "common/text_codec.h"
#include "tests/builder/build_test_support.h"

namespace builder_test {
namespace {

namespace fs = resupdate_test::fs;
using resupdate_test::Key;
using resupdate_test::ListResources;
using resupdate_test::Pattern;
using resupdate_test::ReadBytes;
using resupdate_test::ResourceKeys;

// Lists every entry below folder that is not a folder, relative to it, with forward slashes and
// sorted, so a listing compares equal whatever order the directory yields; the iterator throws if
// folder does not exist.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), folder).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

// The mover copies and deletes the name in this form, so ".." never passes a link.
TEST(SourceNames, NamesAreReadAsTheSystemReadsThemAndDevicesInAnyPart) {
  // Forward slashes become backslashes, "." parts and doubled or trailing separators drop, and
  // ".." removes the part before it. A part of dots followed by more dots or spaces counts as
  // "..", as "...\\" and ".. \\" show, while "a..b" stays a plain name. Any climb above the top,
  // as in "..\\a" or "a\\..\\..\\b", gives an empty name.
  const std::pair<const wchar_t*, const wchar_t*> normalized[] = {
      {L"a.png", L"a.png"},     {L"pics/x.png", L"pics\\x.png"},
      {L"a\\.\\b", L"a\\b"},    {L"a\\..\\b", L"b"},
      {L"a\\...\\b", L"b"},     {L"a\\.. \\b", L"b"},
      {L"a\\\\b\\", L"a\\b"},   {L"..\\a", L""},
      {L"a\\..\\..\\b", L""},   {L".", L""},
      {L"a..b\\c", L"a..b\\c"},
  };
  for (const auto& [name, expected] : normalized) EXPECT_EQ(builder::NormalizedName(name), expected) << name;
  for (const wchar_t* device :
       {L"con", L"CON.png", L"Con  .x.y", L"LPT9", L"com\u00B3", L"CONIN$", L"a\\nul\\b"})
    EXPECT_TRUE(builder::IsDeviceName(device)) << device;
  // Only whole reserved names count: a longer word, "com10", "lpt" with no digit, a leading space,
  // "nul2" or "aux_1" are ordinary files.
  for (const wchar_t* file : {L"console", L"com10", L"lpt", L"xcon", L" con", L"nul2.png", L"aux_1"})
    EXPECT_FALSE(builder::IsDeviceName(file)) << file;
}

// Files\ beside outside\: one link to a file out there, one to a folder out there, one
// to an icon out there, and one to a file inside Files\.
class LinkedSkin : public LinkTest {
 protected:
  // The four outside files get their contents before the links are made. If any link fails, the
  // test is skipped rather than failed.
  void SetUp() override {
    LinkTest::SetUp();
    fs::create_directories(Outside() / "pics");
    resupdate_test::WriteBytes(Outside() / "secret.png", secret);
    resupdate_test::WriteBytes(Outside() / "pics" / "x.png", secretPicture);
    resupdate_test::WriteBytes(Outside() / "secret.ico", IconFile(1, 7));
    PutFile("real.png", real);
    if (!MakeLink(Outside() / "secret.png", Files() / "link.png") ||
        !MakeLink(Outside() / "pics", Files() / "pics", true) ||
        !MakeLink(Outside() / "secret.ico", Files() / "out.ico") ||
        !MakeLink(Files() / "real.png", Files() / "alias.png"))
      GTEST_SKIP() << "no symbolic links here";
  }
  fs::path Outside() const { return Folder() / "outside"; }
  fs::path Files() const { return Folder() / "Files"; }
  // Checks the bytes of each outside file and that the listing holds exactly these three, so a
  // deletion, a write through a link or a new file out there each fails here.
  void ExpectOutsideUntouched() const {
    EXPECT_EQ(ReadBytes(Outside() / "secret.png"), secret);
    EXPECT_EQ(ReadBytes(Outside() / "pics" / "x.png"), secretPicture);
    EXPECT_EQ(ReadBytes(Outside() / "secret.ico"), IconFile(1, 7));
    EXPECT_EQ(FilesUnder(Outside()), (std::vector<std::string>{"pics/x.png", "secret.ico", "secret.png"}));
  }

  const Bytes secret = Pattern(40, 9), secretPicture = Pattern(50, 8), real = Pattern(60, 1);
};

// Each refused line gets one outside-folder line in script order, and only resource 5 is built.
TEST_F(LinkedSkin, ABuildRefusesEveryLinkBelowFiles) {
  // Also one that leads back into Files: where it leads may change between a check and
  // the read, as the folder on the way does.
  Script("icq.rc",
         "1 RCDATA \"link.png\"\n"
         "2 RCDATA \"pics\\x.png\"\n"
         "3 ICON \"out.ico\"\n"
         "NAMED RCDATA \"link.png\"\n"  // refused before its name is looked at
         "4 RCDATA \"alias.png\"\n"
         "5 RCDATA \"real.png\"\n");
  RunBuild();
  // "NAMED" appears as a second link.png line, so a refused name is logged and dropped before its
  // resource name is handled.
  EXPECT_EQ(ScriptLog(Log, L"icq.rc"),
            (std::vector<std::wstring>{
                builder::OutsideFolderLine(L"link.png"), builder::OutsideFolderLine(L"pics\\x.png"),
                builder::OutsideFolderLine(L"out.ico"), builder::OutsideFolderLine(L"link.png"),
                builder::OutsideFolderLine(L"alias.png"), L"done!"}));
  // Refused names are not recorded as used, so only the script and real.png are left for the
  // mover.
  EXPECT_EQ(UsedFiles, (std::vector<std::wstring>{L"icq.rc", L"real.png"}));
  const auto list = ListResources(Output("icq_pics.dll"));
  // Asserted first, so list[0] below is read only when exactly one resource was built.
  ASSERT_EQ(ResourceKeys(Output("icq_pics.dll")), (std::vector<std::string>{Key(10, "5", 1049)}));
  EXPECT_EQ(list[0].second, real);
}

// The build refuses alias.png, so the used-files mode records only the script. MoveUsedFiles is
// then called directly with the names a build would refuse, including a forward-slash spelling of
// pics\x.png.
TEST_F(LinkedSkin, TheMoverLeavesLinksAndNeverTouchesWhatTheyLeadTo) {
  Script("icq.rc", "4 RCDATA \"alias.png\"\n");
  builder::RunUsedFilesMode(Context());
  EXPECT_EQ(UsedFiles, (std::vector<std::wstring>{L"icq.rc"}));

  // Names that the build refuses reach the mover no further. A link stays where it is,
  // and so does the file it leads to, which Wine would delete through it.
  Log.clear();
  builder::MoveUsedFiles(ProgramFolder(),
                         {L"alias.png", L"link.png", L"pics\\x.png", L"out.ico", L"pics/x.png"},
                         [this](const std::wstring& line) { Log.push_back(line); });
  // The count line covers all five names given, and each one then gets a linked-file line instead
  // of a move.
  EXPECT_EQ(Log, (std::vector<std::wstring>{
                     L"UsedFiles.Count = 5", builder::LinkedFileLine(L"alias.png"),
                     builder::LinkedFileLine(L"link.png"), builder::LinkedFileLine(L"pics\\x.png"),
                     builder::LinkedFileLine(L"out.ico"), builder::LinkedFileLine(L"pics/x.png")}));
  // The alias link and its target still read as the real bytes, so neither was moved or emptied.
  EXPECT_EQ(ReadBytes(Files() / "alias.png"), real);
  EXPECT_EQ(ReadBytes(Files() / "real.png"), real);
  ExpectOutsideUntouched();
  // IsListed checks that the link itself is still listed in Files, not only what it leads to.
  for (const char* link : {"link.png", "pics", "out.ico"}) EXPECT_TRUE(IsListed(Files() / link)) << link;
  EXPECT_EQ(FilesUnder(Folder() / "UsedFiles"), (std::vector<std::string>{"icq.rc"}));
}

TEST_F(LinkTest, TheMoverWritesThroughNoLinkInUsedFiles) {
  const fs::path outside = Folder() / "outside";
  const Bytes theirs = Pattern(30, 4);
  fs::create_directories(outside / "dest");
  resupdate_test::WriteBytes(outside / "c.png", theirs);
  if (!MakeLink(outside / "dest", Folder() / "UsedFiles" / "pics", true) ||
      !MakeLink(outside / "c.png", Folder() / "UsedFiles" / "c.png"))
    GTEST_SKIP() << "no symbolic links here";
  PutFile("pics/b.png", Pattern(10, 1));
  PutFile("c.png", Pattern(10, 2));
  const std::string script = "1 RCDATA \"pics\\b.png\"\n2 RCDATA \"c.png\"\n";
  Script("mra.rc", script);
  builder::RunUsedFilesMode(Context());
  // Only the last two lines are compared, since the build's own lines come first.
  EXPECT_EQ(std::vector<std::wstring>(Log.end() - 2, Log.end()),
            (std::vector<std::wstring>{builder::LinkedFileLine(L"pics\\b.png"),
                                       builder::LinkedFileLine(L"c.png")}));
  EXPECT_TRUE(fs::is_empty(outside / "dest"));
  EXPECT_EQ(ReadBytes(outside / "c.png"), theirs);
  EXPECT_EQ(ReadBytes(Folder() / "Files" / "pics" / "b.png"), Pattern(10, 1));
  EXPECT_EQ(ReadBytes(Folder() / "Files" / "c.png"), Pattern(10, 2));
  EXPECT_EQ(ReadBytes(Folder() / "UsedFiles" / "mra.rc"), Bytes(script.begin(), script.end()));
}

// Only names below Files are checked for links. Files itself may be one: the build reads through
// it, and the mover empties the folder it leads to.
TEST_F(LinkTest, AFilesFolderThatIsALinkHoldsWhatLiesWhereItLeads) {
  const fs::path elsewhere = Folder() / "elsewhere";
  fs::create_directories(elsewhere / "pics");
  resupdate_test::WriteBytes(elsewhere / "pics" / "a.png", Pattern(20, 3));
  const std::string script = "1 RCDATA \"pics\\a.png\"\n";
  resupdate_test::WriteBytes(elsewhere / "jabber.rc", Bytes(script.begin(), script.end()));
  if (!MakeLink(elsewhere, Folder() / "Files", true)) GTEST_SKIP() << "no symbolic links here";
  RunBuild();
  EXPECT_EQ(ScriptLog(Log, L"jabber.rc"), (std::vector<std::wstring>{L"done!"}));
  EXPECT_EQ(ListResources(Output("jabber_pics.dll"))[0].second, Pattern(20, 3));
  builder::RunUsedFilesMode(Context());
  EXPECT_EQ(FilesUnder(Folder() / "UsedFiles"), (std::vector<std::string>{"jabber.rc", "pics/a.png"}));
  // An empty pics folder may stay in elsewhere, since FilesUnder lists no folders.
  EXPECT_EQ(FilesUnder(elsewhere), std::vector<std::string>{});
}

// Every device line reuses ID 8, already given to a.png, so a device that was read would replace
// that resource.
TEST_F(BuildTest, DeviceNamesAreRefusedAndTheRestOfTheBuildGoesOn) {
  const Bytes a = Pattern(30, 1), b = Pattern(31, 2), c = Pattern(32, 3);
  PutFile("a.png", a);
  PutFile("b.png", b);
  PutFile("console.png", c);  // names that only begin like a device are files
  PutFile("com10.png", c);
  PutFile("lpt.png", c);
  const std::vector<std::wstring> devices = {L"NUL.png",        L"CON",       L"lpt1",    L"aux.txt",
                                             L"com1.ico",       L"Prn.",      L"conout$", L"COM\u00B9",
                                             L"pics\\Con .png", L"nul\\a.png"};
  std::string script =
      "\xEF\xBB\xBF"
      "1 RCDATA \"a.png\"\n8 RCDATA \"a.png\"\n";
  for (const std::wstring& device : devices) {
    // Names ending in .ico go in as ICON lines, so the icon path refuses devices too.
    const bool icon = device.ends_with(L".ico");
    script += "8 " + std::string(icon ? "ICON" : "RCDATA") + " \"" + common::WideToUtf8(device) + "\"\n";
  }
  script += "9 RCDATA \"b.png\"\n10 RCDATA \"console.png\"\n11 RCDATA \"com10.png\"\n12 RCDATA \"lpt.png\"\n";
  Script("graph.rc", script);
  Script("icq.rc", "1 RCDATA \"b.png\"\n");
  RunBuild();

  std::vector<std::wstring> refused;
  for (const std::wstring& device : devices) refused.push_back(builder::NotDiskFileLine(device));
  refused.push_back(L"done!");
  EXPECT_EQ(ScriptLog(Log, L"graph.rc"), refused);
  EXPECT_EQ(ScriptLog(Log, L"icq.rc"), (std::vector<std::wstring>{L"done!"}));
  // a.png appears twice because two lines name it. No device name is recorded, and console, com10
  // and lpt are.
  EXPECT_EQ(UsedFiles, (std::vector<std::wstring>{L"graph.rc", L"a.png", L"a.png", L"b.png", L"console.png",
                                                  L"com10.png", L"lpt.png", L"icq.rc", L"b.png"}));
  const auto list = ListResources(Output("graph.dll"));
  // Keys 1, 8 and 9 to 12 only: the ICON line for com1.ico adds no icon resource.
  ASSERT_EQ(ResourceKeys(Output("graph.dll")),
            (std::vector<std::string>{Key(10, "1", 1049), Key(10, "8", 1049), Key(10, "9", 1049),
                                      Key(10, "10", 1049), Key(10, "11", 1049), Key(10, "12", 1049)}));
  EXPECT_EQ(list[1].second, a);  // not emptied by "NUL.png"
  EXPECT_EQ(ListResources(Output("icq_pics.dll"))[0].second, b);
}

// A pipe is named twice, once as RCDATA and once as ICON, and both must be refused. If the link to
// a device cannot be made, its script line and log line are both left out.
TEST_F(LinkTest, PipesAndLinksToDevicesAreNoDiskFiles) {
  PutFile("a.png", Pattern(30, 1));
  if (!MakePipe(Folder() / "Files" / "pipe.png")) GTEST_SKIP() << "no pipes here";
  const bool nullLink = MakeDeviceLink(Folder() / "Files" / "null.png");
  Script("sip.rc", "1 RCDATA \"pipe.png\"\n2 ICON \"pipe.png\"\n" +
                       std::string(nullLink ? "3 RCDATA \"null.png\"\n" : "") + "4 RCDATA \"a.png\"\n");
  RunBuild();
  std::vector<std::wstring> expected = {builder::NotDiskFileLine(L"pipe.png"),
                                        builder::NotDiskFileLine(L"pipe.png")};
  if (nullLink) expected.push_back(builder::NotDiskFileLine(L"null.png"));
  expected.push_back(L"done!");
  EXPECT_EQ(ScriptLog(Log, L"sip.rc"), expected);
  EXPECT_EQ(ResourceKeys(Output("sip_pics.dll")), (std::vector<std::string>{Key(10, "4", 1049)}));

  Log.clear();
  // The mover, given the pipe directly, refuses it too and leaves it listed in Files.
  builder::MoveUsedFiles(ProgramFolder(), {L"pipe.png"},
                         [this](const std::wstring& line) { Log.push_back(line); });
  EXPECT_EQ(Log.back(), builder::NotDiskFileLine(L"pipe.png"));
  EXPECT_TRUE(IsListed(Folder() / "Files" / "pipe.png"));
}

}  // namespace
}  // namespace builder_test
