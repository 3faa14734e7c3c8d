#pragma once
// Loading a module as a data file, for the skin's picture module.
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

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

// A module loaded as a data file, released with its owner unless handed on.
class TDataModule {
 public:
  TDataModule() = default;
  explicit TDataModule(HMODULE module) : module_(module) {}
  ~TDataModule() { Reset(); }
  TDataModule(TDataModule&& other) noexcept : module_(other.Release()) {}
  TDataModule& operator=(TDataModule&& other) noexcept {
    if (this != &other) {
      Reset();
      module_ = other.Release();
    }
    return *this;
  }
  TDataModule(const TDataModule&) = delete;
  TDataModule& operator=(const TDataModule&) = delete;

  HMODULE Get() const { return module_; }
  explicit operator bool() const { return module_ != nullptr; }
  // The module for the caller to release.
  HMODULE Release() { return std::exchange(module_, nullptr); }
  void Reset() {
    if (module_) FreeLibrary(std::exchange(module_, nullptr));
  }

 private:
  HMODULE module_ = nullptr;
};

// A skin's picture module as loaded and checked: kGraphModuleLoaded with the module, or
// another result with none.
struct TCheckedGraphModule {
  std::int16_t Result = kGraphModuleMissing;
  TDataModule Module;
};
TCheckedGraphModule LoadCheckedGraphModule(const std::wstring& FileName);

// String Id of a module (cut to 4095 characters); empty when it has none.
std::wstring ModuleString(HMODULE Module, std::uint16_t Id);

}  // namespace editor
