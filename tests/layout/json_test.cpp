#include "layout/json.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text_codec.h"
#include "common/text_file.h"
#include "tests/layout/test_files.h"

namespace layout {
namespace {

std::string Utf8(std::wstring_view text) { return common::WideToUtf8(text); }

JsonValue Parsed(std::string_view ansiText) {
  auto document = ParseJsonBytes(ansiText);
  if (!document) ADD_FAILURE() << "does not parse: " << ansiText;
  return document ? *document : JsonValue();
}

TEST(JsonGenerator, WritesOneMemberPerLineIndentedByTwoSpacesPerLevel) {
  JsonValue root = JsonValue::Object();
  root.AddBoolean(L"on", true);
  JsonValue& view = root.AddObject(L"view");
  view.AddInteger(L"n", -12);
  view.AddString(L"s", L"2%");
  view.AddObject(L"empty");
  view.AddObject(L"inner").AddBoolean(L"off", false);
  root.AddInteger(L"last", 0);
  EXPECT_EQ(Utf8(GenerateJson(root)),
            "{\r\n"
            "  \"on\":true,\r\n"
            "  \"view\":{\r\n"
            "    \"n\":-12,\r\n"
            "    \"s\":\"2%\",\r\n"
            "    \"empty\":{},\r\n"
            "    \"inner\":{\r\n"
            "      \"off\":false\r\n"
            "    }\r\n"
            "  },\r\n"
            "  \"last\":0\r\n"
            "}");
  EXPECT_EQ(GenerateJson(JsonValue::Object()), L"{}");
}

// Names and values are escaped alike; every case must also read back as it was.
TEST(CodePageJson, StringsAreEscapedAndReadBack) {
  layout::testing::ForEachAnsiCodePage([](unsigned codePage) {
    const bool cyrillic = codePage == 1251;
    const struct {
      std::wstring text;
      std::wstring written;  // between the quotation marks
    } cases[] = {
        {L"Left/Right", L"Left\\/Right"},
        {L"say \"hi\"", L"say \\\"hi\\\""},
        {L"back\\slash", L"back\\\\slash"},
        {L"\\/\n", L"\\\\\\/\\n"},
        {L"\b\t\n\f\r", L"\\b\\t\\n\\f\\r"},
        {L"\x01\x1F\x7F ~", L"\\u0001\\u001F\x7F ~"},
        // U+0080..U+00BF: the two bytes of the UTF-8 form as characters of the code page.
        {L"\x00A9", cyrillic ? L"\x0412\x00A9" : L"\x00C2\x00A9"},
        {L"\x00BF\x0080", cyrillic ? L"\x0412\x0457\x0412\x0402" : L"\x00C2\x00BF\x00C2\x20AC"},
        {L"\x00E9\x00C0\x0416", L"\\u00E9\\u00C0\\u0416"},
        {L"\xD83D\xDE00", L"\\uD83D\\uDE00"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(Utf8(c.text) + " in code page " + std::to_string(codePage));
      JsonValue root = JsonValue::Object();
      root.AddString(c.text, c.text);
      const std::wstring text = GenerateJson(root);
      EXPECT_EQ(text, L"{\r\n  \"" + c.written + L"\":\"" + c.written + L"\"\r\n}");
      const auto back = ParseJson(text);
      ASSERT_TRUE(back);
      ASSERT_EQ(back->Members.size(), 1u);
      EXPECT_EQ(back->Members[0].Name, c.text);
      EXPECT_EQ(back->Members[0].Value.String, c.text);
    }
  });
}

TEST(JsonReader, StringLiterals) {
  const struct {
    std::string_view literal;  // ANSI bytes between the quotation marks
    std::wstring text;
  } cases[] = {
      {R"(\\\/\n)", L"\\/\n"},  // escapes side by side, each in its place
      {R"(\u00e9\u00C9\u0041)",
       L"\x00E9\x00C9"
       L"A"},
      {R"(a\qb\ c)", L"abc"},  // an unknown escape stands for nothing
      {"\xC3\xA9t\xC3\xA9", L"\x00E9t\x00E9"},
      {"\xE2\x82\xAC", L"\x20AC"},
      {"\xC2\xA9", L"\x00A9"},
      // Bytes that are no UTF-8 are taken as the ANSI characters they are.
      {"ok\xC3(", common::AnsiToWide("ok\xC3(")},
      {"caf\xE9", common::AnsiToWide("caf\xE9")},
      {"\xE2\x82", common::AnsiToWide("\xE2\x82")},
      {"\x01\t\x7F", L"\x01\t\x7F"},  // control characters stand for themselves
  };
  for (const auto& c : cases) {
    const JsonValue value = Parsed("\"" + std::string(c.literal) + "\"");
    EXPECT_EQ(value.Type, JsonType::String) << c.literal;
    EXPECT_EQ(value.String, c.text) << c.literal;
  }
}

// A literal in a UTF-16 text reads as it always has where that reading takes it whole:
// its characters in the ANSI code page, escapes as UTF-8, decoded as UTF-8 (which gives
// back what this program wrote). Where that reading cannot take it, it reads as written.
TEST(CodePageJson, ALiteralThatIsNoUtf8InTheCodePageReadsAsWritten) {
  layout::testing::ForEachAnsiCodePage([](unsigned codePage) {
    const bool cyrillic = codePage == 1251;
    const struct {
      std::wstring literal;  // between the quotation marks
      std::wstring text;
    } cases[] = {
        {L"My\x00A9Icon", L"My\x00A9Icon"},
        {cyrillic ? L"My\x0412\x00A9Icon" : L"My\x00C2\x00A9Icon", L"My\x00A9Icon"},  // as written here
        {L"caf\x00E9", L"caf\x00E9"},
        {L"\x00E9\\u00E9", L"\x00E9\x00E9"},
        {L"\x041C\x043E\x0439", L"\x041C\x043E\x0439"},
        {L"\xD83D\xDE00 \x4E2D", L"\xD83D\xDE00 \x4E2D"},
        {L"\x4E2D\\n\\/\\q", L"\x4E2D\n/"},
        {L"\\u00E9\\u0416", L"\x00E9\x0416"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(common::WideToUtf8(c.literal) + " in code page " + std::to_string(codePage));
      const auto document = ParseJson(L"{\"" + c.literal + L"\":\"" + c.literal + L"\"}");
      ASSERT_TRUE(document);
      ASSERT_EQ(document->Members.size(), 1u);
      EXPECT_EQ(document->Members[0].Name, c.text);
      EXPECT_EQ(document->Members[0].Value.String, c.text);
    }
  });
}

TEST(JsonReader, AcceptsTheDialect) {
  const struct {
    std::string_view lenient, strict;
  } cases[] = {
      {"+007", "7"},
      {"-0.50e+1", "-5"},
      {"007.25E1", "72.5"},
      {"1.", "1"},
      {"[1]x", "[1]"},
      {"true false", "true"},
      {R"({"a":1 "b":2})", R"({"a":1,"b":2})"},
      {R"({"a":1,})", R"({"a":1})"},
      {"[1 2,]", "[1,2]"},
      {"[[] {}]", "[[],{}]"},
      {"\x01{\x20\"a\"\x1F:\ttrue\r\n}", R"({"a":true})"},
      {R"({"a":1,"a":"x"})", R"({"a":1,"a":"x"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.lenient), Parsed(c.strict)) << c.lenient;
}

TEST(JsonReader, RejectsWhatIsNotAValueOfTheDialect) {
  const std::string_view cases[] = {
      "",
      " \r\n",
      "x",
      "True",
      "FALSE",
      "Null",
      ".5",
      "+",
      "-x",
      R"("\u12")",
      R"("\u12G4")",
      R"({"a":"\u00"})",
      R"("open)",
      R"("\)",
      "{,}",
      "[,1]",
      R"({"a":1,,"b":2})",
      "[1,,2]",
      R"({"a" 1})",
      "{a:1}",
      R"({"a":})",
      "[1",
      R"({"a":1])",
      R"({1:2})",
      std::string_view("\0{}", 3),
  };
  for (const auto text : cases) EXPECT_FALSE(ParseJsonBytes(text)) << text;
}

TEST(JsonValue, FindTakesTheFirstMemberOfExactlyThatName) {
  const JsonValue object = Parsed(R"({"A":1,"a":2,"a":3})");
  ASSERT_EQ(object.Members.size(), 3u);
  EXPECT_EQ(object.Members[2].Name, L"a");
  EXPECT_EQ(object.Members[2].Value.Number, 3);
  ASSERT_TRUE(object.Find(L"a"));
  EXPECT_EQ(object.Find(L"a")->Number, 2);
  EXPECT_EQ(object.Find(L"A")->Number, 1);
  EXPECT_EQ(object.Find(L"b"), nullptr);
}

TEST(JsonReader, NestingIsBoundedInsteadOfExhaustingTheStack) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(ParseJsonBytes(nested(kMaxJsonNesting)));
  EXPECT_FALSE(ParseJsonBytes(nested(kMaxJsonNesting + 1)));
  EXPECT_FALSE(ParseJsonBytes(std::string(1'000'000, '[')));
  EXPECT_FALSE(ParseJsonBytes(std::string(1'000'000, '{') + "\"a\":"));
}

// UTF-8 with its mark, UTF-16LE, UTF-16BE and no mark at all (the ANSI code page) hold
// one and the same document.
TEST(CodePageJson, EveryByteOrderMarkGivesTheSameDocument) {
  layout::testing::ForEachAnsiCodePage([](unsigned codePage) {
    // "\u00A9" as the generator writes it in this code page: two ANSI characters.
    const std::wstring copyright = codePage == 1251 ? L"\x0412\x00A9" : L"\x00C2\x00A9";
    const std::wstring text = L"{\"CompactView\":{\"Height\":36,\r\n\"N\\u00e9\":\"" + copyright + L" 2%\"}}";
    const std::string utf8 = "\xEF\xBB\xBF" + common::WideToUtf8(text);
    const std::string ansi = common::WideToAnsi(text);
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (const wchar_t c : text) {
      le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
      be += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    }
    const JsonValue expected = Parsed(R"({"CompactView":{"Height":36,"N\u00e9":"\u00A9 2%"}})");
    for (const std::string& bytes : {utf8, ansi, le, be}) {
      const std::wstring decoded =
          common::DecodeText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      const auto document = ParseJson(decoded);
      ASSERT_TRUE(document) << "code page " << codePage << ", mark "
                            << int(static_cast<unsigned char>(bytes[0]));
      EXPECT_EQ(*document, expected) << "code page " << codePage << ", mark "
                                     << int(static_cast<unsigned char>(bytes[0]));
    }
  });
}

}  // namespace
}  // namespace layout
