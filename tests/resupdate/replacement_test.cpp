// Replacing a module or a saved file keeps what the file is beyond its bytes: its
// attributes, the symbolic link that leads to it, the hard links that share it; and a
// failure on the way still leaves the old content whole under every name.
#include <gtest/gtest.h>

#include "builder/resupdate/res_update.h"
#include "common/file_system.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "tests/common/file_failures.h"
#include "tests/resupdate/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace resupdate_test {
namespace {

using namespace resupdate;

class ReplacementTest : public UpdaterTest {};

const Bytes& NewResource() {
  static const Bytes bytes = Pattern(700, 5);
  return bytes;
}

// The two users of the replacement: the updater (adding a resource) and the plain
// content replacement of the layout editor's save.
struct Writer {
  const char* what;
  std::function<bool(const fs::path&)> replace;
  std::function<bool(const Bytes&)> isNew;
};

std::vector<Writer> Writers() {
  return {
      {"resource update",
       [](const fs::path& path) {
         TResUpdateHandle* h = BeginResourceUpdate(W(path).c_str(), kResFalse);
         if (h == nullptr) return false;
         UpdateResourceEntry(h, ResourceIdArg(10), ResourceIdArg(7), 1049, NewResource().data(), 700);
         return EndResourceUpdate(h, kResFalse) == kResTrue;
       },
       [](const Bytes& bytes) {
         return ListResources(bytes) == ResourceList{{"10/7/1049", NewResource()}};
       }},
      {"content replacement",
       [](const fs::path& path) {
         return common::ReplaceFileContent(W(path), NewResource().data(), NewResource().size());
       },
       [](const Bytes& bytes) { return bytes == NewResource(); }},
  };
}

#ifdef _WIN32
std::uint32_t Attributes(const fs::path& path) { return GetFileAttributesW(path.wstring().c_str()); }
#else
std::uint32_t Attributes(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
#endif

void SetAttributes(const fs::path& path, std::uint32_t attributes) {
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesW(path.wstring().c_str(), attributes));
#else
  ASSERT_EQ(::chmod(path.c_str(), attributes), 0);
#endif
}

// Lets the test folder go, whatever a case left read-only in it.
void MakeWritable(const fs::path& path) {
#ifdef _WIN32
  SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
#else
  ::chmod(path.c_str(), 0644);
#endif
}

TEST_F(ReplacementTest, TheFileKeepsItsAttributes) {
#ifdef _WIN32
  const std::uint32_t kept[] = {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE};
#else
  const std::uint32_t kept[] = {0604, 0640};
#endif
  for (const Writer& writer : Writers()) {
    for (const std::uint32_t attributes : kept) {
      SCOPED_TRACE(std::string(writer.what) + " " + std::to_string(attributes));
      const fs::path path = Put("t.dll", TemplateModule());
      SetAttributes(path, attributes);
      ASSERT_TRUE(writer.replace(path)) << "error " << common::GetLastError();
      EXPECT_TRUE(writer.isNew(ReadBytes(path)));
      EXPECT_EQ(Attributes(path), attributes);
      EXPECT_TRUE(LeftoverTempFiles().empty());
      MakeWritable(path);
    }
  }
}

// A read-only file stays as it is, though this process could write it (Wine run as root
// writes read-only files, and root any file): every replacement refuses it before it
// creates anything, in either mode.
TEST_F(ReplacementTest, AReadOnlyFileIsNotReplaced) {
#ifdef _WIN32
  const std::uint32_t readOnly[] = {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE,
                                    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN};
#else
  const std::uint32_t readOnly[] = {0444, 0555, 0066};
#endif
  std::vector<Writer> writers = Writers();
  writers.push_back({"replacement of the name",
                     [](const fs::path& path) {
                       common::FileReplacement r;
                       return r.Begin(W(path), common::FileReplacement::Mode::Name) &&
                              r.Output().Write(NewResource().data(), NewResource().size()) && r.Commit(true);
                     },
                     {}});
  for (const Writer& writer : writers) {
    for (const std::uint32_t attributes : readOnly) {
      SCOPED_TRACE(std::string(writer.what) + " " + std::to_string(attributes));
      const fs::path path = Put("t.dll", TemplateModule());
      SetAttributes(path, attributes);
      common::SetLastError(0);
      EXPECT_FALSE(writer.replace(path));
      EXPECT_EQ(common::GetLastError(), common::kErrorAccessDenied);
      MakeWritable(path);
      EXPECT_EQ(ReadBytes(path), TemplateModule());
      EXPECT_TRUE(LeftoverTempFiles().empty());
    }
  }
}

TEST_F(ReplacementTest, ALinkedFileIsReplacedUnderEveryName) {
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.what);
    // A hard link: both names share the new content.
    const fs::path first = Put("first.dll", TemplateModule());
    const fs::path second = Folder() / "second.dll";
    fs::create_hard_link(first, second);
    ASSERT_TRUE(writer.replace(first));
    EXPECT_TRUE(writer.isNew(ReadBytes(first)));
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
    EXPECT_TRUE(LeftoverTempFiles().empty());
    // Still one file: a change under one name shows under the other.
    WriteBytes(second, {1, 2, 3});
    EXPECT_EQ(ReadBytes(first), (Bytes{1, 2, 3}));
    fs::remove(second);
  }
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.what);
    // A symbolic link: it stays a link, and the file it names gets the content.
    const fs::path target = Put("target.dll", TemplateModule());
    const fs::path link = Folder() / "link.dll";
    std::error_code error;
    fs::create_symlink(target, link, error);
    if (error || !fs::is_symlink(link)) {
      GTEST_SKIP() << "this system makes no symbolic links here (" << error.message() << ")";
    }
    ASSERT_TRUE(writer.replace(link));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(writer.isNew(ReadBytes(target)));
    EXPECT_TRUE(LeftoverTempFiles().empty());
    fs::remove(link);
  }
}

