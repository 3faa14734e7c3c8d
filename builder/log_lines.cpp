/*
 * Builds the builder's log lines, each quoting a name through Quoted, which shortens it with
 * ShortenForLog, followed by a fixed message.
 */
#include "builder/log_lines.h"

namespace builder {

std::wstring ShortenForLog(std::wstring_view text) {
  // A text of up to 241 characters stays whole, since a cut one is 120 + 1 + 120 = 241 long
  // anyway.
  if (text.size() <= 2 * kLogQuoteEnds + 1) return std::wstring(text);
  const auto isHigh = [](wchar_t c) { return (static_cast<char16_t>(c) & 0xFC00) == 0xD800; };
  const auto isLow = [](wchar_t c) { return (static_cast<char16_t>(c) & 0xFC00) == 0xDC00; };
  // A cut never splits a surrogate pair.
  std::size_t head = kLogQuoteEnds, tail = text.size() - kLogQuoteEnds;
  // The head steps back past a trailing high surrogate and the tail steps forward past a leading
  // low one, so each pair is kept or dropped whole; the result can be one or two characters
  // shorter.
  if (isHigh(text[head - 1])) --head;
  if (isLow(text[tail])) ++tail;
  std::wstring shortened(text.substr(0, head));
  shortened += L'\u2026';
  shortened += text.substr(tail);
  return shortened;
}

std::wstring Quoted(std::wstring_view name) { return L"\"" + ShortenForLog(name) + L"\""; }

std::wstring OutsideFolderLine(std::wstring_view name) {
  return L"file " + Quoted(name) + L" lies outside Files\\, not used !";
}

std::wstring NotDiskFileLine(std::wstring_view name) {
  return L"file " + Quoted(name) + L" is no disk file, not used !";
}

std::wstring LinkedFileLine(std::wstring_view name) {
  return L"file " + Quoted(name) + L" is reached through a link, left in Files\\ !";
}

std::wstring TakenPlaceLine(std::wstring_view name) {
  return L"file " + Quoted(name) +
         L" would replace a file moved to UsedFiles\\ in this run, left in Files\\ !";
}

std::wstring LinkedUsedFolderLine(std::wstring_view folder) {
  return L"folder " + Quoted(folder) + L" is reached through a link, nothing moved !";
}

std::wstring UnusableUsedFolderLine(std::wstring_view folder, std::wstring_view why) {
  return L"cannot make " + Quoted(folder) + L": " + std::wstring(why) + L", nothing moved !";
}

}  // namespace builder
