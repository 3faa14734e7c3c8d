#include "common/text_file.h"

#include <algorithm>

#include "common/file_system.h"
#include "common/text_codec.h"

namespace common {
namespace {

constexpr wchar_t kLineSeparator = 0x2028;

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

std::wstring DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
  std::wstring text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned first = bytes[i], second = bytes[i + 1];
    text.push_back(static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first)));
  }
  return text;
}

std::string_view AsChars(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Every line followed by CR LF, whatever broke it; a break at the very end adds no
// empty line, and the text stops at its first NUL.
std::wstring NormalizeLines(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 16 + 2);
  bool lineOpen = false;
  for (std::size_t i = 0; i < text.size() && text[i] != L'\0'; ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n' || c == kLineSeparator) {
      if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      out += L"\r\n";
      lineOpen = false;
    } else {
      out.push_back(c);
      lineOpen = true;
    }
  }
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

std::wstring DecodeText(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, {0xFF, 0xFE})) return NormalizeLines(DecodeUtf16(bytes.subspan(2), false));
  if (StartsWith(bytes, {0xFE, 0xFF})) return NormalizeLines(DecodeUtf16(bytes.subspan(2), true));
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return NormalizeLines(Utf8ToWide(AsChars(bytes.subspan(3))));
  return NormalizeLines(AnsiToWide(AsChars(bytes)));
}

std::vector<std::uint8_t> EncodeUtf16LeText(std::wstring_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(2 * text.size() + 6);
  const auto put = [&bytes](unsigned unit) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8 & 0xFF));
  };
  put(0xFEFF);
  for (const wchar_t c : text) put(static_cast<char16_t>(c));
  put(L'\r');
  put(L'\n');
  return bytes;
}

std::wstring ReadTextFile(const std::wstring& fileName) { return DecodeText(ReadFileBytes(fileName)); }

void ReplaceFileBytes(const std::wstring& fileName, std::span<const std::uint8_t> bytes) {
  if (!ReplaceFileContent(fileName, bytes.data(), bytes.size()))
    throw FileCreateError(fileName, SystemErrorText(GetLastError()));
}

void WriteTextFile(const std::wstring& fileName, std::wstring_view text) {
  ReplaceFileBytes(fileName, EncodeUtf16LeText(text));
}

}  // namespace common
