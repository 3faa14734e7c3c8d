/*
 * Turns the ASCII text of a window description into a tree of TFormObject values by recursive
 * descent. The Parser constructor first rejects every byte at or above 0x80 and every NUL, so
 * later steps only ever see ASCII. ParseDocument then reads one object, whose body loops over
 * properties, child objects and 'end', and each property value is chosen by its first character.
 * All steps share one read position and one line counter, and every error throws FormTextError
 * with the line where the faulty construct began.
 */
#include "ui/form_text.h"

#include <cstdint>

#include "common/digits.h"
#include "common/text_compare.h"

namespace ui {
namespace {

using common::HexValue;
using common::IsDigit;

bool IsWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// '.' counts as a word character so dotted property names such as Font.Height read as one word;
// ParseObjectBody later rejects it in component and class names.
bool IsWordChar(char c) { return IsWordStart(c) || IsDigit(c) || c == '.'; }

std::wstring Widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {
    // The byte-order mark the header promises to skip is dropped before the byte scan, which would
    // otherwise reject its high bytes.
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") s_.remove_prefix(3);
    for (std::size_t i = 0; i < s_.size(); ++i) {
      if (static_cast<unsigned char>(s_[i]) >= 0x80) {
        // LineAt recounts from the start of the text, but it only runs once, just before the
        // throw.
        Fail(LineAt(i), "non-ASCII byte in the text; write the character as #NNNN");
      }
      if (s_[i] == '\0') Fail(LineAt(i), "NUL byte in the text");
    }
  }

  TFormObject ParseDocument() {
    SkipBlanks();
    const int line = line_;
    // The line is taken before the word is read, so an error about the root object names the line
    // of its 'object'.
    if (!SameWord(ReadWord(), "object")) Fail(line, "the description must begin with 'object'");
    TFormObject root = ParseObjectBody(line, 1);
    SkipBlanks();
    if (pos_ < s_.size()) Fail(line_, "unexpected text after the last 'end'");
    return root;
  }

 private:
  [[noreturn]] static void Fail(int line, const std::string& message) { throw FormTextError(line, message); }

  int LineAt(std::size_t index) const {
    int line = 1;
    for (std::size_t i = 0; i < index; ++i) {
      // A CR followed by LF counts once, at the LF, while a lone CR ends a line by itself;
      // SkipBlanks counts the same way, so both agree on line numbers.
      if (s_[i] == '\n' || (s_[i] == '\r' && (i + 1 >= s_.size() || s_[i + 1] != '\n'))) ++line;
    }
    return line;
  }

  static bool SameWord(std::string_view a, std::string_view b) {
    return common::EqualIgnoringAsciiCase(a, b);
  }

  char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  bool AtEnd() const { return pos_ >= s_.size(); }

