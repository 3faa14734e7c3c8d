#include "builder/skin_build.h"

#include <memory>
#include <stdexcept>
#include <thread>

#include "builder/log_lines.h"
#include "builder/resupdate/icon_group.h"
#include "builder/script_compiler.h"
#include "builder/skin_files.h"
#include "common/file_system.h"
#include "common/module_resource.h"
#include "common/text_codec.h"
#include "common/text_file.h"

namespace builder {

const wchar_t* const ScriptFiles[kScriptCount] = {L"graph.rc", L"icq.rc", L"mra.rc",    L"irc.rc",
                                                  L"ximss.rc", L"sip.rc", L"social.rc", L"jabber.rc"};
const wchar_t* const OutputFiles[kScriptCount] = {
    L"_skin\\graph.dll",      L"_skin\\icq_pics.dll", L"_skin\\mra_pics.dll",    L"_skin\\irc_pics.dll",
    L"_skin\\ximss_pics.dll", L"_skin\\sip_pics.dll", L"_skin\\social_pics.dll", L"_skin\\jabber_pics.dll"};
const wchar_t* const kSeparatorLine = L"=====================================";
const wchar_t* const kFilesFolder = L"Files\\";
const wchar_t* const kUsedFilesFolder = L"UsedFiles\\";

namespace {

// The script's text, read as the files it names are: with one open, and only from a disk
// file that lies inside Files. False when there is none to build, which the log then
// says; a script that is there but cannot be read ends the build.
bool ReadScript(const TBuildContext& context, const TResolvedFolder& files, int index, std::wstring& text) {
  const wchar_t* const name = ScriptFiles[index];
  TSourceReader reader;  // its own buffer, gone once the text is decoded
  const TSourceStatus status = reader.Read(files, name);
  switch (status) {
    case TSourceStatus::Missing:
      context.Log(ShortenForLog(JoinPath(context.ProgramFolder, std::wstring(kFilesFolder) + name)) +
                  L" not found !");
      return false;
    case TSourceStatus::Outside:
      context.Log(OutsideFolderLine(name));
      return false;
    case TSourceStatus::NotDiskFile:
      context.Log(NotDiskFileLine(name));
      return false;
    case TSourceStatus::Read:
    case TSourceStatus::Failed:
      break;
  }
  context.Log(name);
  context.UsedFiles->push_back(name);
  if (status == TSourceStatus::Failed)
    throw common::FileOpenError(JoinPath(files.Path(), name), common::SystemErrorText(reader.Error()));
  text = common::DecodeRawText(reader.Bytes());
  return true;
}

// The system's reason for the failure just now, or a word where it gives none.
std::wstring LastErrorText() {
  const std::uint32_t code = common::GetLastError();
  return code ? common::SystemErrorText(code) : L"unknown error";
}

[[noreturn]] void ThrowNotWritten(const std::wstring& outPath) {
  throw common::FileCreateError(outPath, LastErrorText());
}

std::wstring OutsideProgramFolderLine(const std::wstring& outPath) {
  return L"file " + Quoted(outPath) + L" lies outside the program's folder, not written !";
}

// Starts the module's new content as a new file beside it, a copy of the template, and
// closes it for the updater. False, with its line logged, when the module would not lie
// inside the program's folder: its folder or the new file is reached through a link that
// leads out. Throws FileCreateError when the new file cannot be made.
bool BeginModule(const TBuildContext& context, const TSources& sources, const std::wstring& outPath,
                 common::FileReplacement& module) {
  const std::wstring folder = ExtractFilePath(outPath);
  if (!ForceDirectories(folder)) ThrowNotWritten(outPath);
  if (!sources.Program.Holds(TResolvedFolder(folder).FinalPath())) {
    context.Log(OutsideProgramFolderLine(outPath));
    return false;
  }
  // The name gets a new file: a link or a hard link there is replaced, never written
  // through. The claim keeps a second build of the same module out until this one ends.
  if (!module.Begin(outPath, common::FileReplacement::Mode::Name) || !module.Claim())
    ThrowNotWritten(outPath);
  common::File& output = module.Output();
  if (!output.Write(context.TemplateModule.data(), context.TemplateModule.size()) || !output.Close())
    ThrowNotWritten(outPath);
  // The folder checked a moment ago may have been swapped for a link since.
  if (!sources.Program.Holds(TResolvedFolder(module.OutputPath()).FinalPath())) {
    context.Log(OutsideProgramFolderLine(outPath));
    return false;
  }
  return true;
}

// Finished modules go to the disk and into their places on a thread of their own, one at
// a time, while the next script builds: flushing waits for the disk, which building the
// next module need not. The log and the errors stay those of a build that waited: lines
// logged meanwhile are held back until the module before them is in place and follow its
// "done!", and a module that could not be put in place ends the build there, as though
// nothing after it had begun.
class TModulesInPlace {
 public:
  explicit TModulesInPlace(TLogSink log) : log_(std::move(log)) {}
  ~TModulesInPlace() {
    if (worker_.joinable()) worker_.join();
  }
  TModulesInPlace(const TModulesInPlace&) = delete;
  TModulesInPlace& operator=(const TModulesInPlace&) = delete;

