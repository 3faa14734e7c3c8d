// OrvaneSkinBuilder: the program body. With an argument it builds (or runs the used-files
// mode) and ends; the window is made only without one, or to show a run that failed.
#include <windows.h>

#include <memory>

#include "builder/builder_form.h"
#include "builder/command_line_build.h"
#include "builder/skin_files.h"
#include "common/command_line.h"
#include "common/screen_ppi.h"
#include "ui/application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::vector<std::wstring> args = common::CommandLineArgs();
  const std::wstring programFolder = builder::ExtractFilePath(builder::GetExeFileName());
  builder::TCommandLineRun run;
  if (!args.empty()) {
    builder::TResourceUpdater updater;
    run = builder::RunCommandLine(args.front(), programFolder, updater);
    // A run that succeeds makes no window.
    if (!run.Failure) return 0;
  }
  ui::Application.Initialize();
  common::InitScreenPixelsPerInch();
  // A failed run's error is shown first, then the window with what the run logged.
  if (run.Failure) ui::Application.HandleException(run.Failure);
  std::unique_ptr<builder::Tfrm> frm;
  try {
    frm = std::make_unique<builder::Tfrm>(common::ScreenPixelsPerInch(), programFolder, run.Lines);
  } catch (...) {
    ui::Application.HandleException(std::current_exception());
    return 1;
  }
  ui::Application.Run(*frm);
  frm.reset();
  return run.Failure ? 1 : 0;
}