  void SkipBlanks() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c == '\r') {
        if (pos_ + 1 >= s_.size() || s_[pos_ + 1] != '\n') ++line_;
      } else if (c != ' ' && c != '\t') {
        break;
      }
      ++pos_;
    }
  }

  // An identifier (dots allowed inside), or an empty view when none starts here.
  std::string_view ReadWord() {
    // An empty view means no word starts here and pos_ has not moved; ExpectWord and the object
    // and item loops turn that into an error.
    if (!IsWordStart(Peek())) return {};
    const std::size_t start = pos_;
    while (pos_ < s_.size() && IsWordChar(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  std::string_view ExpectWord(const char* what) {
    SkipBlanks();
    const std::string_view word = ReadWord();
    if (word.empty()) Fail(line_, std::string("expected ") + what + Found());
    return word;
  }

  std::string Found() const {
    if (AtEnd()) return ", found the end of the text";
    return std::string(", found '") + Peek() + "'";
  }

  void Expect(char c, const std::string& context) {
    SkipBlanks();
    if (Peek() != c) Fail(line_, std::string("expected '") + c + "' " + context + Found());
    ++pos_;
  }

  void Enter(int depth) const {
    // Depth is 1 for the root, one more for each child object, and property values sit one deeper
    // than their object; lists and item lists add further levels, so this check bounds the
    // recursion.
    if (depth > kMaxFormNesting) Fail(line_, "nesting deeper than " + std::to_string(kMaxFormNesting));
  }

  // After "object": "Name: TClass" or "TClass", then properties and children up to "end".
  TFormObject ParseObjectBody(int line, int depth) {
    Enter(depth);
    TFormObject object;
    object.Line = line;
    const std::string_view first = ExpectWord("a component name after 'object'");
    SkipBlanks();
    if (Peek() == ':') {
      ++pos_;
      object.Name = Widen(first);
      object.ClassName = Widen(ExpectWord("a class name after ':'"));
    } else {
      // Without ':' the first word is the class and Name stays empty, as in "object TTimer".
      object.ClassName = Widen(first);
    }
    // An empty Name passes this check, so unnamed objects are allowed.
    if (object.Name.find(L'.') != std::wstring::npos || object.ClassName.find(L'.') != std::wstring::npos) {
      Fail(line, "a component or class name cannot contain '.'");
    }
    for (;;) {
      SkipBlanks();
      const int itemLine = line_;
      if (AtEnd())
        Fail(itemLine, "missing 'end' of object '" + MessageText(object.Name) + "' opened on line " +
                           std::to_string(line));
      const std::string_view word = ReadWord();
      if (word.empty()) Fail(itemLine, "expected a property name, 'object' or 'end'" + Found());
      // Keywords compare without regard to case, so END and Object are accepted as keywords and
      // can never be read as property names.
      if (SameWord(word, "end")) break;
      if (SameWord(word, "object")) {
        object.Children.push_back(ParseObjectBody(itemLine, depth + 1));
      } else if (SameWord(word, "inherited") || SameWord(word, "inline")) {
        Fail(itemLine, "'" + std::string(word) + "' components are not supported");
      } else {
        // Repeated property names are all kept in written order; TFormObject::Find returns the
        // last of them.
        object.Properties.push_back(ParseProperty(word, itemLine, depth));
      }
    }
    return object;
  }

  TFormProperty ParseProperty(std::string_view name, int line, int depth) {
    TFormProperty property;
    property.Name = Widen(name);
    property.Line = line;
    Expect('=', "after '" + std::string(name) + "'");
    property.Value = ParseValue(depth + 1);
    return property;
  }

  TFormValue ParseValue(int depth) {
    Enter(depth);
    SkipBlanks();
    const char c = Peek();
    TFormValue value;
    if (c == '\'' || c == '#') {
      value.Kind = TFormValue::TKind::String;
      value.Text = ParseStringExpression();
    } else if (c == '-' || c == '$' || IsDigit(c)) {
      value.Kind = TFormValue::TKind::Integer;
      value.Integer = ParseInteger();
    } else if (IsWordStart(c)) {
      value.Kind = TFormValue::TKind::Identifier;
      value.Text = Widen(ReadWord());
    } else if (c == '[') {
      value.Kind = TFormValue::TKind::Set;
      value.Names = ParseSet();
    } else if (c == '(') {
      value.Kind = TFormValue::TKind::List;
      value.Values = ParseList(depth);
    } else if (c == '<') {
      value.Kind = TFormValue::TKind::Items;
      value.Items = ParseItems(depth);
    } else if (c == '{') {
      Fail(line_, "binary property data is not supported");
    } else {
      Fail(line_, "expected a value" + Found());
    }
    return value;
  }

  std::int32_t ParseInteger() {
    const int line = line_;
    bool negative = false;
    if (Peek() == '-') {
      negative = true;
      ++pos_;
    }
    // A minus may precede the '$', so "-$10" reads as -16.
    const int base = Peek() == '$' ? 16 : 10;
    if (base == 16) ++pos_;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    // Hexadecimal fills 32 bits (as colours do); decimal must fit a signed integer.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (;;) {
      const int d = base == 16 ? HexValue(Peek()) : (IsDigit(Peek()) ? Peek() - '0' : -1);
      if (d < 0) break;
      value = value * base + static_cast<unsigned>(d);
      // Checking after each digit keeps value below 0xFFFFFFFF * 16 + 16, so the 64-bit
      // accumulator cannot overflow.
      if (value > limit) Fail(line, "integer out of range");
      ++pos_;
      ++digits;
    }
    if (digits == 0) Fail(line, "expected digits" + Found());
    if (Peek() == '.') Fail(line, "floating-point values are not supported");
    // Rejects text such as "12px" instead of splitting it into a number and a word.
    if (IsWordChar(Peek())) Fail(line, std::string("unexpected '") + Peek() + "' in a number");
    auto bits = static_cast<std::uint32_t>(value);
    // The negation wraps in unsigned arithmetic: "-2147483648" gives bits 0x80000000, and 0u minus
    // that is again 0x80000000, which converts to the most negative int32; "$FFFFFFFF" converts to
    // -1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }

  // Pieces written together ('a'#13'b') form one token; tokens may be joined by '+'.
  std::wstring ParseStringExpression() {
    std::wstring text = ParseStringToken();
    for (;;) {
      // The lookahead for '+' restores pos_ and line_ when no '+' follows, so it consumes nothing
      // and the caller sees the blanks after the string.
      const std::size_t save = pos_;
      const int saveLine = line_;
      SkipBlanks();
      if (Peek() != '+') {
        pos_ = save;
        line_ = saveLine;
        return text;
      }
      ++pos_;
      SkipBlanks();
      if (Peek() != '\'' && Peek() != '#') Fail(line_, "expected a string after '+'" + Found());
      text += ParseStringToken();
    }
  }

  std::wstring ParseStringToken() {
    std::wstring text;
    for (;;) {
      const char c = Peek();
      if (c == '\'') {
        ++pos_;
        for (;;) {
          // A quoted piece must close on its own line; a line break or the end of the text inside
          // it is an error.
          if (AtEnd() || Peek() == '\r' || Peek() == '\n') Fail(line_, "unterminated string");
          const char q = s_[pos_++];
          if (q == '\'') {
            // A doubled quote stands for one quote character, so 'it''s' yields it's.
            if (Peek() != '\'') break;
            ++pos_;
          }
          // The widening is a plain cast, which the constructor's ASCII check makes exact.
          text += static_cast<wchar_t>(q);
        }
      } else if (c == '#') {
        ++pos_;
        // '#65' is decimal and '#$41' hexadecimal; both give the same character.
        const int base = Peek() == '$' ? 16 : 10;
        if (base == 16) ++pos_;
        std::uint32_t code = 0;
        std::size_t digits = 0;
        for (;;) {
          const int d = base == 16 ? HexValue(Peek()) : (IsDigit(Peek()) ? Peek() - '0' : -1);
          if (d < 0) break;
          code = code * base + static_cast<unsigned>(d);
          // Checked after each digit, so the code never overflows 32 bits and #65536 fails.
          if (code > 0xFFFF) Fail(line_, "character code above 65535");
          ++pos_;
          ++digits;
        }
        if (digits == 0) Fail(line_, "expected a character code after '#'");
        text += static_cast<wchar_t>(code);
      } else {
        // The token ends at the first character that is neither a quote nor '#', so 'a'#13'b'
        // yields a, carriage return and b as one string.
        return text;
      }
    }
  }

  std::vector<std::wstring> ParseSet() {
    ++pos_;  // '['
    std::vector<std::wstring> names;
    SkipBlanks();
    // "[]" gives an empty member list.
    if (Peek() == ']') {
      ++pos_;
      return names;
    }
    for (;;) {
      names.push_back(Widen(ExpectWord("a set member")));
      SkipBlanks();
      if (Peek() == ']') {
        ++pos_;
        return names;
      }
      // A trailing comma, as in "[a,]", fails in ExpectWord because no member follows.
      Expect(',', "between set members");
    }
  }

  std::vector<TFormValue> ParseList(int depth) {
    const int line = line_;
    ++pos_;  // '('
    std::vector<TFormValue> values;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) Fail(line, "missing ')' of the list");
      if (Peek() == ')') {
        ++pos_;
        return values;
      }
      // List values are separated by blanks only, with no commas: "(1 'x' ab)" holds three values
      // of three kinds.
      values.push_back(ParseValue(depth + 1));
    }
  }

  std::vector<TFormItem> ParseItems(int depth) {
    const int line = line_;
    ++pos_;  // '<'
    std::vector<TFormItem> items;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) Fail(line, "missing '>' of the item list");
      if (Peek() == '>') {
        ++pos_;
        return items;
      }
      const int itemLine = line_;
      if (!SameWord(ReadWord(), "item")) Fail(itemLine, "expected 'item' or '>' in the item list");
      TFormItem item;
      item.Line = itemLine;
      for (;;) {
        SkipBlanks();
        const int propertyLine = line_;
        if (AtEnd()) Fail(itemLine, "missing 'end' of the item");
        const std::string_view word = ReadWord();
        if (word.empty()) Fail(propertyLine, "expected a property name or 'end'" + Found());
        if (SameWord(word, "end")) break;
        // Item properties are parsed one level deeper than the item list, so nested item lists
        // count toward kMaxFormNesting.
        item.Properties.push_back(ParseProperty(word, propertyLine, depth + 1));
      }
      items.push_back(std::move(item));
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

FormTextError::FormTextError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

bool SameName(std::wstring_view a, std::wstring_view b) { return common::EqualIgnoringAsciiCase(a, b); }

std::string MessageText(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  // A character is kept only when it is ASCII; every wide character at or above 0x80 becomes '?'.
  for (const wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

const TFormProperty* TFormObject::Find(std::wstring_view name) const {
  const TFormProperty* found = nullptr;
  for (const TFormProperty& p : Properties) {
    // The loop does not stop at the first match, so the last property of that name wins; no match
    // returns null.
    if (SameName(p.Name, name)) found = &p;
  }
  return found;
}

TFormObject ParseFormText(std::string_view text) { return Parser(text).ParseDocument(); }

}  // namespace ui
