#include "builder/builder_form.h"

namespace builder {
namespace {

const std::vector<ui::THandlerEntry<Tfrm>>& Handlers() {
  static const std::vector<ui::THandlerEntry<Tfrm>> table = {
      ui::Handler(L"TntFormCreate", &Tfrm::TntFormCreate),
      ui::Handler(L"TntFormDestroy", &Tfrm::TntFormDestroy),
      ui::Handler(L"btnBuildClick", &Tfrm::btnBuildClick), ui::Handler(L"btnUsedClick", &Tfrm::btnUsedClick)};
  return table;
}

// The hourglass while the used-files run works, the arrow again however it ends.
class THourglass {
 public:
  THourglass() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
  ~THourglass() { SetCursor(LoadCursorW(nullptr, IDC_ARROW)); }
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;
};

}  // namespace

Tfrm::Tfrm(std::int32_t pixelsPerInch, std::vector<std::wstring> args, std::wstring programFolder,
           void (*exitAfterCommandLine)(), TResourceUpdater* updater)
    : TForm(L"Tfrm", true, pixelsPerInch),
      args_(std::move(args)),
      programFolder_(std::move(programFolder)),
      exitAfterCommandLine_(exitAfterCommandLine),
      updater_(updater ? updater : &defaultUpdater_) {
  SetHandlers(ui::BindHandlers(*this, Handlers()));
  InitFromResource();
  Bind(L"btnBuild", btnBuild);
  Bind(L"log", log);
  Bind(L"btnUsed", btnUsed);
  // A memo takes any length of text unless told otherwise; the log of a large skin
  // runs past the system's default limit.
  SendMessageW(log->Handle(), EM_SETLIMITTEXT, 0, 0);
  DoCreate();
}

Tfrm::~Tfrm() { DestroyHandle(); }

void Tfrm::TntFormCreate(ui::TObject*) {
  UsedFiles.clear();
  if (args_.empty()) return;
  if (args_.front() == L"/used")
    btnUsedClick(this);
  else
    btnBuildClick(this);
  if (exitAfterCommandLine_) exitAfterCommandLine_();
}

void Tfrm::TntFormDestroy(ui::TObject*) { UsedFiles.clear(); }

void Tfrm::btnBuildClick(ui::TObject*) { Build(false); }

void Tfrm::btnUsedClick(ui::TObject*) {
  const THourglass hourglass;
  RunUsedFilesMode(Context());
}

void Tfrm::Build(bool UsedMode) { builder::Build(Context(), UsedMode); }

TBuildContext Tfrm::Context() {
  TBuildContext context;
  context.ProgramFolder = programFolder_;
  context.TemplateModule = BuiltInTemplateModule();
  context.Log = [this](const std::wstring& line) { log->AddLine(line); };
  context.UsedFiles = &UsedFiles;
  context.Updater = updater_;
  return context;
}

}  // namespace builder
