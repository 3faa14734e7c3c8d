#include "builder/script_compiler.h"

#include <cwctype>
#include <stdexcept>

#include "common/int_conversion.h"
#include "common/text_codec.h"

namespace builder {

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
  const auto code = static_cast<std::uint32_t>(static_cast<char16_t>(Ch));
  return code < 256 && CharSet.test(code);
}

void NextToken(int& StartPos, int& EndPos, std::wstring_view Line, std::wstring& Token) {
  Token.clear();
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
  if (StartPos <= length && EndPos > StartPos)
    Token.assign(
        Line.substr(static_cast<std::size_t>(StartPos - 1), static_cast<std::size_t>(EndPos - StartPos)));
}

std::wstring UnquoteToken(std::wstring_view Token, wchar_t Quote) {
  std::wstring result;
  if (!Token.empty() && Token.front() == Quote) {
    const std::wstring_view rest = Token.substr(1);
    bool closed = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] != Quote) {
        result.push_back(rest[i]);
      } else if (i + 1 < rest.size() && rest[i + 1] == Quote) {
        result.push_back(Quote);
        ++i;
      } else {
        closed = true;
        break;
      }
    }
    // Without a closing quote the token's last character is taken for it.
    if (!closed) result.assign(rest.size() > 1 ? rest.substr(0, rest.size() - 1) : std::wstring_view());
  }
  if (!result.empty()) return result;
  if (Token.size() == 2 && Token[0] == Quote && Token[1] == Quote) return {};
  return std::wstring(Token);
}

void DisposeDefine(std::unique_ptr<TDefineRecord>& Rec) {
  if (!Rec) return;
  Rec->Name.clear();
  Rec.reset();
}

void DisposeDefines(TDefines& Defines) {
  while (!Defines.empty()) {
    DisposeDefine(Defines.back());
    Defines.pop_back();
  }
}

namespace {

// Numbers are read as the run time reads them from the ANSI form of the token.
std::int32_t TokenAsInteger(std::wstring_view token) {
  return common::TryStrToInt(std::string_view(common::WideToAnsi(token))).value_or(0);
}

}  // namespace

std::int32_t LookupResourceId(std::wstring_view Name, const TDefines& Defines) {
  const std::int32_t value = TokenAsInteger(Name);
  if (value >= 1) return value;
  for (const auto& define : Defines)
    if (define->Name == Name) return define->Value;
  return value;
}

std::int32_t ScriptInteger(std::wstring_view token) { return TokenAsInteger(token); }

bool SameKeyword(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) return false;
  return true;
}

bool IsNameInsideFolder(std::wstring_view name) {
  if (name.empty() || name.front() == L'\\' || name.front() == L'/') return false;
  if (name.find(L':') != std::wstring_view::npos) return false;
  int depth = 0;
  std::size_t start = 0;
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

bool TStringTable::Add(std::wstring_view text) {
  if (NextId() > kMaxId) return false;
  if (text.size() > kMaxLength) {
    strings_.emplace_back();
    return false;
  }
  strings_.emplace_back(text);
  return true;
}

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

}  // namespace builder
