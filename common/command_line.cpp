#include "command_line.h"

namespace common {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsWhiteSpace(wchar_t c) { return IsBlank(c) || (c >= L'\n' && c <= L'\r'); }

// Where the arguments begin: behind the program path and the blanks after it.
std::size_t SkipProgramPath(std::wstring_view line) {
  std::size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    at = line.find(L'"', 1);
    at = at == std::wstring_view::npos ? line.size() : at + 1;
  } else {
    while (at < line.size() && !IsWhiteSpace(line[at])) ++at;
  }
  while (at < line.size() && IsBlank(line[at])) ++at;
  return at;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
  std::vector<std::wstring> args;
  std::size_t at = SkipProgramPath(commandLine);
  if (at == commandLine.size()) return args;
  args.emplace_back();
  std::size_t backslashes = 0;
  int quotes = 0;  // quotes of the current run that still count, mod 3; odd: inside quotes
  while (at < commandLine.size()) {
    const wchar_t c = commandLine[at];
    if (IsBlank(c) && quotes == 0) {
      while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
      if (at < commandLine.size()) args.emplace_back();
      backslashes = 0;
      continue;
    }
    std::wstring& arg = args.back();
    ++at;
    if (c == L'\\') {
      arg.push_back(c);
      ++backslashes;
      continue;
    }
    if (c != L'"') {
      arg.push_back(c);
      backslashes = 0;
      continue;
    }
    // Half the backslashes stay; an odd one left over makes this quote a literal one.
    arg.resize(arg.size() - (backslashes + 1) / 2);
    if (backslashes % 2 == 0)
      ++quotes;
    else
      arg.push_back(L'"');
    backslashes = 0;
    for (; at < commandLine.size() && commandLine[at] == L'"'; ++at) {
      if (++quotes == 3) {
        arg.push_back(L'"');
        quotes = 0;
      }
    }
    if (quotes == 2) quotes = 0;
  }
  return args;
}

}  // namespace common
