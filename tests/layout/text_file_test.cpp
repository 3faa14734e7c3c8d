/*
 * Tests the text file layer: decoding bytes by byte order mark or by the ANSI code page, splitting
 * text into lines, encoding as UTF-16 LE, reading files and making names absolute. The decoding
 * cases are one table checked in a loop, and each failure prints the input bytes. File tests work
 * in a TempFolder, so each one gets a fresh folder that is removed afterwards.
 */
#include "common/text_file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>

#include "common/text_codec.h"
#include "tests/layout/test_files.h"

namespace common {
namespace {

// Reinterprets the chars as unsigned bytes without copying, because DecodeText takes a span of
// uint8_t.
std::wstring Decode(std::string_view bytes) {
  return DecodeText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(DecodeText, ByteOrderMarksAndLineHandling) {
  using namespace std::string_view_literals;
  // Each case pairs raw bytes with the expected text. The sv literals keep embedded NULs, which a
  // string_view built from a char pointer would cut off. In every non-empty result each line break
  // (CR, LF, CR LF or U+2028) becomes CR LF, and a final CR LF is added.
  const struct {
    std::string_view bytes;
    std::wstring text;
  } cases[] = {
      {"\xFF\xFE"
       "a\0\x2C\x20"sv,
       L"a\x202C\r\n"},
      {"\xFE\xFF"
       "\0a\x20\x2C"sv,
       L"a\x202C\r\n"},
      {"\xEF\xBB\xBF"
       "a\xE2\x82\xAC"sv,
       L"a\x20AC\r\n"},
      {"\xFF\xFE"
       "a\0b"sv,
       L"a\r\n"},  // an odd last byte is no character
      {"", L""},
      {"\xFF\xFE", L""},
      {"a\r\nb", L"a\r\nb\r\n"},
      {"a\rb\nc\r\n", L"a\r\nb\r\nc\r\n"},
      {"a\n\nb\n", L"a\r\n\r\nb\r\n"},
      {"a\n\r", L"a\r\n\r\n"},
      {"\r\n", L"\r\n"},
      // Ending in CR LF, yet broken otherwise before it.
      {"a\r\r\n", L"a\r\n\r\n"},
      {"a\r\n\nb\r\n", L"a\r\n\r\nb\r\n"},
      {"a\nb\r\n", L"a\r\nb\r\n"},
      {"\xFF\xFE"
       "a\0\x28\x20"
       "b\0\r\0\n\0"sv,
       L"a\r\nb\r\n"},
      {"\xFF\xFE"
       "a\0\x28\x20"
       "b\0"sv,
       L"a\r\nb\r\n"},              // U+2028 breaks a line
      {"ab\0cd\r\n"sv, L"ab\r\n"},  // the text ends at its first NUL
      {"\0ab"sv, L""},
      {"\xFF\xFE"
       "a\0\0\0b\0"sv,
       L"a\r\n"},
  };
  // Printing the input as a std::string shows its escaped bytes, NULs included, when a case fails.
  for (const auto& c : cases)
    EXPECT_EQ(Decode(c.bytes), c.text) << ::testing::PrintToString(std::string(c.bytes));
}

TEST(TextLines, ComeOneAtATimeWithoutTheirBreaks) {
  const struct {
    std::wstring text;
    std::vector<std::wstring> lines;
  } cases[] = {
      {L"", {}},
      {L"a", {L"a"}},
      {L"a\r\n", {L"a"}},
      {L"a\r\nb", {L"a", L"b"}},
      {L"a\rb\nc", {L"a", L"b", L"c"}},
      {L"\n", {L""}},
      {L"a\n\nb", {L"a", L"", L"b"}},
      {L"a\n\r", {L"a", L""}},  // LF then CR: two breaks
      {L"a\u2028b", {L"a", L"b"}},
      {L"a\r\n\u2028b", {L"a", L"b"}},  // CR, LF and U+2028 in that order are one break
      {L"a\u2028\r\nb", {L"a", L"", L"b"}},
  };
  for (const auto& c : cases) {
    TTextLines lines(c.text);
    std::vector<std::wstring> got;
    // Next fills the view with the next line and returns false when none is left. A final break
    // adds no empty line, so "a\r\n" gives only "a".
    for (std::wstring_view line; lines.Next(line);) got.emplace_back(line);
    EXPECT_EQ(got, c.lines) << ::testing::PrintToString(c.text);
  }
}

TEST(CodePageDecodeText, WithoutAMarkTheTextIsInTheAnsiCodePage) {
  layout::testing::ForEachAnsiCodePage([](unsigned codePage) {
    // Byte 0xE9 decodes to a different character under each code page, so the expectation follows
    // the page the check runs under.
    EXPECT_EQ(Decode("caf\xE9"), codePage == 1251 ? L"caf\x0439\r\n" : L"caf\x00E9\r\n");
  });
}

TEST(EncodeUtf16LeText, MarkTextAndOneLineBreak) {
  // The mark FF FE comes first, then each UTF-16 unit low byte first, with U+0416 as 16 04. The CR
  // LF after { is kept and one more CR LF is added after }.
  const std::vector<std::uint8_t> expected = {0xFF, 0xFE, 0x7B, 0, 0x0D, 0, 0x0A, 0,
                                              0x16, 0x04, 0x7D, 0, 0x0D, 0, 0x0A, 0};
  EXPECT_EQ(EncodeUtf16LeText(L"{\r\n\x0416}"), expected);
}

TEST(ReadTextFile, AMissingFileFailsNamingItsFullName) {
  layout::testing::TempFolder folder;
  const std::wstring name = folder.File(L"missing.cfg");
  try {
    ReadTextFile(name);
    ADD_FAILURE() << "no error";
  } catch (const FileOpenError& e) {
    // The message must start with the full name in quotes and continue with a reason, so only the
    // prefix is compared exactly.
    const std::wstring prefix = L"Cannot open file \"" + name + L"\". ";
    EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix) << e.what();
    EXPECT_GT(e.Message().size(), prefix.size()) << "no reason given";
  }
}

TEST(FullFileName, MakesARelativeNameAbsolute) {
  // Only the shape of the result is checked: a drive letter and ":\" on Windows or a leading slash
  // elsewhere, ending in a separator and the given name.
  const std::wstring full = FullFileName(L"x.cfg");
#ifdef _WIN32
  ASSERT_GT(full.size(), 3u);
  EXPECT_EQ(full.substr(1, 2), L":\\");
  const std::wstring tail = L"\\x.cfg";
#else
  EXPECT_EQ(full[0], L'/');
  const std::wstring tail = L"/x.cfg";
#endif
  ASSERT_GT(full.size(), tail.size());
  EXPECT_EQ(full.substr(full.size() - tail.size()), tail);
}

#ifdef _WIN32
// Readers let others read the file meanwhile, not write it.
TEST(ReadTextFile, FailsWhileAnotherHandleMayWriteTheFile) {
  layout::testing::TempFolder folder;
  const std::wstring name = folder.File(L"busy.cfg");
  layout::testing::WriteBytes(name, "{}");
  // A handle that shares only reading still lets ReadTextFile open and read the file, with CR LF
  // added after the last line.
  const HANDLE reader =
      CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadTextFile(name), L"{}\r\n");
  CloseHandle(reader);

  // This handle holds write access, so the read below must fail with FileOpenError while it is
  // open.
  const HANDLE writer = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_THROW(ReadTextFile(name), FileOpenError);
  CloseHandle(writer);
}
#endif

}  // namespace
}  // namespace common
