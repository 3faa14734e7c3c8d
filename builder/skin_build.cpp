#include "builder/skin_build.h"

#include <stdexcept>

#include "builder/resupdate/icon_group.h"
#include "builder/resupdate/name_order.h"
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

constexpr std::uint32_t kRtString = 6;
constexpr std::uint32_t kRtRcData = 10;
const wchar_t* const kDefine = L"#define";
const wchar_t* const kStringTable = L"STRINGTABLE";
const wchar_t* const kBegin = L"BEGIN";
const wchar_t* const kEnd = L"END";
const wchar_t* const kIcon = L"ICON";
const wchar_t* const kRcData = L"RCDATA";
const wchar_t* const kComment = L"//";
// The longest path the system opens: a longer file name can name no file.
constexpr std::size_t kMaxPathLength = 32767;

enum TLineState { lsOutside = 0, lsString = 1, lsRcData = 2, lsIcon = 3, lsDefine = 4 };

std::wstring_view Trim(std::wstring_view line) {
  std::size_t first = 0, last = line.size();
  while (first < last && line[first] <= L' ') ++first;
  while (last > first && line[last - 1] <= L' ') --last;
  return line.substr(first, last - first);
}

// Each pair of backslashes, searched from the left and not overlapping, becomes one;
// the result is the text itself when it holds no pair, else kept in `storage`.
std::wstring_view CollapseDoubledBackslashes(std::wstring_view text, std::wstring& storage) {
  if (text.find(L"\\\\") == std::wstring_view::npos) return text;
  std::wstring collapsed;
  collapsed.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    collapsed.push_back(text[i]);
    if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'\\') ++i;
  }
  storage = std::move(collapsed);
  return storage;
}

// A name or path as a log line quotes it.
std::wstring Quoted(std::wstring_view name) { return L"\"" + ShortenForLog(name) + L"\""; }

// The whole file; others may read it meanwhile but not write it.
std::vector<std::uint8_t> ReadWholeFile(const std::wstring& path) {
  common::File file = common::File::Open(path, common::FileAccess::Read, common::kShareRead,
                                         common::FileCreation::OpenExisting);
  std::uint64_t size = 0;
  if (!file || !file.Size(size))
    throw common::FileOpenError(path, common::SystemErrorText(common::GetLastError()));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!bytes.empty() && !file.ReadExact(bytes.data(), bytes.size()))
    throw common::FileOpenError(path, common::SystemErrorText(common::GetLastError()));
  return bytes;
}

void WriteTemplateCopy(const std::wstring& outPath, std::span<const std::uint8_t> module) {
  const auto fail = [&outPath] {
    throw common::FileCreateError(outPath, common::SystemErrorText(common::GetLastError()));
  };
  if (!ForceDirectories(ExtractFilePath(outPath))) fail();
  common::File file = common::File::Open(outPath, common::FileAccess::ReadWrite, common::kShareNone,
                                         common::FileCreation::CreateAlways);
  if (!file || !file.SetSize(0) || !file.Write(module.data(), module.size()) || !file.Close()) fail();
}

// Where the files that scripts name are read from, shared by the scripts of a build.
struct TSources {
  explicit TSources(const std::wstring& programFolder) : Files(JoinPath(programFolder, kFilesFolder)) {}
  TResolvedFolder Files;
  TSourceReader Reader;
};

// One script compiled into one open update.
class TScriptCompiler {
 public:
  TScriptCompiler(const TBuildContext& context, resupdate::TResUpdateHandle* handle, TSources& sources)
      : context_(context), handle_(handle), sources_(sources) {}
  TScriptCompiler(const TScriptCompiler&) = delete;
  TScriptCompiler& operator=(const TScriptCompiler&) = delete;

  void ProcessLine(std::wstring_view rawLine);
  void StoreStrings();

 private:
  void ReportError(const std::wstring& what, std::uint32_t code) const {
    context_.Log(what + L": " + (code ? common::SystemErrorText(code) : std::wstring(L"unknown error")));
  }
  void FileLine(std::wstring_view tok1, std::wstring_view tok3, bool icon);
  bool AcceptFileName(std::wstring_view tok3) const;

