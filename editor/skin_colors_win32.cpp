#include <windows.h>

#include "editor/skin_colors.h"

namespace editor {

TColorValue SystemColorValue(int index) { return static_cast<TColorValue>(GetSysColor(index) & 0xFFFFFF); }

std::wstring TPrivateProfileIni::ReadString(std::wstring_view section, std::wstring_view key,
                                            std::wstring_view defaultText) {
  const std::wstring s(section), k(key), d(defaultText);
  std::wstring buffer(2048, L'\0');
  const DWORD n = GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buffer.data(),
                                           static_cast<DWORD>(buffer.size()), fileName_.c_str());
  buffer.resize(n);
  return buffer;
}

}  // namespace editor
