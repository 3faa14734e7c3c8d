#pragma once
// Folders nested deeper than MAX_PATH characters for the Windows tests, made and removed
// through the system's own calls, which take such paths where the run time's folder
// walk does not.
#include <windows.h>

#include <string>

namespace testsupport {

inline void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

// `levels` folders of long names inside `base` (which exists); the innermost one's path.
inline std::wstring MakeDeepFolder(std::wstring base, int levels) {
  for (int i = 0; i < levels; ++i) {
    base += L"\\a_folder_with_a_long_name_" + std::to_wstring(i);
    CreateDirectoryW(base.c_str(), nullptr);
  }
  return base;
}

}  // namespace testsupport
