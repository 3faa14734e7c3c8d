/*
 * Checks ParseFormText on one description that uses each kind of value, and on character codes and
 * integer limits. It also checks rejected inputs with the line and message each must report, NUL
 * bytes and nesting bounds. Tests read properties through ValueOf, looking them up by name.
 */
#include "ui/form_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ui {
namespace {

// Throws instead of returning null, so a missing property fails the test at that lookup rather
// than dereferencing nothing.
const TFormValue& ValueOf(const TFormObject& o, std::wstring_view name) {
  const TFormProperty* p = o.Find(name);
  if (!p) throw std::runtime_error("missing property");
  return p->Value;
}

TEST(ParseFormText, ReadsNestedObjectsAndEveryKindOfValue) {
  // The text opens with a BOM and CRLF line ends. 'It''s'#13#10'x' gives It's, CR, LF, x, since a
  // doubled quote is one quote and #n a character code. '+' joins strings across lines, and #$41
  // is hex for A.
  const TFormObject root = ParseFormText(
      "\xEF\xBB\xBF"
      "object MainForm: TMainForm\r\n"
      "  Left = -8\r\n"
      "  Color = $00FF0080\r\n"
      "  Caption = 'It''s'#13#10'x'\r\n"
      "  Font.Name = 'Tahoma'\r\n"
      "  Anchors = [akLeft, akTop,\n"
      "    akRight]\n"
      "  Empty = []\n"
      "  Hint = 'first ' +\n"
      "    'second'#$41\n"
      "  Lines.Strings = (\n"
      "    'a'\n"
      "    'b')\n"
      "  Visible = False\n"
      "  object Panel1: TPanel\n"
      "    object TTimer\n"
      "      Interval = 500\n"
      "    end\n"
      "  end\n"
      "  Pictures = <\n"
      "    item\n"
      "      Name = 'menu_new'\n"
      "    end\n"
      "    item\n"
      "    end>\n"
      "END\n");
  EXPECT_EQ(root.Name, L"MainForm");
  EXPECT_EQ(root.ClassName, L"TMainForm");
  EXPECT_EQ(ValueOf(root, L"Left").Integer, -8);
  EXPECT_EQ(ValueOf(root, L"Color").Integer, 0x00FF0080);
  EXPECT_EQ(ValueOf(root, L"caption").Text, L"It's\r\nx");  // names compare without case
  EXPECT_EQ(ValueOf(root, L"Font.Name").Text, L"Tahoma");
  EXPECT_EQ(ValueOf(root, L"Anchors").Names, (std::vector<std::wstring>{L"akLeft", L"akTop", L"akRight"}));
  EXPECT_TRUE(ValueOf(root, L"Empty").Names.empty());
  EXPECT_EQ(ValueOf(root, L"Empty").Kind, TFormValue::TKind::Set);
  EXPECT_EQ(ValueOf(root, L"Hint").Text, L"first secondA");
  ASSERT_EQ(ValueOf(root, L"Lines.Strings").Values.size(), 2u);
  EXPECT_EQ(ValueOf(root, L"Lines.Strings").Values[1].Text, L"b");
  EXPECT_EQ(ValueOf(root, L"Visible").Kind, TFormValue::TKind::Identifier);
  EXPECT_EQ(ValueOf(root, L"Visible").Text, L"False");
  // Items of a collection hold their own properties; an item with none gives an empty list.
  const auto& pictures = ValueOf(root, L"Pictures").Items;
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].Properties.at(0).Value.Text, L"menu_new");
  EXPECT_TRUE(pictures[1].Properties.empty());

  ASSERT_EQ(root.Children.size(), 1u);
  const TFormObject& panel = root.Children[0];
  EXPECT_EQ(panel.Name, L"Panel1");
  EXPECT_EQ(panel.Line, 15);
  ASSERT_EQ(panel.Children.size(), 1u);
  // An object line with only a class gives an empty Name.
  EXPECT_EQ(panel.Children[0].Name, L"");
  EXPECT_EQ(panel.Children[0].ClassName, L"TTimer");
  EXPECT_EQ(ValueOf(panel.Children[0], L"Interval").Integer, 500);
}

TEST(ParseFormText, CharacterCodesCarryUtf16UnitsOutsideTheCodePage) {
  // The Russian word for "Height" and a character outside the BMP as its two halves.
  const TFormObject root =
      ParseFormText("object F: TF\n  A = #1042#1099#1089#1086#1090#1072\n  B = 'x'#55357#56832\nend");
  // Decimal codes are taken as UTF-16 units: #1042 is 0x0412. #55357#56832 stay as the two
  // surrogates 0xD83D and 0xDE00.
  EXPECT_EQ(ValueOf(root, L"A").Text, std::wstring({0x0412, 0x044B, 0x0441, 0x043E, 0x0442, 0x0430}));
  EXPECT_EQ(ValueOf(root, L"B").Text,
            std::wstring({L'x', static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}));
}

