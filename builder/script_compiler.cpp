/*
 * Compiles a resource script one line at a time into resources of the module behind `handle_`.
 * ProcessLine cuts each line into up to three tokens and updates LineState from keywords;
 * LineState carries over to later lines. By that state it stores a string in Strings, a number in
 * Defines, or passes an RCDATA or ICON line to FileLine, which checks the file name, reads the
 * file through `sources_.Reader` and stores it through `context_.Updater`. A name is looked up in
 * Defines when its line is processed, so only earlier defines count. StoreStrings runs after all
 * lines and stores the collected strings in blocks of 16.
 */
#include "builder/script_compiler.h"

#include <stdexcept>

#include "builder/log_lines.h"
#include "common/file_system.h"
#include "common/int_conversion.h"
#include "common/text_codec.h"
#include "common/text_compare.h"
#include "common/text_file.h"
#include "common/upper_case.h"

namespace builder {

namespace {

// The resource type numbers under which string blocks and file data are stored.
constexpr std::uint32_t kRtString = 6;
constexpr std::uint32_t kRtRcData = 10;
const wchar_t* const kDefine = L"#define";
const wchar_t* const kStringTable = L"STRINGTABLE";
const wchar_t* const kBegin = L"BEGIN";
const wchar_t* const kEnd = L"END";
const wchar_t* const kIcon = L"ICON";
const wchar_t* const kRcData = L"RCDATA";
const wchar_t* const kComment = L"//";
// The longest path the system opens: a longer file name can name no file.
constexpr std::size_t kMaxPathLength = 32767;

// ProcessLine keeps the state between lines; only BEGIN sets lsString.
enum TLineState { lsOutside = 0, lsString = 1, lsRcData = 2, lsIcon = 3, lsDefine = 4 };

// Any character up to the space code counts as blank, control characters included.
std::wstring_view Trim(std::wstring_view line) {
  std::size_t first = 0, last = line.size();
  while (first < last && line[first] <= L' ') ++first;
  while (last > first && line[last - 1] <= L' ') --last;
  return line.substr(first, last - first);
}

// Each pair of backslashes, searched from the left and not overlapping, becomes one;
// the result is the text itself when it holds no pair, else kept in `storage`.
std::wstring_view CollapseDoubledBackslashes(std::wstring_view text, std::wstring& storage) {
  // Without a pair, the view is returned unchanged; three backslashes in a row become two.
  if (text.find(L"\\\\") == std::wstring_view::npos) return text;
  std::wstring collapsed;
  collapsed.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    collapsed.push_back(text[i]);
    if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'\\') ++i;
  }
  storage = std::move(collapsed);
  return storage;
}

}  // namespace

// Only tab and space separate tokens. The set is built once, on the first call.
const TCharSet& Separators() {
  static const TCharSet set = [] {
    TCharSet s;
    s.set(9);
    s.set(32);
    return s;
  }();
  return set;
}

bool IsSeparatorChar(wchar_t Ch, const TCharSet& CharSet) {
  // Characters outside 0-255 are never separators.
  const auto code = static_cast<std::uint32_t>(static_cast<char16_t>(Ch));
  return code < 256 && CharSet.test(code);
}

// Positions are 1-based. StartPos skips separators and EndPos stops on the separator after the
// token, so `a "b c" d` from 1 gives `a` with EndPos 2. Starting from 3, it gives `"b c"` with its
// quotes, because quotes switch off splitting. An unclosed quote runs to the end of the line.
void NextToken(int& StartPos, int& EndPos, std::wstring_view Line, std::wstring_view& Token) {
  Token = {};
  const int length = static_cast<int>(Line.size());
  const auto at = [&Line](int pos) { return Line[static_cast<std::size_t>(pos - 1)]; };
  if (StartPos < 1) StartPos = 1;
  while (StartPos <= length && IsSeparatorChar(at(StartPos), Separators())) ++StartPos;
  EndPos = StartPos;
  bool inQuotes = false;
  while (EndPos <= length) {
    if (at(EndPos) == L'"') {
      inQuotes = !inQuotes;
    } else if (!inQuotes && IsSeparatorChar(at(EndPos), Separators())) {
      break;
    }
    ++EndPos;
  }
  // Once the line is used up, Token stays empty.
  if (StartPos <= length && EndPos > StartPos)
    Token = Line.substr(static_cast<std::size_t>(StartPos - 1), static_cast<std::size_t>(EndPos - StartPos));
}