  const TBuildContext& context_;
  resupdate::TResUpdateHandle* handle_;
  TSources& sources_;
  int LineState = lsOutside;
  TDefines Defines;
  TStringTable Strings;
};

void TScriptCompiler::ProcessLine(std::wstring_view rawLine) {
  // Every part of a line is a view into the script's text, copied only where it is
  // kept: a large script is not copied line by line, token by token.
  const std::wstring_view line = Trim(rawLine.substr(0, rawLine.find(kComment)));

  std::wstring_view tok1, tok2, quotedTok3;
  int start = 1, end = 1;
  NextToken(start, end, line, tok1);
  if (LineState != lsString) {
    start = end + 1;
    NextToken(start, end, line, tok2);
  }
  start = end + 1;
  NextToken(start, end, line, quotedTok3);
  std::wstring unquoted, collapsed;
  const std::wstring_view tok3 =
      CollapseDoubledBackslashes(UnquoteToken(quotedTok3, L'"', unquoted), collapsed);

  if (SameKeyword(tok1, kDefine))
    LineState = lsDefine;
  else if (SameKeyword(line, kStringTable))
    LineState = lsOutside;
  else if (SameKeyword(line, kBegin))
    LineState = lsString;
  else if (SameKeyword(line, kEnd))
    LineState = lsOutside;
  else if (SameKeyword(tok2, kRcData))
    LineState = lsRcData;
  else if (SameKeyword(tok2, kIcon))
    LineState = lsIcon;

  switch (LineState) {
    case lsString:
      if (!tok1.empty() && !tok3.empty() && !Strings.Add(tok3)) {
        const std::uint32_t id = Strings.NextId() - 1;
        if (id >= TStringTable::kMaxId)
          context_.Log(L"string " + std::to_wstring(id + 1) +
                       L" lies beyond the last string id, not stored !");
        else
          context_.Log(L"string " + std::to_wstring(id) + L" is longer than 65535 characters, not stored !");
      }
      break;
    case lsRcData:
      if (!tok1.empty() && !tok3.empty() && tok2 == kRcData) FileLine(tok1, tok3, false);
      break;
    case lsIcon:
      if (!tok1.empty() && !tok3.empty() && tok2 == kIcon) FileLine(tok1, tok3, true);
      break;
    case lsDefine:
      if (!tok2.empty() && !tok3.empty()) Defines.Add(tok2, ScriptInteger(tok3));
      break;
    default:
      break;
  }
}

bool TScriptCompiler::AcceptFileName(std::wstring_view tok3) const {
  if (tok3.size() > kMaxPathLength) {
    context_.Log(L"file " + Quoted(tok3) + L" is longer than " + std::to_wstring(kMaxPathLength) +
                 L" characters, not used !");
    return false;
  }
  if (!IsNameInsideFolder(tok3)) {
    context_.Log(OutsideFolderLine(tok3));
    return false;
  }
  return true;
}

