/*
 * Writes a document tree as text. GenerateJson starts AppendValue at indent zero. AppendValue
 * switches on the type, recursing through AppendContainer for lists and objects and adding two
 * spaces per level. Strings go through AppendString and numbers through AppendNumber, all appended
 * to one string passed by reference.
 */
#include <cmath>
#include <string>

#include "common/text_codec.h"
#include "layout/json.h"

namespace layout {
namespace {

constexpr std::wstring_view kLineBreak = L"\r\n";
constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";

void AppendUnitEscape(std::wstring& out, unsigned unit) {
  out += L"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHexDigits[unit >> shift & 0xF]);
}

void AppendString(std::wstring& out, std::wstring_view text) {
  out.push_back(L'"');
  for (const wchar_t c : text) {
    // Only the low 16 bits are kept as the code unit, so the four hexadecimal digits of
    // AppendUnitEscape always cover it.
    const auto unit = static_cast<unsigned>(static_cast<char16_t>(c));
    switch (unit) {
      case '"':
      case '\\':
      case '/':
        out.push_back(L'\\');
        out.push_back(c);
        continue;
      case '\b':
        out += L"\\b";
        continue;
      case '\t':
        out += L"\\t";
        continue;
      case '\n':
        out += L"\\n";
        continue;
      case '\f':
        out += L"\\f";
        continue;
      case '\r':
        out += L"\\r";
        continue;
      default:
        break;
    }
    if (unit < 0x20 || unit >= 0xC0) {
      AppendUnitEscape(out, unit);
    } else if (unit < 0x80) {
      out.push_back(c);
    } else {
      // Reading converts these two characters back to the bytes C2 xx, which decode
      // as UTF-8 to the character again.
      const char utf8[2] = {static_cast<char>(0xC2), static_cast<char>(unit)};
      // For example, U+00A9 gives the bytes C2 A9, which are written as the two characters those
      // bytes stand for in the ANSI code page.
      out += common::AnsiToWide(std::string_view(utf8, 2));
    }
  }
  out.push_back(L'"');
}

// The limit 9.2e18 lies below 2^63, so the cast cannot overflow; NaN, infinities and larger
// magnitudes are written as 0. The cast cuts toward zero, so -2.7 is written as -2.
void AppendNumber(std::wstring& out, double number) {
  // Built documents hold integers only; a read fraction is cut.
  const bool fits = std::isfinite(number) && std::fabs(number) < 9.2e18;
  out += std::to_wstring(fits ? static_cast<long long>(number) : 0LL);
}

void AppendValue(std::wstring& out, const JsonValue& value, int indent);

void AppendIndent(std::wstring& out, int indent) { out.append(static_cast<std::size_t>(indent), L' '); }

// An empty container is written as "{}" or "[]" on one line. Otherwise each element gets its own
// line at indent + 2, a comma ends every line but the last, and the closing bracket stands at
// indent. For example, {"a":1} at indent 0 is written as "{", CR LF, two spaces and "a":1, CR LF,
// "}".
template <typename Elements, typename AppendElement>
void AppendContainer(std::wstring& out, wchar_t open, wchar_t close, const Elements& elements, int indent,
                     AppendElement appendElement) {
  out.push_back(open);
  if (elements.empty()) {
    out.push_back(close);
    return;
  }
  out += kLineBreak;
  bool first = true;
  for (const auto& element : elements) {
    if (!first) {
      out.push_back(L',');
      out += kLineBreak;
    }
    first = false;
    AppendIndent(out, indent + 2);
    appendElement(element);
  }
  out += kLineBreak;
  AppendIndent(out, indent);
  out.push_back(close);
}

void AppendValue(std::wstring& out, const JsonValue& value, int indent) {
  switch (value.Type) {
    case JsonType::Null:
      out += L"null";
      break;
    case JsonType::False:
      out += L"false";
      break;
    case JsonType::True:
      out += L"true";
      break;
    case JsonType::Number:
      AppendNumber(out, value.Number);
      break;
    case JsonType::String:
      AppendString(out, value.String);
      break;
    case JsonType::List:
      AppendContainer(out, L'[', L']', value.Items, indent,
                      [&](const JsonValue& item) { AppendValue(out, item, indent + 2); });
      break;
    case JsonType::Object:
      // The member's value gets indent + 2, so a nested container's closing bracket lines up with
      // its member's name.
      AppendContainer(out, L'{', L'}', value.Members, indent, [&](const JsonMember& member) {
        AppendString(out, member.Name);
        out.push_back(L':');
        AppendValue(out, member.Value, indent + 2);
      });
      break;
  }
}

}  // namespace

std::wstring GenerateJson(const JsonValue& document) {
  std::wstring out;
  AppendValue(out, document, 0);
  return out;
}

}  // namespace layout
