// Replacing a module or a saved file keeps what the file is beyond its bytes: its
// attributes, the symbolic link that leads to it, the hard links that share it; and a
// failure on the way still leaves the old content whole under every name.
#include <gtest/gtest.h>

#include "builder/resupdate/res_update.h"
#include "common/file_system.h"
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

TEST_F(ReplacementTest, TheFileKeepsItsAttributes) {
#ifdef _WIN32
  const std::uint32_t kept[] = {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE,
                                FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE};
#else
  const std::uint32_t kept[] = {0604, 0444};
#endif
  for (const Writer& writer : Writers()) {
    for (const std::uint32_t attributes : kept) {
      SCOPED_TRACE(std::string(writer.what) + " " + std::to_string(attributes));
      const fs::path path = Put("t.dll", TemplateModule());
#ifdef _WIN32
      ASSERT_TRUE(SetFileAttributesW(path.wstring().c_str(), attributes));
#else
      ASSERT_EQ(::chmod(path.c_str(), attributes), 0);
#endif
      if (!writer.replace(path)) {
        // Where the system refuses to write a read-only file, that is the answer.
        EXPECT_EQ(common::GetLastError(), common::kErrorAccessDenied);
        EXPECT_EQ(ReadBytes(path), TemplateModule());
      } else {
        EXPECT_TRUE(writer.isNew(ReadBytes(path)));
      }
      EXPECT_EQ(Attributes(path), attributes);
      EXPECT_TRUE(LeftoverTempFiles().empty());
#ifdef _WIN32
      SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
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
