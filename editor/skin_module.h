#pragma once
// Loading a module as a data file, for the skin's picture module.
#include <windows.h>

#include <cstdint>
#include <string>

namespace editor {

// LoadGraphModule's results: loaded and signed; no module (missing, not loadable or
// not signed); a graph.dll that exists but whose path the system's loader cannot take.
inline constexpr std::int16_t kGraphModuleLoaded = 0;
inline constexpr std::int16_t kGraphModuleMissing = 11;
inline constexpr std::int16_t kGraphModulePathTooLong = 12;

// LoadLibraryExW in data-file mode under the process error mode ErrorMode (no message
// box with SEM_NOOPENFILEERRORBOX); the error mode and the floating-point state are
// restored afterwards. A path beyond MAX_PATH that the loader refuses is tried again in
// its short form. 0 when the file is missing or no loadable module.
HMODULE LoadLibraryAsData(const std::wstring& FileName, UINT ErrorMode);

}  // namespace editor