void TScriptCompiler::FileLine(std::wstring_view tok1, std::wstring_view tok3, bool icon) {
  if (!AcceptFileName(tok3)) return;
  const std::int32_t id = LookupResourceId(tok1, Defines);
  const bool byId = id >= 1 && id <= 0xFFFF;
  if (!byId && tok1.size() > resupdate::kMaxNameLength) {
    context_.Log(L"resource name " + Quoted(tok1) + L" is longer than " +
                 std::to_wstring(resupdate::kMaxNameLength) + L" characters, not stored !");
    return;
  }
  // Read first: a name whose file lies outside Files or is no disk file is refused
  // before anything else is said or listed for it.
  const TSourceStatus read = sources_.Reader.Read(sources_.Files, tok3);
  if (read == TSourceStatus::Outside || read == TSourceStatus::NotDiskFile) {
    context_.Log(read == TSourceStatus::Outside ? OutsideFolderLine(tok3) : NotDiskFileLine(tok3));
    return;
  }
  // Stored in capitals, the name is found under any case it is asked for in: the
  // system's loader upper-cases the name it looks for.
  std::wstring resourceName;
  if (!byId) {
    context_.Log(L"resource id " + Quoted(tok1) + L" not found, write as string id !");
    resourceName = resupdate::UpperCaseName(tok1);
  }
  const wchar_t* name =
      byId ? resupdate::ResourceIdArg(static_cast<std::uint32_t>(id)) : resourceName.c_str();
  context_.UsedFiles->emplace_back(tok3);
  const std::wstring& fileName = context_.UsedFiles->back();

  const std::wstring filePath = JoinPath(sources_.Files.Path(), fileName);
  if (read == TSourceStatus::Missing) {
    context_.Log(L"file " + Quoted(filePath) + L" not found");
    return;
  }
  if (read == TSourceStatus::Failed)
    throw common::FileOpenError(filePath, common::SystemErrorText(sources_.Reader.Error()));
  const std::span<const std::uint8_t> bytes = sources_.Reader.Bytes();
  if (icon) {
    const std::int32_t code = context_.Updater->LoadIconGroup(handle_, name, bytes);
    if (code != 0)
      ReportError(L"cannot store the icon " + Quoted(fileName), static_cast<std::uint32_t>(code));
    return;
  }
  if (!context_.Updater->Update(handle_, kRtRcData, name, bytes.empty() ? nullptr : bytes.data(),
                                static_cast<std::uint32_t>(bytes.size())))
    ReportError(L"cannot store " + Quoted(fileName), common::GetLastError());
}

void TScriptCompiler::StoreStrings() {
  for (const TStringTable::TBlock& block : Strings.Blocks()) {
    if (!context_.Updater->Update(handle_, kRtString, resupdate::ResourceIdArg(block.Name),
                                  block.Bytes.data(), static_cast<std::uint32_t>(block.Bytes.size())))
      ReportError(L"cannot store the string table", common::GetLastError());
  }
}

void BuildScript(const TBuildContext& context, int index, bool usedMode, TSources& sources) {
  context.Log(kSeparatorLine);
  const std::wstring scriptPath =
      JoinPath(context.ProgramFolder, std::wstring(kFilesFolder) + ScriptFiles[index]);
  if (!FileExists(scriptPath)) {
    context.Log(ShortenForLog(scriptPath) + L" not found !");
    return;
  }
  context.Log(ScriptFiles[index]);
  context.UsedFiles->push_back(ScriptFiles[index]);

  const std::wstring outPath = JoinPath(context.ProgramFolder, OutputFiles[index]);
  WriteTemplateCopy(outPath, context.TemplateModule);
  common::TTextLines scriptLines(common::DecodeRawText(ReadWholeFile(scriptPath)));

  resupdate::TResUpdateHandle* handle = context.Updater->Begin(outPath);
  if (!handle) {
    const std::uint32_t code = common::GetLastError();
    context.Log(L"cannot open " + Quoted(outPath) + L" for update: " + common::SystemErrorText(code));
    return;
  }
  bool linesStarted = false;
  try {
    TScriptCompiler compiler(context, handle, sources);
    linesStarted = true;
    for (std::wstring_view line; scriptLines.Next(line);) compiler.ProcessLine(line);
    compiler.StoreStrings();
  } catch (...) {
    // The update ends exactly once; what the earlier lines added is kept as a normal
    // end would keep it.
    context.Updater->End(handle, linesStarted ? usedMode : true);
    throw;
  }
  if (!context.Updater->End(handle, usedMode)) {
    const std::uint32_t code = common::GetLastError();
    context.Log(L"cannot write " + Quoted(outPath) + L": " +
                (code ? common::SystemErrorText(code) : L"unknown error"));
    return;
  }
  context.Log(L"done!");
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
  TSources sources(Context.ProgramFolder);
  for (int index = 0; index < kScriptCount; ++index) BuildScript(Context, index, UsedMode, sources);
}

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

std::wstring OutsideFolderLine(std::wstring_view name) {
  return L"file " + Quoted(name) + L" lies outside Files\\, not used !";
}

std::wstring NotDiskFileLine(std::wstring_view name) {
  return L"file " + Quoted(name) + L" is no disk file, not used !";
}

std::wstring LinkedFileLine(std::wstring_view name) {
  return L"file " + Quoted(name) + L" is reached through a link, left in Files\\ !";
}

}  // namespace builder
