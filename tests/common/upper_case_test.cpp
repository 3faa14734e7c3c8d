#include "common/upper_case.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/resupdate/test_support.h"
#endif

namespace {

std::string Hex(std::uint32_t unit) {
  char text[8];
  std::snprintf(text, sizeof text, "U+%04X", unit);
  return text;
}

wchar_t Unit(std::uint32_t code) { return static_cast<wchar_t>(code); }

// Letters the loader upper-cases, and small letters it leaves as they are although some
// tables fold them: a stored capital that the loader's upper case never gives is found
// under no spelling at all.
TEST(UpperCase, EveryLetterAsTheLoaderUpperCasesIt) {
  struct Case {
    std::uint32_t small, capital;
  };
  const Case cases[] = {
      {'a', 'A'},       {'z', 'Z'},       {'A', 'A'},       {'0', '0'},       {0x00E9, 0x00C9},
      {0x00FF, 0x0178}, {0x0180, 0x0243}, {0x01C6, 0x01C4}, {0x01C5, 0x01C5}, {0x0259, 0x018F},
      {0x0430, 0x0410}, {0x0450, 0x0400}, {0x03B1, 0x0391}, {0x1EA1, 0x1EA0}, {0x1F00, 0x1F08},
      {0x2170, 0x2160}, {0x24D0, 0x24B6}, {0x2C30, 0x2C00}, {0x2D00, 0x10A0}, {0xAB70, 0x13A0},
      {0xFF41, 0xFF21}, {0x0131, 0x0131}, {0x03C2, 0x03C2}, {0x00B5, 0x00B5}, {0x017F, 0x017F},
      {0x00DF, 0x00DF}, {0xD800, 0xD800}, {0xFFFF, 0xFFFF}, {0x0000, 0x0000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::UpperCaseUnit(Unit(c.small)), Unit(c.capital)) << Hex(c.small);
    EXPECT_EQ(common::UpperCaseUnitFromTable(Unit(c.small)), Unit(c.capital)) << Hex(c.small);
  }
  EXPECT_EQ(common::UpperCased(L"Logo\u0259\u0131\u03C2x"), L"LOGO\u018F\u0131\u03C2X");
}

// A stored name must come out of the upper case unchanged, or no spelling finds it.
TEST(UpperCase, EveryCapitalStaysAsItIs) {
  for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
    const wchar_t upper = common::UpperCaseUnit(Unit(code));
    EXPECT_EQ(common::UpperCaseUnit(upper), upper) << Hex(code);
  }
}

#ifdef _WIN32
TEST(UpperCase, TheTableIsTheSystemsOwnForEveryCodeUnit) {
  int differing = 0;
  for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
    if (common::UpperCaseUnitFromTable(Unit(code)) == common::UpperCaseUnit(Unit(code))) continue;
    if (++differing <= 20)
      ADD_FAILURE() << Hex(code) << ": table "
                    << Hex(static_cast<char16_t>(common::UpperCaseUnitFromTable(Unit(code)))) << ", system "
                    << Hex(static_cast<char16_t>(common::UpperCaseUnit(Unit(code))));
  }
  EXPECT_EQ(differing, 0);
}

// A resource section of RT_RCDATA entries in language 1049, one for each distinct
// one-unit name, each holding its own name's code unit as its data.
resupdate_test::Bytes NamedEntriesSection(const std::vector<char16_t>& names, std::uint32_t rva) {
  using resupdate_test::Put16;
  using resupdate_test::Put32;
  const auto count = static_cast<std::uint32_t>(names.size());
  const std::uint32_t typeDir = 24, nameDirs = typeDir + 16 + 8 * count, dataEntries = nameDirs + 24 * count,
                      strings = dataEntries + 16 * count, data = strings + 4 * count;
  resupdate_test::Bytes s(data + 4 * count, 0);
  const auto directory = [&s](std::uint32_t at, std::uint32_t named, std::uint32_t ids) {
    Put16(s, at + 8, 4);
    Put16(s, at + 12, named);
    Put16(s, at + 14, ids);
  };
  constexpr std::uint32_t kSubdirectory = 0x80000000, kNamed = 0x80000000;
  directory(0, 0, 1);
  Put32(s, 16, 10);
  Put32(s, 20, kSubdirectory | typeDir);
  directory(typeDir, count, 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t entry = typeDir + 16 + 8 * i, nameDir = nameDirs + 24 * i;
    Put32(s, entry, kNamed | (strings + 4 * i));
    Put32(s, entry + 4, kSubdirectory | nameDir);
    Put16(s, strings + 4 * i, 1);
    Put16(s, strings + 4 * i + 2, names[i]);
    directory(nameDir, 0, 1);
    Put32(s, nameDir + 16, 1049);
    Put32(s, nameDir + 20, dataEntries + 16 * i);
    Put32(s, dataEntries + 16 * i, rva + data + 4 * i);
    Put32(s, dataEntries + 16 * i + 4, 2);
    Put16(s, data + 4 * i, names[i]);
  }
  return s;
}

// The proof that counts: the loader itself, asked for every code unit as a one-unit name
// in a module that holds each name the table gives, finds exactly the name the table
// gives for it. A unit the loader upper-cases otherwise finds another name or none.
TEST(UpperCase, TheLoaderFindsEveryCodeUnitUnderTheTablesUpperCase) {
  std::vector<char16_t> names;
  for (std::uint32_t code = 1; code <= 0xFFFF; ++code)
    if (code != '#') names.push_back(static_cast<char16_t>(common::UpperCaseUnitFromTable(Unit(code))));
  // The loader searches the names in code-unit order.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  resupdate_test::FixtureModule plan;
  plan.sections.push_back({".rsrc", 0, NamedEntriesSection(names, 0x1000)});
  plan.resourceDirectorySize = static_cast<std::uint32_t>(plan.sections[0].raw.size());
  const resupdate_test::fs::path file = resupdate_test::fs::temp_directory_path() /
                                        ("upper_case_" + std::to_string(GetCurrentProcessId()) + ".dll");
  resupdate_test::WriteBytes(file, resupdate_test::BuildModule(plan).bytes);
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  int wrong = 0;
  for (std::uint32_t code = 1; code <= 0xFFFF; ++code) {
    if (code == '#') continue;  // a name that begins with it is read as a number
    const wchar_t asked[2] = {Unit(code), 0};
    const HRSRC found = FindResourceW(module, asked, MAKEINTRESOURCEW(10));
    const auto* data =
        found ? static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found))) : nullptr;
    const auto expected = static_cast<char16_t>(common::UpperCaseUnitFromTable(Unit(code)));
    const char16_t got = data ? static_cast<char16_t>(data[0] | data[1] << 8) : 0;
    if (got == expected) continue;
    if (++wrong <= 20)
      ADD_FAILURE() << Hex(code) << ": the table gives " << Hex(expected) << ", the loader finds "
                    << (data ? Hex(got) : std::string("nothing"));
  }
  EXPECT_EQ(wrong, 0);
  FreeLibrary(module);
  resupdate_test::fs::remove(file);
}
#endif

}  // namespace