// The result views Token or Storage, so the caller must keep Storage alive while the view is in
// use. Inside the quotes a doubled quote stands for one: `"a""b"` gives `a"b`.
std::wstring_view UnquoteToken(std::wstring_view Token, wchar_t Quote, std::wstring& Storage) {
  std::wstring_view result;
  if (!Token.empty() && Token.front() == Quote) {
    const std::wstring_view rest = Token.substr(1);
    // The closing quote is the first one that is not doubled.
    std::size_t close = rest.find(Quote);
    while (close != std::wstring_view::npos && close + 1 < rest.size() && rest[close + 1] == Quote)
      close = rest.find(Quote, close + 2);
    if (close == std::wstring_view::npos) {
      // Without a closing quote the token's last character is taken for it.
      result = rest.size() > 1 ? rest.substr(0, rest.size() - 1) : std::wstring_view();
    } else if (rest.substr(0, close).find(Quote) == std::wstring_view::npos) {
      // No doubled quote before the close: the view into the token needs no copy.
      result = rest.substr(0, close);
    } else {
      Storage.clear();
      Storage.reserve(close);
      for (std::size_t i = 0; i < close; ++i) {
        Storage.push_back(rest[i]);
        if (rest[i] == Quote) ++i;  // the first of a doubled pair stands for it
      }
      result = Storage;
    }
  }
  // When nothing comes out, the token is returned whole (an unquoted word, or `"x`), except for
  // exactly two quotes, which give an empty result.
  if (!result.empty()) return result;
  if (Token.size() == 2 && Token[0] == Quote && Token[1] == Quote) return {};
  return Token;
}

std::wstring UnquoteToken(std::wstring_view Token, wchar_t Quote) {
  std::wstring storage;
  return std::wstring(UnquoteToken(Token, Quote, storage));
}

// The first definition of a name wins; later ones are ignored.
void TDefines::Add(std::wstring_view Name, std::int32_t Value) {
  if (values_.find(Name) == values_.end()) values_.emplace(Name, Value);
}

