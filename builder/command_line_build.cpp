/*
 * Runs one build or used-files pass without a window, logging into the returned lines and keeping
 * a used-files list that lives only for this call.
 */
#include "builder/command_line_build.h"

#include "builder/used_files.h"

namespace builder {

TCommandLineRun RunCommandLine(const std::wstring& firstArgument, const std::wstring& programFolder,
                               TResourceUpdater& updater) {
  TCommandLineRun run;
  std::vector<std::wstring> usedFiles;
  TBuildContext context;
  context.ProgramFolder = programFolder;
  context.TemplateModule = BuiltInTemplateModule();
  context.Log = [&run](const std::wstring& line) { run.Lines.push_back(line); };
  context.UsedFiles = &usedFiles;
  context.Updater = &updater;
  try {
    if (firstArgument == kUsedModeArgument)
      RunUsedFilesMode(context);
    else
      Build(context, false);
  } catch (...) {
    // Any exception is kept, not only standard ones, and the lines logged before it stay in run.
    run.Failure = std::current_exception();
  }
  return run;
}

}  // namespace builder
