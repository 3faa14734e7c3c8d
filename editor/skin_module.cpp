// The skin's picture module: loaded as a data file (no code of it runs), accepted only
// with its signature as string 1, and the source of the preview's pictures.
#include "editor/skin_module.h"

#include <cfenv>
#include <stdexcept>

#include "editor/kind_picture_ids.h"
#include "editor/main_form.h"

namespace editor {
namespace {

constexpr std::wstring_view kModuleSignature = L"BXW";
constexpr int kModuleStringBuffer = 4096;

std::wstring UpperCased(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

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

// The picture resource Id of the module as it stands, without the fallback: none when
// the module lacks it or it cannot be opened, an empty picture when its bytes are no
// PNG (a broken picture must not stop every paint).
std::optional<ui::TPicture> DecodeResource(HMODULE module, HRSRC resource) {
  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  const DWORD size = SizeofResource(module, resource);
  try {
    return ui::TPicture::FromPng({static_cast<const std::uint8_t*>(data), size});
  } catch (const std::runtime_error&) {
    return ui::TPicture{};
  }
}

}  // namespace

HMODULE LoadLibraryAsData(const std::wstring& FileName, UINT ErrorMode) {
  const TErrorModeGuard errorMode(ErrorMode);
  const TFloatingPointGuard floatingPoint;
  // Where long paths are enabled the loader takes the path as it is.
  if (HMODULE module = LoadLibraryExW(FileName.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) return module;
  if (FileName.size() < MAX_PATH) return nullptr;
  const std::optional<std::wstring> shortPath = PathWithinMaxPath(FileName);
  return shortPath ? LoadLibraryExW(shortPath->c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE) : nullptr;
}

void TNimbrelEditorForm::DropSkinPictures() {
  for (const auto& [id, picture] : FSkinPictures) {
    if (picture) FAlphaImages.erase(&*picture);
  }
  FSkinPictures.clear();
  FDrawnRows.clear();  // the rows' kind icons came from the module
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
    const DWORD attributes = GetFileAttributesW(FileName.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    return {exists && !PathWithinMaxPath(FileName) ? kGraphModulePathTooLong : kGraphModuleMissing, {}};
  }
  if (UpperCased(ModuleString(module.Get(), 1)) != UpperCased(std::wstring(kModuleSignature)))
    return {kGraphModuleMissing, {}};  // released here
  return {kGraphModuleLoaded, std::move(module)};
}

std::int16_t TNimbrelEditorForm::LoadGraphModule(const std::wstring& FileName) {
  DropSkinPictures();
  if (FGraphModule) FreeLibrary(FGraphModule);
  FGraphModule = nullptr;
  TCheckedGraphModule checked = LoadCheckedGraphModule(FileName);
  FGraphModule = checked.Module.Release();
  return checked.Result;
}

std::int16_t TNimbrelEditorForm::LoadNewGraphModule(const std::wstring& FileName) {
  TCheckedGraphModule checked = LoadCheckedGraphModule(FileName);
  FNewGraphModule = std::move(checked.Module);
  return checked.Result;
}

void TNimbrelEditorForm::KeepNewGraphModule() {
  if (!FNewGraphModule) return;
  DropSkinPictures();
  if (FGraphModule) FreeLibrary(FGraphModule);
  FGraphModule = FNewGraphModule.Release();
}

void TNimbrelEditorForm::DropNewGraphModule() { FNewGraphModule.Reset(); }

void TNimbrelEditorForm::LoadModuleString(std::uint16_t Id, std::wstring& S) {
  S = FGraphModule ? ModuleString(FGraphModule, Id) : std::wstring();
}

const std::optional<ui::TPicture>& TNimbrelEditorForm::SkinPicture(std::uint16_t Id) {
  if (auto known = FSkinPictures.find(Id); known != FSkinPictures.end()) return known->second;
  std::optional<ui::TPicture> picture;
  if (HRSRC resource = FindResourceW(FGraphModule, MAKEINTRESOURCEW(Id), MAKEINTRESOURCEW(10))) {
    picture = DecodeResource(FGraphModule, resource);
  } else if (Id != FallbackPictureId) {
    picture = SkinPicture(FallbackPictureId);  // the fallback is looked up once, never for itself
  }
  return FSkinPictures.emplace(Id, std::move(picture)).first->second;
}

void TNimbrelEditorForm::LoadSkinPicture(ui::TPicture& Picture, std::uint16_t Id) {
  if (!FGraphModule) return;
  if (const std::optional<ui::TPicture>& picture = SkinPicture(Id)) Picture = *picture;
}

}  // namespace editor
