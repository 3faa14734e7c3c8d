// The reader accepts what layout files have always been read with, leniencies and all;
// see ParseJson in json.h for the list.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <string>

#include "common/digits.h"
#include "common/text_codec.h"
#include "layout/json.h"

namespace layout {
namespace {

using common::HexValue;
using common::IsDigit;

// A \u escape joins the literal's bytes as the UTF-8 form of its code unit (a surrogate
// takes three bytes of its own), so that the decoding below gives the unit back.
void AppendUtf8Unit(std::string& bytes, unsigned unit) {
  if (unit < 0x80) {
    bytes.push_back(static_cast<char>(unit));
  } else if (unit < 0x800) {
    bytes.push_back(static_cast<char>(0xC0 | unit >> 6));
    bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  } else {
    bytes.push_back(static_cast<char>(0xE0 | unit >> 12));
    bytes.push_back(static_cast<char>(0x80 | (unit >> 6 & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  }
}

// UTF-8 of one to three bytes. A byte from 80 upwards leads a sequence of two bytes,
// or of three when its bit 5 is set; each following byte must be 80 to BF. Nothing for
// bytes that break this anywhere.
std::optional<std::wstring> DecodeUtf8(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  const auto continuation = [&bytes](std::size_t i, unsigned& value) {
    if (i >= bytes.size()) return false;
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return false;
    value = value << 6 | (b & 0x3F);
    return true;
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i++]);
    if (lead < 0x80) {
      text.push_back(static_cast<wchar_t>(lead));
      continue;
    }
    unsigned value = lead & 0x3F;
    if ((value & 0x20) && !continuation(i++, value)) return std::nullopt;
    if (!continuation(i++, value)) return std::nullopt;
    text.push_back(static_cast<wchar_t>(value & 0xFFFF));
  }
  return text;
}

bool IsAscii(std::wstring_view text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
}

// A string literal, escapes resolved, as layout texts have always been read: its
// characters in the ANSI code page with each escaped code unit as UTF-8, the bytes then
// decoded as UTF-8. This program writes U+0080 to U+00BF as the ANSI characters of
// their two UTF-8 bytes, which only that reading gives back. Where it cannot read the
// literal (a character the code page lacks, bytes that are no UTF-8) the literal is
// taken as written: another program's text means what it holds.
class TLiteral {
 public:
  void AddCharacters(std::wstring_view characters) {
    written_ += characters;
    if (!readAsBytes_) return;
    if (IsAscii(characters)) {
      bytes_.append(characters.begin(), characters.end());
      return;
    }
    const std::string ansi = common::WideToAnsi(characters);
    readAsBytes_ = common::AnsiToWide(ansi) == characters;
    bytes_ += ansi;
  }
  void AddEscapedUnit(unsigned unit) {
    written_.push_back(static_cast<wchar_t>(unit));
    AppendUtf8Unit(bytes_, unit);
  }
  std::wstring Text() && {
    if (readAsBytes_) {
      if (std::optional<std::wstring> decoded = DecodeUtf8(bytes_)) return *std::move(decoded);
    }
    return std::move(written_);
  }

 private:
  std::wstring written_;
  std::string bytes_;
  bool readAsBytes_ = true;
};

class Parser {
 public:
  explicit Parser(std::wstring_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    JsonValue document;
    SkipBlanks();
    if (!Value(document, 0)) return std::nullopt;
    return document;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  wchar_t Peek() const { return AtEnd() ? L'\0' : text_[pos_]; }

  void SkipBlanks() {
    while (!AtEnd() && text_[pos_] >= 0x01 && text_[pos_] <= 0x20) ++pos_;
  }

  bool Value(JsonValue& out, int depth) {
    if (AtEnd()) return false;
    const wchar_t c = text_[pos_];
    if (c == '{') return Object(out, depth + 1);
    if (c == '[') return List(out, depth + 1);
    if (c == '"') {
      out.Type = JsonType::String;
      return String(out.String);
    }
    if (c == '+' || c == '-' || IsDigit(c)) return Number(out);
    if (Word(L"true")) return out.Type = JsonType::True, true;
    if (Word(L"false")) return out.Type = JsonType::False, true;
    if (Word(L"null")) return out.Type = JsonType::Null, true;
    return false;
  }

  bool Word(std::wstring_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::size_t DigitsAt(std::size_t i) const {
    std::size_t n = 0;
    while (i + n < text_.size() && IsDigit(text_[i + n])) ++n;
    return n;
  }

  // Sign, digits, then "." and digits and an exponent only where complete: "1." ends
  // the number before the dot.
  bool Number(JsonValue& out) {
    const std::size_t start = pos_;
    if (Peek() == '+' || Peek() == '-') ++pos_;
    std::size_t n = DigitsAt(pos_);
    if (n == 0) return false;
    pos_ += n;
    if (Peek() == '.' && (n = DigitsAt(pos_ + 1)) > 0) pos_ += 1 + n;
    if (Peek() == 'e' || Peek() == 'E') {
      std::size_t i = pos_ + 1;
      if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
      if ((n = DigitsAt(i)) > 0) pos_ = i + n;
    }
    const std::wstring_view digits = text_.substr(start, pos_ - start);
    std::string token(digits.begin(), digits.end());  // ASCII only
    if (token[0] == '+') token.erase(0, 1);
    out.Type = JsonType::Number;
    out.Number = std::strtod(token.c_str(), nullptr);
    return true;
  }

  // A loop of its own: the library's search asks the C library once per character.
  std::size_t QuoteOrBackslash(std::size_t from) const {
    for (std::size_t i = from; i < text_.size(); ++i)
      if (text_[i] == L'"' || text_[i] == L'\\') return i;
    return std::wstring_view::npos;
  }

  bool String(std::wstring& out) {
    ++pos_;  // the opening quotation mark
    // Most literals are plain ASCII without escapes: taken over as they stand.
    const std::size_t plainEnd = QuoteOrBackslash(pos_);
    if (plainEnd != std::wstring_view::npos && text_[plainEnd] == L'"') {
      const std::wstring_view plain = text_.substr(pos_, plainEnd - pos_);
      if (IsAscii(plain)) {
        out.assign(plain);
        pos_ = plainEnd + 1;
        return true;
      }
    }
    TLiteral literal;
    for (;;) {
      const std::size_t stop = QuoteOrBackslash(pos_);
      if (stop == std::wstring_view::npos) return false;
      literal.AddCharacters(text_.substr(pos_, stop - pos_));
      pos_ = stop + 1;
      if (text_[stop] == L'"') break;
      if (AtEnd()) return false;
      const wchar_t e = text_[pos_++];
      switch (e) {
        case L'"':
        case L'\\':
        case L'/':
          literal.AddEscapedUnit(e);
          break;
        case L'b':
          literal.AddEscapedUnit(L'\b');
          break;
        case L'f':
          literal.AddEscapedUnit(L'\f');
          break;
        case L'n':
          literal.AddEscapedUnit(L'\n');
          break;
        case L'r':
          literal.AddEscapedUnit(L'\r');
          break;
        case L't':
          literal.AddEscapedUnit(L'\t');
          break;
        case L'u': {
          unsigned unit = 0;
          for (int k = 0; k < 4; ++k) {
            const int digit = HexValue(Peek());
            if (digit < 0) return false;
            unit = unit << 4 | static_cast<unsigned>(digit);
            ++pos_;
          }
          literal.AddEscapedUnit(unit);
          break;
        }
        default:
          break;  // an unknown escape stands for nothing
      }
    }
    out = std::move(literal).Text();
    return true;
  }

  // Elements, each followed by at most one comma, up to the closing bracket.
  template <typename Element>
  bool Elements(wchar_t close, int depth, Element element) {
    if (depth > kMaxJsonNesting) return false;
    ++pos_;  // the opening bracket
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return false;
      if (text_[pos_] == close) {
        ++pos_;
        return true;
      }
      if (!element()) return false;
      SkipBlanks();
      if (Peek() == ',') ++pos_;
    }
  }

  // The elements of an open container gather in a list kept for its depth and are then
  // moved into one of their exact number: a huge layout holds many small objects, and
  // lists grown by doubling would leave half their room unused.
  template <typename T>
  std::vector<T>& Gathered(std::deque<std::vector<T>>& byDepth, int depth) {
    if (byDepth.size() <= static_cast<std::size_t>(depth))
      byDepth.resize(static_cast<std::size_t>(depth) + 1);
    std::vector<T>& gathered = byDepth[static_cast<std::size_t>(depth)];
    gathered.clear();
    return gathered;
  }

  template <typename T>
  static void TakeGathered(std::vector<T>& gathered, std::vector<T>& out) {
    out.reserve(gathered.size());
    std::move(gathered.begin(), gathered.end(), std::back_inserter(out));
    gathered.clear();
  }

  bool Object(JsonValue& out, int depth) {
    out.Type = JsonType::Object;
    std::vector<JsonMember>& members = Gathered(members_, depth);
    const bool read = Elements(L'}', depth, [&] {
      JsonMember& member = members.emplace_back();
      if (Peek() != L'"' || !String(member.Name)) return false;
      SkipBlanks();
      if (Peek() != L':') return false;
      ++pos_;
      SkipBlanks();
      return Value(member.Value, depth);
    });
    if (read) TakeGathered(members, out.Members);
    return read;
  }

  bool List(JsonValue& out, int depth) {
    out.Type = JsonType::List;
    std::vector<JsonValue>& items = Gathered(items_, depth);
    const bool read = Elements(L']', depth, [&] { return Value(items.emplace_back(), depth); });
    if (read) TakeGathered(items, out.Items);
    return read;
  }

  // Deques: a deeper level added keeps the lists of the open ones where they are.
  std::deque<std::vector<JsonMember>> members_;
  std::deque<std::vector<JsonValue>> items_;

  std::wstring_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<JsonValue> ParseJson(std::wstring_view text) { return Parser(text).Document(); }

std::optional<JsonValue> ParseJsonBytes(std::string_view text) { return ParseJson(common::AnsiToWide(text)); }

}  // namespace layout
