#pragma once
// Stored window descriptions in their text form:
//
//   object NimbrelEditorForm: TNimbrelEditorForm
//     Caption = 'Nimbrel Editor'
//     Anchors = [akLeft, akTop]
//     object GroupBox1: TGroupBox
//       ...
//     end
//   end
//
// The text is ASCII; other characters are written as #NNNN character codes. The parser
// is strict: anything it does not understand is an error with its line number, never a
// guess.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct TFormProperty;

// One "item ... end" entry of an item list.
struct TFormItem {
  std::vector<TFormProperty> Properties;
  int Line = 0;
};

struct TFormValue {
  enum class TKind { Integer, Identifier, String, Set, List, Items };
  TKind Kind = TKind::Integer;
  std::int32_t Integer = 0;
  std::wstring Text;                // Identifier or String
  std::vector<std::wstring> Names;  // Set: its members in written order
  std::vector<TFormValue> Values;   // List "( ... )"
  std::vector<TFormItem> Items;     // Items "< item ... end >"
};

struct TFormProperty {
  std::wstring Name;  // may be dotted: Font.Height, EditLabel.Caption
  TFormValue Value;
  int Line = 0;
};

struct TFormObject {
  std::wstring Name;  // empty for an unnamed object ("object TTimer")
  std::wstring ClassName;
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
  int Line = 0;

  // The last property of that name (names compare without regard to case).
  const TFormProperty* Find(std::wstring_view name) const;
};

class FormTextError : public std::runtime_error {
 public:
  FormTextError(int line, const std::string& message);
  int Line() const { return line_; }

 private:
  int line_;
};

// Nesting (objects, items, lists) deeper than this is rejected.
inline constexpr int kMaxFormNesting = 64;

// Parses one description: exactly one top-level object, nothing but blanks after it.
// An UTF-8 byte-order mark at the start is skipped. Throws FormTextError.
TFormObject ParseFormText(std::string_view text);

// Case-insensitive comparison of ASCII names, as the description's keywords and
// property names are compared.
bool SameName(std::wstring_view a, std::wstring_view b);

// A name for an error message: ASCII kept, every other character shown as '?'.
std::string MessageText(std::wstring_view text);

}  // namespace ui