#ifdef RESUPDATE_LINK_FIXTURE
// A link that the host made: replacing through it must update the file it names (were
// the link itself replaced, the target would keep its old bytes).
TEST_F(ReplacementTest, AHostLinkLeadsToTheReplacedFile) {
  const fs::path folder = RESUPDATE_LINK_FIXTURE;
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.what);
    WriteBytes(folder / "target.dll", TemplateModule());
    ASSERT_TRUE(writer.replace(folder / "link.dll"));
    EXPECT_TRUE(writer.isNew(ReadBytes(folder / "target.dll")));
    EXPECT_EQ(ReadBytes(folder / "link.dll"), ReadBytes(folder / "target.dll"));
  }
  fs::remove(folder / "target.dll");
}
#endif

// Given the name mode, a replacement gives the name a file of its own: a symbolic link
// found there is replaced, not written through, and a hard link parts from its other names.
TEST_F(ReplacementTest, TheNameModeReplacesTheNameAndNothingItLeadsTo) {
  struct Case {
    const char* what;
    std::function<bool(const fs::path& name, const fs::path& other)> make;
  } cases[] = {
      {"a symbolic link",
       [](const fs::path& name, const fs::path& other) { return MakeSymbolicLink(other, name); }},
      {"a hard link",
       [](const fs::path& name, const fs::path& other) {
         std::error_code error;
         fs::create_hard_link(other, name, error);
         return !error;
       }},
      {"a plain file",
       [](const fs::path& name, const fs::path&) {
         WriteBytes(name, TemplateModule());
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path other = Put("other.dll", TemplateModule()), name = Folder() / "name.dll";
    ASSERT_TRUE(c.make(name, other));
    common::FileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(W(name), common::FileReplacement::Mode::Name));
    EXPECT_EQ(replacement.TargetPath(), common::FullFileName(W(name)));
    ASSERT_TRUE(replacement.Output().Write(NewResource().data(), NewResource().size()));
    ASSERT_TRUE(replacement.Commit(true)) << "error " << common::GetLastError();
    EXPECT_EQ(ReadBytes(name), NewResource());
    EXPECT_EQ(ReadBytes(other), TemplateModule());
#ifndef _WIN32
    EXPECT_FALSE(fs::is_symlink(name));
#endif
    EXPECT_TRUE(LeftoverTempFiles().empty());
    fs::remove(name);
  }
}

// Another writer may fill the new file: the caller lets go of Output(), the updater
// rewrites the file at OutputPath() through a replacement of its own, and Commit puts
// that in place. Dropped uncommitted, it leaves the name as it was and nothing behind.
TEST_F(ReplacementTest, AnotherWriterMayFillTheOutput) {
  const Bytes data = Pattern(300, 8);
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit);
    const fs::path name = Put("skin.dll", Pattern(100, 9));
    {
      common::FileReplacement replacement;
      ASSERT_TRUE(replacement.Begin(W(name), common::FileReplacement::Mode::Name));
      const Bytes module = TemplateModule();
      ASSERT_TRUE(replacement.Output().Write(module.data(), module.size()));
      ASSERT_TRUE(replacement.Output().Close());
      Rewrite(fs::path(replacement.OutputPath()),
              [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 1049, data.data(), 300); });
      EXPECT_EQ(ReadBytes(name), Pattern(100, 9)) << "the name changes only at Commit";
      if (commit) {
        ASSERT_TRUE(replacement.Commit(true)) << "error " << common::GetLastError();
      }
    }
    if (commit) {
      EXPECT_EQ(ListResources(ReadBytes(name)), (ResourceList{{"10/1/1049", data}}));
    } else {
      EXPECT_EQ(ReadBytes(name), Pattern(100, 9));
    }
    EXPECT_TRUE(LeftoverTempFiles().empty());
  }
}

