#pragma once
// The resource-script subset: tokens, definitions, the string table, the check that keeps
// a script's file names inside the skin's Files folder, and the compiler that turns a
// script's lines into one open update.
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "builder/skin_build.h"
#include "builder/skin_files.h"

namespace builder {

using TCharSet = std::bitset<256>;

// TAB and space.
const TCharSet& Separators();

// Whether `Ch` is a member; a code of 256 or more never is.
bool IsSeparatorChar(wchar_t Ch, const TCharSet& CharSet);

// Reads the token of `Line` that begins at or after the 1-based `StartPos`: it runs to
// the next separator outside double quotes, quotes included. On return `StartPos` is
// the token's first position and `EndPos` the one just behind it; `Token` (a view into
// `Line`) is empty when the line holds no further token.
void NextToken(int& StartPos, int& EndPos, std::wstring_view Line, std::wstring_view& Token);

// The token without its quotes: the text up to the closing quote (a doubled quote
// inside stands for one), or the token itself when it is not quoted.
std::wstring UnquoteToken(std::wstring_view Token, wchar_t Quote);
// The same without a copy where none is needed: a view into Token, or into Storage when
// doubled quotes had to be made single.
std::wstring_view UnquoteToken(std::wstring_view Token, wchar_t Quote, std::wstring& Storage);

// The "#define NAME VALUE" lines of the script being compiled, found by their exact
// name; when a name is defined twice the first definition counts.
class TDefines {
 public:
  void Add(std::wstring_view Name, std::int32_t Value);
  std::optional<std::int32_t> Find(std::wstring_view Name) const;

 private:
  struct TNameHash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view name) const { return std::hash<std::wstring_view>()(name); }
  };
  std::unordered_map<std::wstring, std::int32_t, TNameHash, std::equal_to<>> values_;
};

// A token read as a number (definition values, ids): 0 when it is none.
std::int32_t ScriptInteger(std::wstring_view token);

// The id a line's first token stands for: the token as a number when that is 1 or
// more, else the value of the first definition of exactly that name, else the number
// (0 when the token is no number).
std::int32_t LookupResourceId(std::wstring_view Name, const TDefines& Defines);

// Texts compared as the script's keywords are: without regard to case.
bool SameKeyword(std::wstring_view a, std::wstring_view b);

// Whether a file name from a script stays inside the folder it is relative to: not
// absolute or rooted, no drive or stream colon, and no ".." that climbs above its start.
bool IsNameInsideFolder(std::wstring_view name);

// The script's string lines as the system's string loader reads them: string k is the
// k-th string line, block b (resource name b) holds the ids 16 (b - 1) to 16 b - 1.
class TStringTable {
 public:
  static constexpr std::size_t kMaxLength = 0xFFFF;
  static constexpr std::uint32_t kMaxId = 0xFFFF;

  // The next string's id.
  std::uint32_t NextId() const { return static_cast<std::uint32_t>(strings_.size()) + 1; }
  bool Empty() const { return strings_.empty(); }
  // Takes the string as the next id; false when it is too long or no id is left. A
  // string that is too long leaves its id empty, so that later strings keep theirs.
  bool Add(std::wstring_view text);

  struct TBlock {
    std::uint16_t Name;
    std::vector<std::uint8_t> Bytes;
  };
  // Every block that holds a string id, each of 16 entries.
  std::vector<TBlock> Blocks() const;

 private:
  std::vector<std::wstring> strings_;
};

// Where the files that scripts name are read from, shared by the scripts of a build,
// and the program's folder, inside which the modules go.
struct TSources {
  explicit TSources(const std::wstring& programFolder)
      : Program(programFolder), Files(JoinPath(programFolder, kFilesFolder)) {}
  TResolvedFolder Program;
  TResolvedFolder Files;
  TSourceReader Reader;
};

// One script compiled into one open update.
class TScriptCompiler {
 public:
  TScriptCompiler(const TBuildContext& context, resupdate::TResUpdateHandle* handle, TSources& sources)
      : context_(context), handle_(handle), sources_(sources) {}
  TScriptCompiler(const TScriptCompiler&) = delete;
  TScriptCompiler& operator=(const TScriptCompiler&) = delete;

  void ProcessLine(std::wstring_view rawLine);
  void StoreStrings();

 private:
  void ReportError(const std::wstring& what, std::uint32_t code) const {
    context_.Log(what + L": " + (code ? common::SystemErrorText(code) : std::wstring(L"unknown error")));
  }
  void FileLine(std::wstring_view tok1, std::wstring_view tok3, bool icon);
  bool AcceptFileName(std::wstring_view tok3) const;

  const TBuildContext& context_;
  resupdate::TResUpdateHandle* handle_;
  TSources& sources_;
  int LineState = 0;  // a TLineState
  TDefines Defines;
  TStringTable Strings;
};

}  // namespace builder
