#include <windows.h>

#include "common/file_system.h"
#include "common/text_file.h"
#include "editor/skin_colors.h"

namespace editor {

TColorValue SystemColorValue(int index) { return static_cast<TColorValue>(GetSysColor(index) & 0xFFFFFF); }

std::wstring TPrivateProfileIni::ReadString(std::wstring_view section, std::wstring_view key,
                                            std::wstring_view defaultText) {
  if (!systemPath_ && !text_) {
    systemPath_ = common::PathWithinMaxPath(fileName_);
    // The system's reader takes no longer path: the file is read here by the same
    // rules, and a file that cannot be read is a missing one.
    if (!systemPath_) {
      try {
        text_.emplace(common::ReadTextFile(fileName_));
      } catch (const common::FileError&) {
        text_.emplace(L"");
      }
    }
  }
  if (text_) return text_->ReadString(section, key, defaultText);
  const std::wstring s(section), k(key), d(defaultText);
  std::wstring buffer(2048, L'\0');
  const DWORD n = GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buffer.data(),
                                           static_cast<DWORD>(buffer.size()), systemPath_->c_str());
  buffer.resize(n);
  return buffer;
}

}  // namespace editor
