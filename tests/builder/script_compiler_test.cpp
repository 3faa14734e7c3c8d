/*
 * Tests the separate pieces of the script compiler. NextToken and UnquoteToken split and unquote a
 * script line, LookupResourceId resolves a token to a number, and IsNameInsideFolder judges file
 * names. ShortenForLog cuts long quotes for the log, TStringTable packs strings into blocks of
 * sixteen, and ReadGrowingText with ExtractFilePath reads the program's path. Most tests run a
 * table of inputs and stream the input into each expectation, so a failure names the case that
 * broke.
 */
#include "builder/log_lines.h"
#include "builder/script_compiler.h"

#include <gtest/gtest.h>

#include "builder/skin_files.h"

namespace {

using builder::NextToken;
using builder::UnquoteToken;

TEST(ScriptTokens, RunToTheNextSeparatorOutsideQuotes) {
  // Positions are 1-based: a token runs from tokenStart up to, but not including, tokenEnd. For
  // example, "a \t  b" from 2 skips the space, the tab and two spaces, and finds "b" at 6 to 7.
  struct Case {
    std::wstring line;
    int start;
    std::wstring token;
    int tokenStart, tokenEnd;
  };
  const Case cases[] = {
      {L"IDB_A RCDATA \"a.png\"", 1, L"IDB_A", 1, 6},
      {L"IDB_A RCDATA \"a.png\"", 7, L"RCDATA", 7, 13},
      {L"a \t  b", 2, L"b", 6, 7},
      {L"1 RCDATA \"my pic.png\" tail", 10, L"\"my pic.png\"", 10, 22},
      {L"1 RCDATA \"open end", 10, L"\"open end", 10, 19},  // an unclosed quote runs to the end
      {L"x\"a b\"y z", 1, L"x\"a b\"y", 1, 8},
      {L"abc   ", 4, L"", 7, 7},
      {L"", 1, L"", 1, 1},
      {L"\x0100 b", 1, L"\x0100", 1, 2},  // codes of 256 and more are never separators
  };
  // The token starts out as "stale", so an empty result must come from NextToken itself. For "abc
  // " from 4, only separators remain, and start and end both land past the end, at 7.
  for (const Case& c : cases) {
    int start = c.start, end = 0;
    std::wstring_view token = L"stale";
    NextToken(start, end, c.line, token);
    EXPECT_EQ(token, c.token) << c.line;
    EXPECT_EQ(start, c.tokenStart) << c.line;
    EXPECT_EQ(end, c.tokenEnd) << c.line;
  }
  // Separators come only from one-byte codes, so 0x0120 is never one.
  EXPECT_FALSE(builder::IsSeparatorChar(static_cast<wchar_t>(0x0120), builder::Separators()));
  EXPECT_TRUE(builder::IsSeparatorChar(L'\t', builder::Separators()));
}

TEST(ScriptTokens, UnquotingKeepsWhatTheQuotesHold) {
  // Inside quotes, a doubled quote becomes one. A token with no closing quote loses its last
  // character, so "\"dir" gives "di", and text after a closing quote is dropped.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"\"a b.png\"", L"a b.png"},
      {L"\"say \"\"hi\"\"\"", L"say \"hi\""},
      {L"\"name\"tail", L"name"},
      {L"\"d.pngx", L"d.png"},  // no closing quote: the last character goes
      {L"\"dir", L"di"},
      {L"\"a", L"\"a"},  // a rest of one character gives nothing, so the token stands
      {L"\"", L"\""},
      {L"\"\"", L""},
      {L"\"\"\"\"", L"\""},
      {L"plain.png", L"plain.png"},
      {L"", L""},
  };
  for (const auto& [token, expected] : cases) EXPECT_EQ(UnquoteToken(token, L'"'), expected) << token;
}