  void Log(const std::wstring& line) {
    if (module_)
      held_.push_back(line);
    else
      log_(line);
  }
  // The module before goes into its place first.
  void Start(std::unique_ptr<common::FileReplacement> module, const std::wstring& outPath) {
    Finish();
    module_ = std::move(module);
    outPath_ = outPath;
    worker_ = std::thread([this] {
      committed_ = module_->Commit(true);
      error_ = committed_ ? 0 : common::GetLastError();
    });
  }
  // Waits for the module on its way, if there is one. Throws FileCreateError when it could
  // not be put in place; the lines held back are dropped then.
  void Finish() {
    if (!module_) return;
    worker_.join();
    const std::unique_ptr<common::FileReplacement> module =
        std::move(module_);  // a failed one goes with its file
    std::vector<std::wstring> held = std::move(held_);
    held_.clear();
    if (!committed_) {
      common::SetLastError(error_);
      ThrowNotWritten(outPath_);
    }
    log_(L"done!");
    for (const std::wstring& line : held) log_(line);
  }

 private:
  TLogSink log_;
  std::unique_ptr<common::FileReplacement> module_;
  std::wstring outPath_;
  std::thread worker_;
  bool committed_ = false;
  std::uint32_t error_ = 0;
  std::vector<std::wstring> held_;
};

void BuildScript(const TBuildContext& context, int index, bool usedMode, TSources& sources,
                 TModulesInPlace& modules) {
  context.Log(kSeparatorLine);
  std::wstring script;
  if (!ReadScript(context, sources.Files, index, script)) return;
  common::TTextLines scriptLines(std::move(script));

  // The old module keeps its name until the new one is complete and flushed; a module
  // that is not finished goes with its file, whatever ends it.
  const std::wstring outPath = JoinPath(context.ProgramFolder, OutputFiles[index]);
  auto module = std::make_unique<common::FileReplacement>();
  if (!BeginModule(context, sources, outPath, *module)) return;
  resupdate::TResUpdateHandle* handle = context.Updater->Begin(module->OutputPath());
  if (!handle) {
    context.Log(L"cannot open " + Quoted(outPath) + L" for update: " + LastErrorText());
    return;
  }
  try {
    TScriptCompiler compiler(context, handle, sources);
    for (std::wstring_view line; scriptLines.Next(line);) compiler.ProcessLine(line);
    compiler.StoreStrings();
  } catch (...) {
    context.Updater->End(handle, true);  // the update ends exactly once
    throw;
  }
  if (!context.Updater->End(handle, usedMode)) ThrowNotWritten(outPath);
  modules.Start(std::move(module), outPath);
}

}  // namespace

resupdate::TResUpdateHandle* TResourceUpdater::Begin(const std::wstring& fileName) {
  return resupdate::BeginResourceUpdate(fileName.c_str(), resupdate::kResFalse);
}

resupdate::ResBool TResourceUpdater::Update(resupdate::TResUpdateHandle* handle, std::uint32_t type,
                                            const wchar_t* name, const void* buffer, std::uint32_t size) {
  return resupdate::UpdateResourceEntry(handle, resupdate::ResourceIdArg(type), name, kResourceLanguage,
                                        buffer, size);
}

std::int32_t TResourceUpdater::LoadIconGroup(resupdate::TResUpdateHandle* handle, const wchar_t* name,
                                             std::span<const std::uint8_t> iconFile) {
  return resupdate::LoadIconGroupFromBytes(handle, name, kResourceLanguage, iconFile);
}

resupdate::ResBool TResourceUpdater::End(resupdate::TResUpdateHandle* handle, bool discard) {
  return resupdate::EndResourceUpdate(handle, discard ? resupdate::kResTrue : resupdate::kResFalse);
}

void Build(const TBuildContext& Context, bool UsedMode) {
  if (!Context.UsedFiles || !Context.Updater || !Context.Log || Context.TemplateModule.empty())
    throw std::logic_error("Build needs a log, a used-files list, an updater and the template module");
  Context.UsedFiles->clear();
  TModulesInPlace modules(Context.Log);
  TBuildContext context = Context;
  context.Log = [&modules](const std::wstring& line) { modules.Log(line); };
  TSources sources(context.ProgramFolder);
  for (int index = 0; index < kScriptCount; ++index) {
    try {
      BuildScript(context, index, UsedMode, sources, modules);
    } catch (...) {
      modules.Finish();
      throw;
    }
  }
  modules.Finish();
}

std::span<const std::uint8_t> BuiltInTemplateModule() {
  const auto found = common::FindModuleResource(L"DLL", L"#1");
  return found ? *found : std::span<const std::uint8_t>();
}

std::wstring JoinPath(const std::wstring& folder, std::wstring_view name) {
  std::wstring path = folder;
  path.reserve(folder.size() + name.size());
  for (const wchar_t c : name) path.push_back(c == L'\\' ? kPathDelim : c);
  return path;
}

}  // namespace builder