std::optional<std::int32_t> TDefines::Find(std::wstring_view Name) const {
  const auto found = values_.find(Name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

namespace {

// Numbers are read as the run time reads them from the ANSI form of the token.
std::int32_t TokenAsInteger(std::wstring_view token) {
  // Text that does not parse as a number gives 0.
  return common::TryStrToInt(std::string_view(common::WideToAnsi(token))).value_or(0);
}

}  // namespace

// A value of 1 or more is used directly; otherwise a defined name; otherwise the parsed value
// itself, 0 or negative. An undefined "-5" gives -5.
std::int32_t LookupResourceId(std::wstring_view Name, const TDefines& Defines) {
  const std::int32_t value = TokenAsInteger(Name);
  if (value >= 1) return value;
  return Defines.Find(Name).value_or(value);
}

std::int32_t ScriptInteger(std::wstring_view token) { return TokenAsInteger(token); }

bool SameKeyword(std::wstring_view a, std::wstring_view b) { return common::EqualUpperCased(a, b); }

// Accepts only relative names that never climb above their start. Empty names, rooted names and
// names with any colon are refused; "a/../../b" reaches depth -1 and is refused, while "a/./b/"
// passes.
bool IsNameInsideFolder(std::wstring_view name) {
  if (name.empty() || name.front() == L'\\' || name.front() == L'/') return false;
  if (name.find(L':') != std::wstring_view::npos) return false;
  int depth = 0;
  std::size_t start = 0;
  // `<=` lets the segment after the last separator, even an empty one, be checked.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(L"\\/", start);
    if (end == std::wstring_view::npos) end = name.size();
    const std::wstring_view segment = name.substr(start, end - start);
    // The system drops trailing dots and blanks, so "..." and ".. " climb like "..".
    const std::size_t kept = segment.find_last_not_of(L". ");
    const bool onlyDots = kept == std::wstring_view::npos;
    if (onlyDots && segment.size() >= 2) {
      if (--depth < 0) return false;
    } else if (!segment.empty() && segment != L".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

// A string's id is its position in the table. A string that is too long is kept as empty text, so
// later ids do not shift, but Add still reports false. Past kMaxId nothing is stored.
bool TStringTable::Add(std::wstring_view text) {
  if (NextId() > kMaxId) return false;
  if (text.size() > kMaxLength) {
    strings_.emplace_back();
    return false;
  }
  strings_.emplace_back(text);
  return true;
}

// Block n covers ids 16(n-1) to 16n-1. Each id gets a length, then its UTF-16 units, all
// little-endian, and missing ids get length 0. With 20 strings there are 21 entries: block 1 holds
// ids 0-15, and block 2 holds ids 16-31, of which 21-31 are empty.
std::vector<TStringTable::TBlock> TStringTable::Blocks() const {
  std::vector<TBlock> blocks;
  if (strings_.empty()) return blocks;
  const std::size_t entries = strings_.size() + 1;  // entry 0 is the unused id 0
  for (std::size_t first = 0; first < entries; first += 16) {
    TBlock block{static_cast<std::uint16_t>(first / 16 + 1), {}};
    for (std::size_t id = first; id < first + 16; ++id) {
      const std::wstring empty;
      const std::wstring& text = id >= 1 && id < entries ? strings_[id - 1] : empty;
      const auto put = [&block](unsigned unit) {
        block.Bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        block.Bytes.push_back(static_cast<std::uint8_t>(unit >> 8 & 0xFF));
      };
      put(static_cast<unsigned>(text.size()));
      for (const wchar_t c : text) put(static_cast<char16_t>(c));
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// The comment is cut at the first "//", even one inside quotes.
void TScriptCompiler::ProcessLine(std::wstring_view rawLine) {
  // Every part of a line is a view into the script's text, copied only where it is
  // kept: a large script is not copied line by line, token by token.
  const std::wstring_view line = Trim(rawLine.substr(0, rawLine.find(kComment)));

  std::wstring_view tok1, tok2, quotedTok3;
  int start = 1, end = 1;
  NextToken(start, end, line, tok1);
  // In a string table the second word is the text, so the third NextToken reads it. The text's
  // position, not tok1's value, gives the id.
  if (LineState != lsString) {
    start = end + 1;
    NextToken(start, end, line, tok2);
  }
  start = end + 1;
  NextToken(start, end, line, quotedTok3);
  // These own the text tok3 may view, so they must outlive it.
  std::wstring unquoted, collapsed;
  const std::wstring_view tok3 =
      CollapseDoubledBackslashes(UnquoteToken(quotedTok3, L'"', unquoted), collapsed);

  // Keywords match in any case. STRINGTABLE, BEGIN and END must fill the whole line. A line with
  // no keyword keeps the previous state, so lines after a #define are also read as defines until
  // another keyword.
  if (SameKeyword(tok1, kDefine))
    LineState = lsDefine;
  else if (SameKeyword(line, kStringTable))
    LineState = lsOutside;
  else if (SameKeyword(line, kBegin))
    LineState = lsString;
  else if (SameKeyword(line, kEnd))
    LineState = lsOutside;
  else if (SameKeyword(tok2, kRcData))
    LineState = lsRcData;
  else if (SameKeyword(tok2, kIcon))
    LineState = lsIcon;

  switch (LineState) {
    case lsString:
      if (!tok1.empty() && !tok3.empty() && !Strings.Add(tok3)) {
        const std::uint32_t id = Strings.NextId() - 1;
        if (id >= TStringTable::kMaxId)
          context_.Log(L"string " + std::to_wstring(id + 1) +
                       L" lies beyond the last string id, not stored !");
        else
          context_.Log(L"string " + std::to_wstring(id) + L" is longer than 65535 characters, not stored !");
      }
      break;
    case lsRcData:
      // The state is entered in any case, but a line is stored only when tok2 is exactly
      // upper-case.
      if (!tok1.empty() && !tok3.empty() && tok2 == kRcData) FileLine(tok1, tok3, false);
      break;
    case lsIcon:
      if (!tok1.empty() && !tok3.empty() && tok2 == kIcon) FileLine(tok1, tok3, true);
      break;
    case lsDefine:
      if (!tok2.empty() && !tok3.empty()) Defines.Add(tok2, ScriptInteger(tok3));
      break;
    default:
      break;
  }
}

bool TScriptCompiler::AcceptFileName(std::wstring_view tok3) const {
  if (tok3.size() > kMaxPathLength) {
    context_.Log(L"file " + Quoted(tok3) + L" is longer than " + std::to_wstring(kMaxPathLength) +
                 L" characters, not used !");
    return false;
  }
  if (!IsNameInsideFolder(tok3)) {
    context_.Log(OutsideFolderLine(tok3));
    return false;
  }
  return true;
}

void TScriptCompiler::FileLine(std::wstring_view tok1, std::wstring_view tok3, bool icon) {
  if (!AcceptFileName(tok3)) return;
  const std::int32_t id = LookupResourceId(tok1, Defines);
  // Ids 1-65535 are stored by number; anything else is stored by its upper-cased token text.
  const bool byId = id >= 1 && id <= 0xFFFF;
  if (!byId && tok1.size() > resupdate::kMaxNameLength) {
    context_.Log(L"resource name " + Quoted(tok1) + L" is longer than " +
                 std::to_wstring(resupdate::kMaxNameLength) + L" characters, not stored !");
    return;
  }
  // Read first: a name whose file lies outside Files or is no disk file is refused
  // before anything else is said or listed for it.
  const TSourceStatus read = sources_.Reader.Read(sources_.Files, tok3);
  if (read == TSourceStatus::Outside || read == TSourceStatus::NotDiskFile) {
    context_.Log(read == TSourceStatus::Outside ? OutsideFolderLine(tok3) : NotDiskFileLine(tok3));
    return;
  }
  // Stored as the system's loader upper-cases the name it looks for, the name is found
  // under every spelling that upper-cases to it, the script's own among them.
  std::wstring resourceName;
  if (!byId) {
    context_.Log(L"resource id " + Quoted(tok1) + L" not found, write as string id !");
    resourceName = common::UpperCased(tok1);
  }
  const wchar_t* name =
      byId ? resupdate::ResourceIdArg(static_cast<std::uint32_t>(id)) : resourceName.c_str();
  // The file is listed before it is known to exist; the stored copy serves all later messages.
  context_.UsedFiles->emplace_back(tok3);
  const std::wstring& fileName = context_.UsedFiles->back();

  const std::wstring filePath = JoinPath(sources_.Files.Path(), fileName);
  // A missing file is only logged, but a failed read throws.
  if (read == TSourceStatus::Missing) {
    context_.Log(L"file " + Quoted(filePath) + L" not found");
    return;
  }
  if (read == TSourceStatus::Failed)
    throw common::FileOpenError(filePath, common::SystemErrorText(sources_.Reader.Error()));
  const std::span<const std::uint8_t> bytes = sources_.Reader.Bytes();
  if (icon) {
    // LoadIconGroup returns 0 on success; any other code is reported.
    const std::int32_t code = context_.Updater->LoadIconGroup(handle_, name, bytes);
    if (code != 0)
      ReportError(L"cannot store the icon " + Quoted(fileName), static_cast<std::uint32_t>(code));
    return;
  }
  // An empty file passes a null pointer with size 0.
  if (!context_.Updater->Update(handle_, kRtRcData, name, bytes.empty() ? nullptr : bytes.data(),
                                static_cast<std::uint32_t>(bytes.size())))
    ReportError(L"cannot store " + Quoted(fileName), common::GetLastError());
}

// Call only after all lines, since each block must hold every string given so far; each block is
// stored under its block number.
void TScriptCompiler::StoreStrings() {
  for (const TStringTable::TBlock& block : Strings.Blocks()) {
    if (!context_.Updater->Update(handle_, kRtString, resupdate::ResourceIdArg(block.Name),
                                  block.Bytes.data(), static_cast<std::uint32_t>(block.Bytes.size())))
      ReportError(L"cannot store the string table", common::GetLastError());
  }
}

}  // namespace builder
