#pragma once
// The builder window: the Build button and the log, and the command-line start that
// runs a build (or the used-files mode) without showing the window.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "builder/skin_build.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/form.h"

namespace builder {

// Readies the toolkit for the window and gives the pixels per inch to make it at.
using TWindowSetup = std::function<std::int32_t()>;

class Tfrm : public ui::TForm {
 public:
  // `args`: the command line without the program path; the first one, when there is
  // one, starts the build (or "/used" the used-files mode), after which
  // `exitAfterCommandLine` is called (it ends the process in the program). That run
  // comes before the window is made, so a run that ends the process never makes it;
  // otherwise `prepareWindow` is called and the window is made with the lines the run
  // logged, and an error of the run is shown. `programFolder` holds Files\ and gets
  // _skin\ and UsedFiles\.
  Tfrm(const TWindowSetup& prepareWindow, std::vector<std::wstring> args, std::wstring programFolder,
       void (*exitAfterCommandLine)(), TResourceUpdater* updater = nullptr);
  ~Tfrm() override;

  void TntFormCreate(ui::TObject* Sender);
  void TntFormDestroy(ui::TObject* Sender);
  void btnBuildClick(ui::TObject* Sender);
  void btnUsedClick(ui::TObject* Sender);
  void Build(bool UsedMode);

  ui::TButton* btnBuild = nullptr;
  ui::TMemo* log = nullptr;
  ui::TButton* btnUsed = nullptr;
  std::vector<std::wstring> UsedFiles;

 private:
  TBuildContext Context();
  void MakeWindow(std::int32_t pixelsPerInch);
  void Log(const std::wstring& line);

  std::vector<std::wstring> args_;
  std::wstring programFolder_;
  void (*exitAfterCommandLine_)();
  TResourceUpdater defaultUpdater_;
  TResourceUpdater* updater_;
  bool created_ = false;               // the creation event has run
  std::vector<std::wstring> pending_;  // lines logged before the window was made
};

}  // namespace builder
