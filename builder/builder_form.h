#pragma once
// The builder window: the Build button and the log. A run from the command line is the
// program's own (command_line_build.h); the window only shows what such a run logged
// before it failed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "builder/skin_build.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/form.h"

namespace builder {

class Tfrm : public ui::TForm {
 public:
  // `programFolder` holds Files\ and gets _skin\ and UsedFiles\; the log opens with
  // `loggedLines`.
  Tfrm(std::int32_t pixelsPerInch, std::wstring programFolder,
       const std::vector<std::wstring>& loggedLines = {}, TResourceUpdater* updater = nullptr);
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
  // Runs `run` with its log lines collected, and shows them when it ends, however it
  // ends.
  void RunLogged(const std::function<void()>& run);
  void ShowLoggedLines();

  std::wstring programFolder_;
  TResourceUpdater defaultUpdater_;
  TResourceUpdater* updater_;
  std::vector<std::wstring> logged_;  // lines of the run that is going on, not yet shown
};

}  // namespace builder
