#pragma once
// Loading a module as a data file, for the skin's picture module.
#include <windows.h>

#include <string>

namespace editor {

// LoadLibraryExW in data-file mode under the process error mode ErrorMode (no message
// box with SEM_NOOPENFILEERRORBOX); the error mode and the floating-point state are
// restored afterwards. 0 when the file is missing or no loadable module.
HMODULE LoadLibraryAsData(const std::wstring& FileName, UINT ErrorMode);

}  // namespace editor
