#include "builder/used_files.h"

#include <exception>

#include "builder/log_lines.h"
#include "builder/script_compiler.h"
#include "builder/skin_files.h"
#include "common/text_codec.h"

namespace builder {

void RunUsedFilesMode(const TBuildContext& Context) {
  Build(Context, true);
  Context.Log(kSeparatorLine);
  MoveUsedFiles(Context.ProgramFolder, *Context.UsedFiles, Context.Log);
}

void MoveUsedFiles(const std::wstring& ProgramFolder, const std::vector<std::wstring>& UsedFiles,
                   const TLogSink& Log) {
  const std::wstring filesDir = JoinPath(ProgramFolder, kFilesFolder);
  const std::wstring usedDir = JoinPath(ProgramFolder, kUsedFilesFolder);
  if (DirectoryExists(usedDir)) RemoveDir(usedDir);
  ForceDirectories(usedDir);
  const TResolvedFolder files(filesDir), used(usedDir);
  Log(L"UsedFiles.Count = " + std::to_wstring(UsedFiles.size()));
  // A folder whose place on the disk is unknown could be a link to anywhere.
  if (used.FinalPath().empty()) return;
  for (const std::wstring& entry : UsedFiles) {
    try {
      if (!IsNameInsideFolder(entry)) {
        Log(OutsideFolderLine(entry));
        continue;
      }
      // Copied and deleted is what the name means on its own, ".." parts applied, so
      // no link on the way can turn it into another file.
      const std::wstring name = NormalizedName(entry);
      const TPathKind source = InspectPath(files, name);
      if (source == TPathKind::Missing) continue;
      if (source != TPathKind::Plain) {
        Log(source == TPathKind::Linked ? LinkedFileLine(entry) : NotDiskFileLine(entry));
        continue;
      }
      const std::wstring target = JoinPath(usedDir, name);
      ForceDirectories(ExtractFilePath(target));
      const TPathKind existing = InspectPath(used, name);
      if (existing != TPathKind::Missing && existing != TPathKind::Plain) {
        Log(LinkedFileLine(entry));
        continue;
      }
      const std::wstring from = JoinPath(filesDir, name);
      if (CopyFileReplacing(from, target)) DeleteFileAt(from);
    } catch (const std::exception& e) {
      Log(ShortenForLog(common::Utf8ToWide(e.what())));
    }
  }
}

}  // namespace builder
