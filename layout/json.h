#pragma once
// The JSON of layout texts: a document tree, a reader for the dialect that layout files
// have always been read with, and a generator that writes the one fixed text layout.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

enum class JsonType { Null, False, True, Number, String, List, Object };

struct JsonMember;

struct JsonValue {
  JsonType Type = JsonType::Null;
  double Number = 0;  // read numbers are floating-point; built ones hold an integer
  std::wstring String;
  std::vector<JsonValue> Items;     // a list's values
  std::vector<JsonMember> Members;  // an object's members in order; names may repeat

  static JsonValue Object();
  bool IsObject() const { return Type == JsonType::Object; }

  // The first member of that name, compared code unit by code unit; null when none.
  const JsonValue* Find(std::wstring_view name) const;

  // Appending members to an object, in the order they are to be written.
  JsonValue& AddObject(std::wstring name);
  void AddBoolean(std::wstring name, bool value);
  void AddInteger(std::wstring name, std::int64_t value);
  void AddString(std::wstring name, std::wstring value);

  bool operator==(const JsonValue& other) const;
};

struct JsonMember {
  std::wstring Name;
  JsonValue Value;
  bool operator==(const JsonMember&) const = default;
};

// Containers nested deeper than this make a text unparsable, so that no hostile file
// can exhaust the stack; layout documents need four levels.
inline constexpr int kMaxJsonNesting = 512;

// Parses the text by the dialect:
//  - any character from U+0001 to U+0020 between tokens is white space, and only ASCII
//    stands outside strings;
//  - true, false and null in lower case only;
//  - numbers may carry a "+" and leading zeros;
//  - in strings an unknown escape drops both characters, "\u" needs four hexadecimal
//    digits or the whole text is unparsable; the string's characters in the ANSI code
//    page, with each escaped code unit as UTF-8, are decoded as UTF-8 of one to three
//    bytes, and where that cannot be done (a character the code page lacks, bytes that
//    are no UTF-8) the string is its characters as written, escapes resolved;
//  - in objects and lists the comma after an element may be left out, and one may stand
//    before the closing bracket;
//  - the first complete value is the document, whatever follows is ignored.
// Nothing when the text does not parse.
std::optional<JsonValue> ParseJson(std::wstring_view text);

// The same on text already in the ANSI code page.
std::optional<JsonValue> ParseJsonBytes(std::string_view text);

// The document as text: two spaces of indentation per level, one member per line, no
// spaces around ":", CR LF between lines and none after the last "}". In strings a
// quotation mark, backslash and slash are escaped with a backslash, control characters
// as \b \t \n \f \r or \u00XX, U+0080 to U+00BF become their two UTF-8 bytes taken as
// ANSI characters, and U+00C0 upwards become \uXXXX (upper-case digits).
std::wstring GenerateJson(const JsonValue& document);

}  // namespace layout
