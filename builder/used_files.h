#pragma once
// The used-files mode: every file the scripts use leaves Files for UsedFiles, so that
// Files keeps only what no script uses.
#include <string>
#include <vector>

#include "builder/skin_build.h"

namespace builder {

// Build with UsedMode, then every used file is moved from Files to UsedFiles, each
// deleted only after a good copy.
void RunUsedFilesMode(const TBuildContext& Context);
// The move alone: names outside Files are refused, failures leave the file in Files,
// and nothing reached through a link below Files or in UsedFiles is copied, deleted or
// written; a UsedFiles folder that is a link, or cannot be made, moves nothing. Each file
// goes under its own long name, and never over a file this run moved.
void MoveUsedFiles(const std::wstring& ProgramFolder, const std::vector<std::wstring>& UsedFiles,
                   const TLogSink& Log);

}  // namespace builder
