#pragma once
// The builder started with an argument: the build (or the used-files mode) runs as the
// program's own flow, with no window. Only a run that fails leaves anything for one.
#include <exception>
#include <string>
#include <vector>

#include "builder/skin_build.h"

namespace builder {

inline constexpr const wchar_t* kUsedModeArgument = L"/used";

struct TCommandLineRun {
  std::vector<std::wstring> Lines;  // what the run logged, in order
  std::exception_ptr Failure;       // what ended it early, when anything did
};

// `firstArgument` exactly "/used" runs the used-files mode, anything else a build; no
// other argument counts. An error that ends the run is kept in Failure with the lines
// logged until then.
TCommandLineRun RunCommandLine(const std::wstring& firstArgument, const std::wstring& programFolder,
                               TResourceUpdater& updater);

}  // namespace builder
