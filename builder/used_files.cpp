#include "builder/used_files.h"

#include <exception>
#include <set>

#include "builder/log_lines.h"
#include "builder/script_compiler.h"
#include "builder/skin_files.h"
#include "common/file_system.h"
#include "common/text_codec.h"

namespace builder {
namespace {

// The UsedFiles folder made anew: an empty one is removed first, one with contents stays.
// It must be a folder right in the program folder, reached through no link.
TCheckedPath MakeUsedFolder(const TResolvedFolder& program) {
  std::wstring_view name = kUsedFilesFolder;
  name.remove_suffix(1);  // its closing backslash
  {
    const TCheckedPath earlier = OpenPart(program.Opened(), name, TOpenAs::RemovedFolder);
    if (earlier.Plain()) RemoveEmptyFolder(earlier);
  }
  return OpenPart(program.Opened(), name, TOpenAs::MadeFolder);
}

// Moves one used file after another from Files to UsedFiles. Each is opened once,
// checked through its handle, copied from it and deleted through it; nothing is made
// or written in a folder of UsedFiles before that folder is checked.
class TMover {
 public:
  TMover(const TResolvedFolder& files, TCheckedPath used, const TLogSink& log)
      : files_(files), used_(std::move(used)), log_(log) {}

  void Move(const std::wstring& entry) {
    if (!IsNameInsideFolder(entry)) {
      log_(OutsideFolderLine(entry));
      return;
    }
    // What the name means on its own, ".." parts applied, so no link on the way can
    // turn it into another file.
    const std::wstring name = NormalizedName(entry);
    if (name.empty()) return;
    if (IsDeviceName(name)) {
      log_(NotDiskFileLine(entry));
      return;
    }
    const TCheckedPath source = sources_.Open(files_.Opened(), name, TOpenAs::MovedFile);
    if (Refused(source, entry)) return;
    // Under its own name: a short 8.3 name or another case asked for gives the file's
    // own long name, in UsedFiles as in Files.
    const std::wstring& own = source.RelativeName();
    const std::size_t cut = own.rfind(L'\\');
    const std::wstring_view leaf = cut == std::wstring::npos ? own : std::wstring_view(own).substr(cut + 1);
    const TCheckedPath folder = cut == std::wstring::npos
                                    ? used_
                                    : targets_.OpenFolder(used_, own.substr(0, cut), TOpenAs::MadeFolder);
    if (Refused(folder, entry)) return;
    {
      const TCheckedPath existing = OpenPart(folder, leaf, TOpenAs::LookedAtFile);
      if (Refused(existing, entry) && existing.Kind() != TPathKind::Missing) return;
      if (existing.Plain()) {
        if (moved_.contains(existing.Id())) {
          log_(TakenPlaceLine(entry));
          return;
        }
        // The system refuses a read-only file itself; Wine run by the superuser does not.
        if (existing.ReadOnly() || existing.Id() == source.Id()) return;
      }
    }
    TFileId copy;
    if (!CopyInto(source, folder, leaf, copy)) return;
    moved_.insert(copy);
    // A file that cannot be deleted stays in Files beside its copy.
    DeleteChecked(source);
  }

 private:
  // Whether the part cannot be used, with the line that says why where one is due; a
  // missing or unopenable file stays where it is without one.
  bool Refused(const TCheckedPath& path, const std::wstring& entry) const {
    if (path.Kind() == TPathKind::Linked) log_(LinkedFileLine(entry));
    if (path.Kind() == TPathKind::NotDiskFile) log_(NotDiskFileLine(entry));
    return !path.Plain();
  }

  const TResolvedFolder& files_;
  const TCheckedPath used_;
  const TLogSink& log_;
  TFolderCache sources_, targets_;
  std::set<TFileId> moved_;  // the copies this run made
};

}  // namespace

void RunUsedFilesMode(const TBuildContext& Context) {
  Build(Context, true);
  Context.Log(kSeparatorLine);
  MoveUsedFiles(Context.ProgramFolder, *Context.UsedFiles, Context.Log);
}

void MoveUsedFiles(const std::wstring& ProgramFolder, const std::vector<std::wstring>& UsedFiles,
                   const TLogSink& Log) {
  const std::wstring usedDir = JoinPath(ProgramFolder, kUsedFilesFolder);
  const TResolvedFolder program(ProgramFolder), files(JoinPath(ProgramFolder, kFilesFolder));
  TCheckedPath used = MakeUsedFolder(program);
  Log(L"UsedFiles.Count = " + std::to_wstring(UsedFiles.size()));
  if (!used.Plain()) {
    if (used.Kind() == TPathKind::Linked || used.Kind() == TPathKind::NotDiskFile)
      Log(LinkedUsedFolderLine(usedDir));
    else
      // Without an error of its own, something that is no folder stands in its place.
      Log(UnusableUsedFolderLine(
          usedDir, common::SystemErrorText(used.Error() ? used.Error() : common::kErrorAlreadyExists)));
    return;
  }
  TMover mover(files, std::move(used), Log);
  for (const std::wstring& entry : UsedFiles) {
    try {
      mover.Move(entry);
    } catch (const std::exception& e) {
      Log(ShortenForLog(common::Utf8ToWide(e.what())));
    }
  }
}

}  // namespace builder