// What replacements of this name left when their process ended goes; what belongs to a
// process that still runs, is held open, or only looks like it, stays.
TEST_F(ReplacementTest, LeftoversOfEndedReplacementsAreRemovedAndNothingElse) {
  const std::string ended = std::to_string(EndedProcessId()),
                    running = std::to_string(common::CurrentProcessId());
  const fs::path module = Put("t.dll", TemplateModule());
  const std::vector<std::string> removed = {
      "t.dll.~" + ended + "-0.tmp",
      "t.dll.~" + ended + "-12.tmp.~" + ended + "-13.tmp",
  };
  const std::vector<std::string> kept = {
      "t.dll.~" + running + "-0.tmp",   "t.dll.~" + ended + "-1.tmp.~" + running + "-2.tmp",
      "t.dll.~" + ended + "-0.tmpx",    "t.dll.~" + ended + ".tmp",
      "t.dll.~x" + ended + "-0.tmp",    "t.dll.~" + ended + "-0.tmp.bak",
      "t.dll." + ended + "-0.tmp",      "t.dll~" + ended + "-0.tmp",
      "other.dll.~" + ended + "-0.tmp",
  };
  for (const std::string& name : removed) Put(name, {1});
  for (const std::string& name : kept) Put(name, {2});
  // A leftover by its name, but open here (as it is while another user of it runs).
  const fs::path held = Folder() / ("t.dll.~" + ended + "-4.tmp");
  Put(held.filename().string(), {3});
  common::File holding = common::File::Open(W(held), common::FileAccess::ReadWrite, common::kShareNone,
                                            common::FileCreation::OpenExisting);
  ASSERT_TRUE(holding);

  auto present = [&](const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const std::string& name : names)
      if (fs::exists(Folder() / name)) found.push_back(name);
    return found;
  };
  common::RemoveLeftoverReplacements(W(module));
  EXPECT_EQ(present(removed), std::vector<std::string>{});
  EXPECT_EQ(present(kept), kept);
  EXPECT_TRUE(fs::exists(held));
  EXPECT_EQ(ReadBytes(module), TemplateModule());

  // A replacement does it as it begins.
  holding.Close();
  for (const std::string& name : removed) Put(name, {1});
  ASSERT_TRUE(common::ReplaceFileContent(W(module), NewResource().data(), NewResource().size()));
  EXPECT_EQ(present(removed), std::vector<std::string>{});
  EXPECT_EQ(present(kept), kept);
  EXPECT_FALSE(fs::exists(held));
}

// A link named like a leftover of an ended process, beside a module or in the temporary
// folder, is no leftover: the sweeps of an update leave it alone, and what it leads to.
TEST_F(ReplacementTest, ALinkNamedLikeALeftoverStaysAndSoDoesWhatItLeadsTo) {
  const std::uint32_t ended = EndedProcessId();
  const fs::path module = Put("t.dll", TemplateModule());
  fs::create_directories(Folder() / "outside");
  const fs::path outside = Put("outside/icq.rc", {7, 7, 7});
  const std::vector<fs::path> links = {
      Folder() / ("t.dll.~" + std::to_string(ended) + "-1.tmp"),
      TempDir() / common::WideToUtf8(TempFileNameFor(L"", ended, 0xABC)),
  };
  for (const fs::path& link : links)
    if (!MakeSymbolicLink(outside, link)) GTEST_SKIP() << "this system makes no symbolic links here";
#ifndef _WIN32
  const fs::path relative = Folder() / ("t.dll.~" + std::to_string(ended) + "-2.tmp");
  fs::create_symlink("outside/icq.rc", relative);
#endif
  const Bytes data = Pattern(50000, 4);  // in a spill file: its folder is swept too
  Rewrite(module,
          [&](TResUpdateHandle* h) { UpdateResourceEntry(h, Id(10), Id(1), 1049, data.data(), 50000); });
  EXPECT_EQ(ReadBytes(outside), (Bytes{7, 7, 7}));
  for (const fs::path& link : links) {
    EXPECT_TRUE(fs::exists(link)) << link;
    RemoveSymbolicLink(link);
  }
#ifndef _WIN32
  EXPECT_TRUE(fs::is_symlink(relative));
#endif
  EXPECT_EQ(ListResources(ReadBytes(module)), (ResourceList{{"10/1/1049", data}}));
}

// Every file operation fails in turn while a hard-linked module is updated: the old
// content stays whole under both names, and nothing is left behind.
TEST_F(ReplacementTest, AFailureLeavesAHardLinkedFileWhole) {
  const fs::path first = Put("first.dll", TemplateModule());
  const fs::path second = Folder() / "second.dll";
  fs::create_hard_link(first, second);
  int failures = 0;
  for (int index = 0;; ++index) {
    SCOPED_TRACE(index);
    common::FailFileOperationForTesting(index);
    const bool replaced = Writers()[0].replace(first);
    const bool failed = common::FileOperationFailedForTesting();
    common::FailFileOperationForTesting(-1);
    EXPECT_TRUE(LeftoverTempFiles().empty());
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
    if (!failed) {
      EXPECT_TRUE(replaced);
      EXPECT_TRUE(Writers()[0].isNew(ReadBytes(first)));
      break;
    }
    ++failures;
    EXPECT_FALSE(replaced);
    EXPECT_EQ(ReadBytes(first), TemplateModule());
  }
  EXPECT_GE(failures, 8);
}

}  // namespace
}  // namespace resupdate_test
