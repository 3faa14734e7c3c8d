// OrvaneSkinBuilder: the program body.
#include <windows.h>

#include <memory>

#include "builder/builder_form.h"
#include "builder/skin_files.h"
#include "common/command_line.h"
#include "common/screen_ppi.h"
#include "ui/application.h"

namespace {

// A command-line run ends here, before the window is ever made.
void ExitAfterCommandLine() { ExitProcess(0); }

std::int32_t PrepareWindow() {
  ui::Application.Initialize();
  common::InitScreenPixelsPerInch();
  return common::ScreenPixelsPerInch();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::unique_ptr<builder::Tfrm> frm;
  try {
    frm = std::make_unique<builder::Tfrm>(&PrepareWindow, common::CommandLineArgs(),
                                          builder::ExtractFilePath(builder::GetExeFileName()),
                                          &ExitAfterCommandLine);
  } catch (...) {
    ui::Application.HandleException(std::current_exception());
    return 1;
  }
  ui::Application.Run(*frm);
  frm.reset();
  return 0;
}
