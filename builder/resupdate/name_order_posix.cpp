// Without the system's English collation, names are ordered by their characters in the
// ANSI code page with letters folded to capitals (Latin and Cyrillic), which agrees
// with it for names made of letters and digits.
#include <algorithm>

#include "builder/resupdate/res_handle.h"
#include "common/text_codec.h"

namespace resupdate {
namespace {

wchar_t FoldCase(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<wchar_t>(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x430 && c <= 0x44F) return static_cast<wchar_t>(c - 32);
  if (c >= 0x450 && c <= 0x45F) return static_cast<wchar_t>(c - 80);
  return c;
}

std::wstring SortKey(const std::wstring& name) {
  std::wstring key = common::AnsiToWide(common::WideToAnsi(name));
  std::transform(key.begin(), key.end(), key.begin(), FoldCase);
  return key;
}

}  // namespace

bool NameSortsBefore(const std::wstring& a, const std::wstring& b) { return SortKey(a) < SortKey(b); }

}  // namespace resupdate
