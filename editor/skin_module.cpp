// The skin's picture module: loaded as a data file (no code of it runs), accepted only
// with its signature as string 1.
#include "editor/skin_module.h"

#include <cfenv>

#include "common/file_system.h"
#include "common/text_compare.h"

namespace editor {
namespace {

constexpr std::wstring_view kModuleSignature = L"BXW";
constexpr int kModuleStringBuffer = 4096;

// Restores the floating-point environment a loader may have changed (the x87 control
// word and MXCSR), on every way out.
class TFloatingPointGuard {
 public:
  TFloatingPointGuard() { std::fegetenv(&saved_); }
  ~TFloatingPointGuard() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(&saved_);
  }
  TFloatingPointGuard(const TFloatingPointGuard&) = delete;
  TFloatingPointGuard& operator=(const TFloatingPointGuard&) = delete;

 private:
  std::fenv_t saved_;
};

class TErrorModeGuard {
 public:
  explicit TErrorModeGuard(UINT mode) : previous_(SetErrorMode(mode)) {}
  ~TErrorModeGuard() { SetErrorMode(previous_); }
  TErrorModeGuard(const TErrorModeGuard&) = delete;
  TErrorModeGuard& operator=(const TErrorModeGuard&) = delete;

 private:
  UINT previous_;
};

}  // namespace

HMODULE LoadLibraryAsData(const std::wstring& FileName, UINT ErrorMode) {
  const TErrorModeGuard errorMode(ErrorMode);
  const TFloatingPointGuard floatingPoint;
  // Where long paths are enabled the loader takes the path as it is.
  if (HMODULE module = LoadLibraryExW(FileName.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) return module;
  if (FileName.size() < MAX_PATH) return nullptr;
  const std::optional<std::wstring> shortPath = common::PathWithinMaxPath(FileName);
  return shortPath ? LoadLibraryExW(shortPath->c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE) : nullptr;
}

std::wstring ModuleString(HMODULE Module, std::uint16_t Id) {
  std::wstring buffer(kModuleStringBuffer, L'\0');
  const int n = LoadStringW(Module, Id, buffer.data(), kModuleStringBuffer);
  buffer.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return buffer;
}

TCheckedGraphModule LoadCheckedGraphModule(const std::wstring& FileName) {
  TDataModule module(LoadLibraryAsData(FileName, SEM_NOOPENFILEERRORBOX));
  if (!module) {
    return {common::IsExistingFile(FileName) && !common::PathWithinMaxPath(FileName) ? kGraphModulePathTooLong
                                                                                     : kGraphModuleMissing,
            {}};
  }
  if (!common::EqualUpperCased(ModuleString(module.Get(), 1), kModuleSignature))
    return {kGraphModuleMissing, {}};  // released here
  return {kGraphModuleLoaded, std::move(module)};
}

}  // namespace editor