TEST(ParseFormText, IntegersKeepTheirFullRange) {
  const TFormObject root =
      ParseFormText("object F: TF\n A = 2147483647\n B = -2147483648\n C = $FFFFFFFF\n D = 0\nend");
  EXPECT_EQ(ValueOf(root, L"A").Integer, 2147483647);
  EXPECT_EQ(ValueOf(root, L"B").Integer, INT32_MIN);
  // Hex is read as a 32-bit pattern, so $FFFFFFFF is -1, while decimal must fit the signed range.
  EXPECT_EQ(ValueOf(root, L"C").Integer, -1);
  EXPECT_EQ(ValueOf(root, L"D").Integer, 0);
}

TEST(ParseFormText, RejectsMalformedTextWithItsLine) {
  const struct {
    const char* text;
    int line;
    const char* message;
  } cases[] = {
      {"", 1, "must begin with 'object'"},
      {"objekt F: TF\nend", 1, "must begin with 'object'"},
      {"object F: TF\n", 2, "missing 'end'"},
      {"object F: TF\n  Caption 'x'\nend", 2, "expected '='"},
      {"object F: TF\n  Caption = 'x\nend", 2, "unterminated string"},
      {"object F: TF\n  Caption = 'x' +\nend", 3, "expected a string after '+'"},
      {"object F: TF\n  A = #70000\nend", 2, "above 65535"},
      {"object F: TF\n  A = #\nend", 2, "character code"},
      {"object F: TF\n  A = 2147483648\nend", 2, "out of range"},
      {"object F: TF\n  A = -2147483649\nend", 2, "out of range"},
      {"object F: TF\n  A = $100000000\nend", 2, "out of range"},
      {"object F: TF\n  A = 1.5\nend", 2, "floating-point"},
      {"object F: TF\n  A = 12ab\nend", 2, "in a number"},
      {"object F: TF\n  A = -\nend", 2, "expected digits"},
      {"object F: TF\n  A = [a b]\nend", 2, "between set members"},
      {"object F: TF\n  A = [a,]\nend", 2, "expected a set member"},
      {"object F: TF\n  A = ('a'\nend", 2, "missing ')'"},
      {"object F: TF\n  A = <\n item\n  B = 1\n>\nend", 5, "expected a property name or 'end'"},
      {"object F: TF\n  A = < x >\nend", 2, "expected 'item'"},
      {"object F: TF\n  A = { 0A0B }\nend", 2, "binary property data"},
      {"object F: TF\n  A = ?\nend", 2, "expected a value"},
      {"object F: TF\n  inherited G: TG\n  end\nend", 2, "not supported"},
      {"object F: TF\n  object : TG\n  end\nend", 2, "component name"},
      {"object F: TF\n  object G: 123\n  end\nend", 2, "class name"},
      {"object F: TF\n  object G.H: TG\n  end\nend", 2, "cannot contain '.'"},
      {"object F: TF\nend\nobject G: TG\nend", 3, "unexpected text"},
      {"object F: TF\n  Caption = '\xD0\x92'\nend", 2, "non-ASCII"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseFormText(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const FormTextError& e) {
      EXPECT_EQ(e.Line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
}

TEST(ParseFormText, RejectsNulBytesAnywhere) {
  // sizeof(raw) - 1 drops only the closing NUL, so the NUL after 1 stays in the text; building
  // from the pointer alone would stop at it.
  const char raw[] = "object F: TF\n  A = 1\0\nend";
  const std::string text(raw, sizeof(raw) - 1);
  EXPECT_THROW(ParseFormText(text), FormTextError);
}

TEST(ParseFormText, BoundsNesting) {
  // kMaxFormNesting + 1 nested objects must be refused and half that many accepted. Ten thousand
  // open lists must also end in FormTextError.
  std::string deep;
  for (int i = 0; i <= kMaxFormNesting; ++i) deep += "object A" + std::to_string(i) + ": T\n";
  for (int i = 0; i <= kMaxFormNesting; ++i) deep += "end\n";
  EXPECT_THROW(ParseFormText(deep), FormTextError);

  std::string lists = "object F: TF\n A = ";
  for (int i = 0; i < 10000; ++i) lists += "(";
  EXPECT_THROW(ParseFormText(lists), FormTextError);

  std::string fine;
  for (int i = 0; i < kMaxFormNesting / 2; ++i) fine += "object A" + std::to_string(i) + ": T\n";
  for (int i = 0; i < kMaxFormNesting / 2; ++i) fine += "end\n";
  EXPECT_NO_THROW(ParseFormText(fine));
}

}  // namespace
}  // namespace ui
