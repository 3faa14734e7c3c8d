/*
 * Runs the import reader over programs the build linked and over Wine's installed PE modules. It
 * also spoils those files on purpose. Each test reads a file's bytes, passes them to ReadImports,
 * and judges the table through ImportProblems or its fields. The spoiling tests write a new value
 * into a slot at its file offset and read the changed bytes again, so they rely on SlotOffset
 * pointing at the slot's own bytes.
 */
#include "tests/shipped/pe_imports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
const std::vector<std::string> kCallerDlls = {"KERNEL32.dll", "USER32.dll", "msvcrt.dll", "user32.dll"};

// Opening at the end lets tellg give the size before the read goes back to the start. A file that
// cannot be opened and an empty file both give no bytes.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  Bytes bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

Bytes Caller(const std::string& name) {
  Bytes bytes = ReadFile(std::filesystem::path(CALLERS_FOLDER) / name);
  // ADD_FAILURE does not stop the test, so callers check for no bytes themselves before going on.
  if (bytes.empty()) ADD_FAILURE() << name << " was not linked";
  return bytes;
}

// Returns the first import with that function name, from any DLL. The pointer is valid only as
// long as the table lives.
const shipped::TImport* Find(const shipped::TImportTable& t, const std::string& function) {
  const auto i = std::find_if(t.Imports.begin(), t.Imports.end(),
                              [&](const shipped::TImport& x) { return x.Function == function; });
  return i == t.Imports.end() ? nullptr : &*i;
}

// Writes value little-endian over the slot: 8 bytes in a 64-bit file, 4 in a 32-bit one. For
// example, 0x12345678 in a 32-bit file becomes 78 56 34 12 at SlotOffset.
void PutSlot(Bytes& bytes, const shipped::TImport& slot, std::uint64_t value, bool is64) {
  for (unsigned b = 0; b < (is64 ? 8u : 4u); ++b)
    bytes[slot.SlotOffset + b] = static_cast<std::uint8_t>(value >> (8 * b));
}

// Each line ends in a newline, so an empty list gives an empty string and a failing EXPECT shows
// every problem at once.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

struct CallerCase {
  const char* File;
  bool Is64;
  bool MessageBoxDelayed;
};

class Callers : public testing::TestWithParam<CallerCase> {};

TEST_P(Callers, EverySlotOfAProgramTheToolsLinkedIsBoundAndASlotHoldingZeroIsNot) {
  const CallerCase& c = GetParam();
  Bytes bytes = Caller(c.File);
  ASSERT_FALSE(bytes.empty());
  const shipped::TImportTable table = shipped::ReadImports(bytes);
  EXPECT_EQ(table.Fault, "");
  EXPECT_EQ(table.Is64, c.Is64);
  EXPECT_EQ(Joined(shipped::ImportProblems(table, kCallerDlls)), "");
  const shipped::TImport* box = Find(table, "MessageBoxW");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Delayed, c.MessageBoxDelayed);
  ASSERT_NE(Find(table, "GetTickCount"), nullptr);

  // The slot as the broken delay-import libraries left it, then one that leads into the
  // headers instead of code.
  PutSlot(bytes, *box, 0, c.Is64);
  // Only the changed slot may be reported. The text must name MessageBoxW with the 0 it holds and
  // must not name GetTickCount.
  std::string problems = Joined(shipped::ImportProblems(shipped::ReadImports(bytes), kCallerDlls));
  EXPECT_NE(problems.find("MessageBoxW"), std::string::npos) << problems;
  EXPECT_NE(problems.find("holds 0x0,"), std::string::npos) << problems;
  EXPECT_EQ(problems.find("GetTickCount"), std::string::npos) << problems;
  // Only a delayed slot gets a header address, since an ordinary slot names its function instead
  // of leading into code.
  if (c.MessageBoxDelayed) {
    PutSlot(bytes, *box, table.ImageBase + 0x10, c.Is64);
    const shipped::TImportTable moved = shipped::ReadImports(bytes);
    EXPECT_FALSE(Find(moved, "MessageBoxW")->SlotBound);
  }
}

// One 32-bit and two 64-bit programs; only the last reaches MessageBoxW through a delayed import.
INSTANTIATE_TEST_SUITE_P(Linked, Callers,
                         testing::Values(CallerCase{"caller32.exe", false, false},
                                         CallerCase{"caller64.exe", true, false},
                                         CallerCase{"caller64_delayed.exe", true, true}));

TEST(Imports, ADllTheProgramIsNotMeantToUseIsNamed) {
  const shipped::TImportTable table = shipped::ReadImports(Caller("caller32.exe"));
  const std::string problems = Joined(shipped::ImportProblems(table, {"KERNEL32.dll", "msvcrt.dll"}));
  EXPECT_NE(problems.find("names USER32.dll, which it is not meant to use"), std::string::npos) << problems;
  EXPECT_EQ(Joined(shipped::ImportProblems(table, {"kernel32.DLL", "user32.dll", "MSVCRT.dll"})), "");
}

TEST(Imports, AFileCutShortAnywhereIsReadWithinItsBytesAndNeverPassesWithImportsLeftUnread) {
  const Bytes whole = Caller("caller32.exe");
  ASSERT_FALSE(whole.empty());
  const std::size_t wholeCount = shipped::ReadImports(whole).Imports.size();
  // Cuts at every 61st length from 0 up, never the whole file. Each cut must either report a Fault
  // or yield exactly the whole file's import count.
  for (std::size_t length = 0; length < whole.size(); length += 61) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    const shipped::TImportTable table = shipped::ReadImports(cut);
    if (table.Fault.empty()) {
      EXPECT_EQ(table.Imports.size(), wholeCount) << "cut at " << length;
    }
  }
  // 0x40 bytes hold no more than the DOS header, so the reader must fault.
  EXPECT_NE(shipped::ReadImports(Bytes(whole.begin(), whole.begin() + 0x40)).Fault, "");
}

// Modules nobody here linked: Wine's own PE builds of system DLLs and programs, among them
// the DLLs the shipped programs use.
TEST(Imports, EverySlotOfSystemModulesWineInstallsIsBound) {
  // Each missing file is passed over on its own; the test is skipped only when neither folder held
  // any of them.
  int read = 0;
  for (const char* folder :
       {"/usr/lib/i386-linux-gnu/wine/i386-windows/", "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/"}) {
    for (const char* name :
         {"comctl32.dll", "comdlg32.dll", "gdiplus.dll", "shell32.dll", "user32.dll", "ole32.dll",
          "msvcrt.dll", "notepad.exe", "winedbg.exe", "explorer.exe", "regedit.exe"}) {
      const Bytes bytes = ReadFile(std::string(folder) + name);
      if (bytes.empty()) continue;
      const shipped::TImportTable table = shipped::ReadImports(bytes);
      EXPECT_EQ(table.Fault, "") << folder << name;
      EXPECT_FALSE(table.Imports.empty()) << folder << name;
      for (const shipped::TImport& i : table.Imports) {
        EXPECT_TRUE(i.SlotBound) << folder << name << " " << i.Dll << "!" << i.Function;
      }
      ++read;
    }
  }
  if (read == 0) GTEST_SKIP() << "Wine's PE modules are not installed";
}

}  // namespace
