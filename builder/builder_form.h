#pragma once
// The builder window: the Build button and the log, and the command-line start that
// runs a build (or the used-files mode) without showing the window.
#include <cstdint>
#include <string>
#include <vector>

#include "builder/skin_build.h"
#include "ui/form.h"

namespace builder {

class Tfrm : public ui::TForm {
 public:
  // `args`: the command line without the program path; the first one, when there is
  // one, starts the build (or "/used" the used-files mode), after which
  // `exitAfterCommandLine` is called (it ends the process in the program). An error
  // of that build is shown and the window stays. `programFolder` holds Files\ and
  // gets _skin\ and UsedFiles\.
  Tfrm(std::int32_t pixelsPerInch, std::vector<std::wstring> args, std::wstring programFolder,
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

  std::vector<std::wstring> args_;
  std::wstring programFolder_;
  void (*exitAfterCommandLine_)();
  TResourceUpdater defaultUpdater_;
  TResourceUpdater* updater_;
};

}  // namespace builder
