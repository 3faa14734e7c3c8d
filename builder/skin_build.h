#pragma once
// The skin build: the eight resource scripts of Files beside the program become the
// eight picture modules under _skin, each a copy of the template module filled through
// the resource updater. The window and the command line only call Build.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "builder/resupdate/res_update.h"

namespace builder {

inline constexpr std::uint16_t kResourceLanguage = 1049;
inline constexpr int kScriptCount = 8;
extern const wchar_t* const ScriptFiles[kScriptCount];
extern const wchar_t* const OutputFiles[kScriptCount];
extern const wchar_t* const kSeparatorLine;
extern const wchar_t* const kFilesFolder;      // "Files\"
extern const wchar_t* const kUsedFilesFolder;  // "UsedFiles\"

// The updater's operations, so that a test can make one of them fail.
class TResourceUpdater {
 public:
  virtual ~TResourceUpdater() = default;
  virtual resupdate::TResUpdateHandle* Begin(const std::wstring& fileName);
  virtual resupdate::ResBool Update(resupdate::TResUpdateHandle* handle, std::uint32_t type,
                                    const wchar_t* name, const void* buffer, std::uint32_t size);
  // `iconFile` holds the whole icon file as read.
  virtual std::int32_t LoadIconGroup(resupdate::TResUpdateHandle* handle, const wchar_t* name,
                                     std::span<const std::uint8_t> iconFile);
  virtual resupdate::ResBool End(resupdate::TResUpdateHandle* handle, bool discard);
};

using TLogSink = std::function<void(const std::wstring& line)>;

struct TBuildContext {
  std::wstring ProgramFolder;  // ends with a separator
  std::span<const std::uint8_t> TemplateModule;
  TLogSink Log;
  std::vector<std::wstring>* UsedFiles = nullptr;
  TResourceUpdater* Updater = nullptr;
};

// Builds every script that exists. With UsedMode every update is dropped at its end,
// so each output is a plain template copy, and the run only fills UsedFiles. Each module
// is made as a new file beside the old one and takes its name only once complete and
// flushed. Throws common::FileCreateError when a module cannot be written and
// common::FileOpenError when a found file cannot be read; the module of that script
// stays as it was, and the remaining scripts are not built.
void Build(const TBuildContext& Context, bool UsedMode);

// The template module built into the program (type "DLL", name 1); empty when missing.
std::span<const std::uint8_t> BuiltInTemplateModule();

// Program folder + a name written with backslashes, in the system's form.
std::wstring JoinPath(const std::wstring& folder, std::wstring_view name);

}  // namespace builder