TEST(ScriptDefinitions, ResolveNumbersFirstAndTheFirstDefinitionOfExactlyThatName) {
  builder::TDefines defines;
  const auto define = [&defines](const wchar_t* name, const wchar_t* value) {
    defines.Add(name, builder::ScriptInteger(value));
  };
  // HEX is defined twice, and the lookup takes the first value, 0x7D = 125, not 5.
  define(L"HEX", L"0x7D");
  define(L"X", L"x7D");
  define(L"DOLLAR", L"$7D");
  define(L"STRAY", L"12z");
  define(L"ZERO", L"0");
  define(L"BIG", L"70000");
  define(L"HEX", L"5");
  define(L"NEG", L"-3");
  // "7" is defined too, but a token is read as a number before definitions are searched, so it
  // resolves to 7, not 9.
  define(L"7", L"9");
  // The prefixes 0x, x and $ read hexadecimal, and $FFFFFFFF wraps to -1. A stray letter as in
  // 12z, a value that overflows 32 bits, or an unknown name gives 0. Names match case, so "hex"
  // finds nothing. A leading space and a plus sign are accepted.
  const std::pair<std::wstring, std::int32_t> cases[] = {
      {L"HEX", 125}, {L"X", 125},  {L"DOLLAR", 125},   {L"STRAY", 0},      {L"ZERO", 0}, {L"BIG", 70000},
      {L"hex", 0},   {L"NEG", -3}, {L"7", 7},          {L"0x10", 16},      {L"-5", -5},  {L"UNKNOWN", 0},
      {L" 12", 12},  {L"+4", 4},   {L"$FFFFFFFF", -1}, {L"99999999999", 0}};
  for (const auto& [name, id] : cases) EXPECT_EQ(builder::LookupResourceId(name, defines), id) << name;
}

TEST(ScriptFileNames, StayInsideTheirFolder) {
  // A name may use either slash and may climb with "..", as long as it never rises above the
  // folder. "a..b.png" and "..a.png" are ordinary names.
  for (const wchar_t* inside : {L"a.png", L"pics\\a.png", L"pics/a.png", L"pics\\..\\a.png", L".\\a.png",
                                L"a..b.png", L"..a.png", L"pics\\sub\\..\\..\\a.png", L"my pic.png"})
    EXPECT_TRUE(builder::IsNameInsideFolder(inside)) << inside;
  // Refused names are any that climb above the folder, rooted, drive-relative, UNC and device
  // paths, a stream after a colon, a segment of three dots or of dots and a space, and the empty
  // name.
  for (const wchar_t* outside :
       {L"..\\a.png", L"../a.png", L"\\a.png", L"/etc/passwd", L"C:\\x.png", L"C:x.png", L"a.png:stream",
        L"pics\\..\\..\\a.png", L"...\\a.png", L".. \\a.png", L"\\\\server\\share\\a.png",
        L"\\\\?\\C:\\a.png", L"..", L"pics\\..\\..", L""})
    EXPECT_FALSE(builder::IsNameInsideFolder(outside)) << outside;
}

TEST(ScriptLog, LongQuotesKeepTheirEnds) {
  // A text of up to 241 characters is kept whole. A longer one becomes its first 120 and last 120
  // characters joined by an ellipsis.
  const std::wstring ends = std::wstring(120, L'a') + L"\u2026" + std::wstring(120, L'z');
  const std::wstring high(1, static_cast<wchar_t>(0xD83D)), low(1, static_cast<wchar_t>(0xDE00));
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"", L""},
      {L"short.png", L"short.png"},
      {std::wstring(120, L'a') + L"m" + std::wstring(120, L'z'),
       std::wstring(120, L'a') + L"m" + std::wstring(120, L'z')},
      {std::wstring(120, L'a') + L"mm" + std::wstring(120, L'z'), ends},
      {std::wstring(120, L'a') + std::wstring(70000, L'm') + std::wstring(120, L'z'), ends},
      // A cut never splits a surrogate pair.
      {std::wstring(119, L'a') + high + low + std::wstring(200, L'z'),
       std::wstring(119, L'a') + L"\u2026" + std::wstring(120, L'z')},
      {std::wstring(200, L'a') + high + low + std::wstring(119, L'z'),
       std::wstring(120, L'a') + L"\u2026" + std::wstring(119, L'z')},
  };
  // When the 120th character would be a high surrogate, the head keeps 119. When the tail would
  // start on a low surrogate, it keeps 119 as well.
  for (const auto& [text, shortened] : cases)
    EXPECT_EQ(builder::ShortenForLog(text), shortened) << text.size();
}

