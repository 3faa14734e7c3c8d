/*
 * Turns file bytes into text and back. Reading goes ReadTextFile, ReadFileBytes, DecodeText,
 * DecodeRawText (encoding chosen by the byte-order mark), then NormalizeLines; writing goes
 * WriteTextFile, EncodeUtf16LeText, ReplaceFileBytes. TTextLines splits a text at the same breaks
 * NormalizeLines recognises. The error types carry a wide message and its UTF-8 form for what().
 */
#include "common/text_file.h"

#include <algorithm>

#include "common/file_system.h"
#include "common/text_codec.h"

namespace common {
namespace {

// U+2028 counts as a line break both here and in TTextLines.
constexpr wchar_t kLineSeparator = 0x2028;

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

std::wstring DecodeUtf16UntilNul(std::span<const std::uint8_t> bytes, bool bigEndian) {
  std::size_t units = 0;
  while (units < bytes.size() / 2 && (bytes[2 * units] != 0 || bytes[2 * units + 1] != 0)) ++units;
  std::wstring text(units, L'\0');
  for (std::size_t i = 0; i < units; ++i) {
    const unsigned first = bytes[2 * i], second = bytes[2 * i + 1];
    // Little-endian 41 00 and big-endian 00 41 both give 0x0041.
    text[i] = static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
  }
  return text;
}

// The bytes up to the first zero byte: in UTF-8 and in the ANSI code pages no
// character but NUL holds one.
std::string_view CharsUntilNul(std::span<const std::uint8_t> bytes) {
  const std::string_view chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // With no zero byte, find returns npos and substr takes the whole view.
  return chars.substr(0, chars.find('\0'));
}

bool LinesAreNormal(std::wstring_view text) {
  if (text.empty()) return true;
  // The text must end in CR LF, and every break found must be CR LF; the search resumes two units
  // on, past the LF. "a\r\nb\r\n" passes, "a\nb\r\n" fails at the lone LF.
  if (text.size() < 2 || text.substr(text.size() - 2) != L"\r\n") return false;
  for (std::size_t i = text.find_first_of(L"\r\n\u2028"); i != std::wstring_view::npos;
       i = text.find_first_of(L"\r\n\u2028", i + 2)) {
    if (text[i] != L'\r' || i + 1 >= text.size() || text[i + 1] != L'\n') return false;
  }
  return true;
}

// Every line followed by CR LF, whatever broke it; a break at the very end adds no
// empty line. A text written that way already, as the programs write theirs, is kept
// as it is rather than copied.
std::wstring NormalizeLines(std::wstring text) {
  if (LinesAreNormal(text)) return text;
  std::wstring out;
  out.reserve(text.size() + text.size() / 16 + 2);
  bool lineOpen = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n' || c == kLineSeparator) {
      // CR LF is one break; "a\r\r\nb" becomes "a\r\n\r\nb\r\n", with the lone CR breaking a line
      // of its own.
      if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      out += L"\r\n";
      lineOpen = false;
    } else {
      out.push_back(c);
      lineOpen = true;
    }
  }
  // A last line without a break gets one: "a\nb" ends as "a\r\nb\r\n".
  if (lineOpen) out += L"\r\n";
  return out;
}

}  // namespace

FileError::FileError(std::wstring message)
    : std::runtime_error(WideToUtf8(message)), message_(std::move(message)) {}

FileOpenError::FileOpenError(const std::wstring& fileName, const std::wstring& reason)
    : FileError(L"Cannot open file \"" + FullFileName(fileName) + L"\". " + reason) {}

FileCreateError::FileCreateError(const std::wstring& fileName, const std::wstring& reason)
    : FileError(L"Cannot create file \"" + FullFileName(fileName) + L"\". " + reason) {}

std::wstring DecodeRawText(std::span<const std::uint8_t> bytes) {
  // The mark is cut off with subspan, so it never reaches the decoded text.
  if (StartsWith(bytes, {0xFF, 0xFE})) return DecodeUtf16UntilNul(bytes.subspan(2), false);
  if (StartsWith(bytes, {0xFE, 0xFF})) return DecodeUtf16UntilNul(bytes.subspan(2), true);
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return Utf8ToWide(CharsUntilNul(bytes.subspan(3)));
  return AnsiToWide(CharsUntilNul(bytes));
}

std::wstring DecodeText(std::span<const std::uint8_t> bytes) { return NormalizeLines(DecodeRawText(bytes)); }

bool TTextLines::Next(std::wstring_view& line) {
  // A break at the very end moves next_ to the size, so no empty line follows it.
  if (next_ >= text_.size()) return false;
  const std::wstring_view rest = std::wstring_view(text_).substr(next_);
  // With no break, npos is clamped to the rest's size and the line runs to the end.
  const std::size_t end = std::min(rest.find_first_of(L"\r\n\u2028"), rest.size());
  line = rest.substr(0, end);
  std::size_t after = end;
  // CR, LF and U+2028 are taken in that order, each at most once: "\r\n" is one break, but "\n\r"
  // is two, and the second yields an empty line.
  for (const wchar_t mark : {L'\r', L'\n', kLineSeparator})
    if (after < rest.size() && rest[after] == mark) ++after;
  next_ += after;
  return true;
}

std::vector<std::uint8_t> EncodeUtf16LeText(std::wstring_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(2 * text.size() + 6);
  // Low byte first, as UTF-16LE requires; 0xFEFF is written FF FE.
  const auto put = [&bytes](unsigned unit) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8 & 0xFF));
  };
  put(0xFEFF);
  // The cast to char16_t keeps each unit to 16 bits whatever the width of wchar_t.
  for (const wchar_t c : text) put(static_cast<char16_t>(c));
  put(L'\r');
  put(L'\n');
  return bytes;
}

std::wstring ReadTextFile(const std::wstring& fileName) { return DecodeText(ReadFileBytes(fileName)); }

void ReplaceFileBytes(const std::wstring& fileName, std::span<const std::uint8_t> bytes) {
  // The reason is taken from GetLastError straight after the failed call, before anything else can
  // overwrite it.
  if (!ReplaceFileContent(fileName, bytes.data(), bytes.size()))
    throw FileCreateError(fileName, SystemErrorText(GetLastError()));
}

void WriteTextFile(const std::wstring& fileName, std::wstring_view text) {
  ReplaceFileBytes(fileName, EncodeUtf16LeText(text));
}

}  // namespace common
