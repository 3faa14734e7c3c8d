// A file or folder of Files swapped again and again for a link to an outside one while a
// build or the mover runs: no outside byte may be stored or copied, and natively no
// outside file deleted. Each test runs for a few seconds, round after round.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "builder/log_lines.h"
#include "builder/used_files.h"
#include "tests/builder/build_test_support.h"
#include "tests/builder/linux_side.h"

namespace builder_test {
namespace {

namespace fs = resupdate_test::fs;
using resupdate_test::ListResources;
using resupdate_test::Pattern;
using resupdate_test::ReadBytes;
using resupdate_test::WriteBytes;

constexpr auto kRaceTime = std::chrono::seconds(3);

class LinkRace : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    if (!HasLinuxSide()) GTEST_SKIP() << "no Linux side to swap names from";
    fs::create_directories(Outside());
  }
  fs::path Outside() const { return Folder() / "outside"; }
  fs::path Files() const { return Folder() / "Files"; }

  // Calls `round` until the time is up, at least twice.
  template <typename F>
  int Rounds(F round) {
    int rounds = 0;
    for (const auto end = std::chrono::steady_clock::now() + kRaceTime;
         rounds < 2 || std::chrono::steady_clock::now() < end; ++rounds)
      round();
    return rounds;
  }
};

TEST_F(LinkRace, AFileSwappedForALinkNeverGivesTheBuildOutsideBytes) {
  const Bytes inside = Pattern(300, 1), secret = Pattern(300, 2);
  WriteBytes(Outside() / "secret.png", secret);
  PutFile("x.png", inside);
  if (!MakeLink(Outside() / "secret.png", Files() / "x.lnk")) GTEST_SKIP() << "no symbolic links here";
  std::string script;
  for (int id = 1; id <= 400; ++id) script += std::to_string(id) + " RCDATA \"x.png\"\n";
  Script("graph.rc", script);

  int stored = 0, secrets = 0;
  TNameSwapper swapper(Files() / "x.png", Files() / "x.lnk");
  ASSERT_TRUE(swapper.Running());
  Rounds([&] {
    Log.clear();
    RunBuild();
    // Under Wine a script whose folder changes on every look is refused as a link might
    // be, and no module is written: that round stores nothing.
    const Bytes module = Output("graph.dll");
    if (module.empty()) return;
    for (const auto& [key, bytes] : ListResources(module)) {
      ++stored;
      secrets += bytes == secret;
    }
  });
  EXPECT_GT(swapper.Stop(), 0);
  EXPECT_EQ(secrets, 0) << "of " << stored << " stored";
  EXPECT_EQ(ReadBytes(Files() / "x.png"), inside);
}

TEST_F(LinkRace, AFolderSwappedForALinkLosesNothingAndGivesNothingToTheMover) {
  constexpr int kFiles = 300;
  const auto name = [](int i) { return "f" + std::to_string(1000 + i); };
  const auto insideBytes = [](int i) { return Pattern(64, static_cast<std::uint32_t>(i)); };
  const auto outsideBytes = [](int i) { return Pattern(64, static_cast<std::uint32_t>(5000 + i)); };
  std::vector<std::wstring> used;
  for (int i = 0; i < kFiles; ++i) {
    WriteBytes(Outside() / name(i), outsideBytes(i));
    used.push_back(L"sub\\" + common::Utf8ToWide(name(i)));
  }
  fs::create_directories(Files() / "sub");
  if (!MakeLink(Outside(), Files() / "sub.lnk", true)) GTEST_SKIP() << "no symbolic links here";

  int outsideLost = 0, outsideCopied = 0, insideLost = 0, moved = 0;
  Rounds([&] {
    // Set up while nothing is swapped: the files would go wherever the name leads.
    fs::remove_all(Folder() / "UsedFiles");
    for (int i = 0; i < kFiles; ++i) {
      WriteBytes(Files() / "sub" / name(i), insideBytes(i));
      if (!fs::exists(Outside() / name(i))) WriteBytes(Outside() / name(i), outsideBytes(i));
    }
    {
      TNameSwapper swapper(Files() / "sub", Files() / "sub.lnk");
      ASSERT_TRUE(swapper.Running());
      builder::MoveUsedFiles(ProgramFolder(), used, [](const std::wstring&) {});
    }
    for (int i = 0; i < kFiles; ++i) {
      const fs::path source = Files() / "sub" / name(i), copy = Folder() / "UsedFiles" / "sub" / name(i);
      outsideLost += !fs::exists(Outside() / name(i)) || ReadBytes(Outside() / name(i)) != outsideBytes(i);
      const bool copied = fs::exists(copy);
      outsideCopied += copied && ReadBytes(copy) != insideBytes(i);
      moved += copied && !fs::exists(source);
      insideLost += !(copied && ReadBytes(copy) == insideBytes(i)) &&
                    !(fs::exists(source) && ReadBytes(source) == insideBytes(i));
    }
  });
  EXPECT_EQ(outsideCopied, 0);
  EXPECT_EQ(insideLost, 0);
  // Wine's server removes a file by its path once the last handle is closed, and takes
  // every folder of that path as it is then: a folder swapped at that instant takes the
  // removal to the file of that name where the link leads. No call of a Windows program
  // removes a file relative to a folder's handle there.
  if (!UnderWine()) {
    EXPECT_EQ(outsideLost, 0) << "of " << moved << " moved";
  }
}

}  // namespace
}  // namespace builder_test