TEST(StringTable, FillsBlocksOfSixteenAndGoesOnInTheNextBlock) {
  struct Case {
    int strings;
    std::size_t blocks;
  };
  // Ids begin at 1 and block b holds ids 16b to 16b + 15. So 15 strings fit in one block, the 16th
  // needs a second block, and 32 strings need a third.
  for (const Case c :
       {Case{1, 1}, Case{3, 1}, Case{15, 1}, Case{16, 2}, Case{17, 2}, Case{31, 2}, Case{32, 3}}) {
    builder::TStringTable table;
    for (int i = 1; i <= c.strings; ++i) ASSERT_TRUE(table.Add(L"s" + std::to_wstring(i)));
    const auto blocks = table.Blocks();
    ASSERT_EQ(blocks.size(), c.blocks) << c.strings;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      // Block names count from 1.
      EXPECT_EQ(blocks[b].Name, b + 1);
      // Read the 16 entries back: id 16 b + k holds string 16 b + k.
      std::size_t at = 0;
      for (int k = 0; k < 16; ++k) {
        // Id 0 and every id past the last string are empty entries of length 0.
        const int id = static_cast<int>(16 * b) + k;
        ASSERT_LE(at + 2, blocks[b].Bytes.size());
        const unsigned length = blocks[b].Bytes[at] | blocks[b].Bytes[at + 1] << 8;
        const std::wstring expected = id >= 1 && id <= c.strings ? L"s" + std::to_wstring(id) : L"";
        EXPECT_EQ(length, expected.size()) << c.strings << " strings, id " << id;
        at += 2 + 2 * length;
      }
      EXPECT_EQ(at, blocks[b].Bytes.size());
    }
  }
  // With no strings there are no blocks at all.
  EXPECT_TRUE(builder::TStringTable().Blocks().empty());
}

TEST(StringTable, RefusesATextBeyondTheLengthFieldAndKeepsLaterIds) {
  builder::TStringTable table;
  EXPECT_TRUE(table.Add(L"first"));
  // 65535 is the longest length the 16-bit field can hold, so one character more is refused.
  EXPECT_TRUE(table.Add(std::wstring(65535, L'a')));
  EXPECT_FALSE(table.Add(std::wstring(65536, L'b')));
  EXPECT_TRUE(table.Add(L"fourth"));
  const auto blocks = table.Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  // first, the long one, an empty id 3, then "fourth" as id 4.
  const auto& bytes = blocks[0].Bytes;
  // Skips entry 0 (2 bytes), "first" (2 + 10 bytes) and the long string (2 + 131070 bytes) to
  // reach id 3. The refused text still used up id 3.
  std::size_t at = 2 + 2 + 10 + 2 + 2 * 65535;
  EXPECT_EQ(bytes[at] | bytes[at + 1] << 8, 0);
  EXPECT_EQ(bytes[at + 2] | bytes[at + 3] << 8, 6);
}

TEST(ExeFileName, GrowsItsBufferForLongPaths) {
  for (const std::size_t length :
       {std::size_t{10}, std::size_t{260}, std::size_t{261}, std::size_t{700}, std::size_t{32767}}) {
    const std::wstring path = L"C:\\" + std::wstring(length - 3, L'x');
    int calls = 0;
    // As GetModuleFileNameW: a text that does not fit is cut and the capacity returned.
    const std::wstring got = builder::ReadGrowingText([&](wchar_t* buffer, std::uint32_t capacity) {
      ++calls;
      const std::size_t n = std::min<std::size_t>(path.size(), capacity);
      std::copy_n(path.data(), n, buffer);
      if (n < capacity) buffer[n] = L'\0';
      return static_cast<std::uint32_t>(n);
    });
    EXPECT_EQ(got, path) << length;
    // A second call happens exactly from 261 characters on. So the first buffer holds a
    // 260-character path with room to spare, but not a 261-character one.
    EXPECT_EQ(calls > 1, length >= 261) << length;
  }
  // A reader that returns 0 gives an empty text.
  EXPECT_EQ(builder::ReadGrowingText([](wchar_t*, std::uint32_t) { return 0u; }), L"");
  // The path is kept up to and including its last backslash or colon, so a bare name gives
  // nothing.
  EXPECT_EQ(builder::ExtractFilePath(L"C:\\skin\\OrvaneSkinBuilder.exe"), L"C:\\skin\\");
  EXPECT_EQ(builder::ExtractFilePath(L"C:a.exe"), L"C:");
  EXPECT_EQ(builder::ExtractFilePath(L"a.exe"), L"");
  // This reads the real path of the running test program.
  EXPECT_FALSE(builder::GetExeFileName().empty());
}

}  // namespace
