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
  if (StartPos <= length && EndPos > StartPos)
    Token = Line.substr(static_cast<std::size_t>(StartPos - 1), static_cast<std::size_t>(EndPos - StartPos));
}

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
  if (!result.empty()) return result;
  if (Token.size() == 2 && Token[0] == Quote && Token[1] == Quote) return {};
  return Token;
}

std::wstring UnquoteToken(std::wstring_view Token, wchar_t Quote) {
  std::wstring storage;
  return std::wstring(UnquoteToken(Token, Quote, storage));
}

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
  return common::TryStrToInt(std::string_view(common::WideToAnsi(token))).value_or(0);
}

}  // namespace

std::int32_t LookupResourceId(std::wstring_view Name, const TDefines& Defines) {
  const std::int32_t value = TokenAsInteger(Name);
  if (value >= 1) return value;
  return Defines.Find(Name).value_or(value);
}

std::int32_t ScriptInteger(std::wstring_view token) { return TokenAsInteger(token); }

bool SameKeyword(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) return false;
  return true;
}

std::wstring ShortenForLog(std::wstring_view text) {
  if (text.size() <= 2 * kLogQuoteEnds + 1) return std::wstring(text);
  const auto isHigh = [](wchar_t c) { return (static_cast<char16_t>(c) & 0xFC00) == 0xD800; };
  const auto isLow = [](wchar_t c) { return (static_cast<char16_t>(c) & 0xFC00) == 0xDC00; };
  // A cut never splits a surrogate pair.
  std::size_t head = kLogQuoteEnds, tail = text.size() - kLogQuoteEnds;
  if (isHigh(text[head - 1])) --head;
  if (isLow(text[tail])) ++tail;
  std::wstring shortened(text.substr(0, head));
  shortened += L'\u2026';
  shortened += text.substr(tail);
  return shortened;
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
