#include "builder/builder_form.h"

#include "builder/used_files.h"
#include "ui/application.h"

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

Tfrm::Tfrm(const TWindowSetup& prepareWindow, std::vector<std::wstring> args, std::wstring programFolder,
           void (*exitAfterCommandLine)(), TResourceUpdater* updater)
    : TForm(L"Tfrm", true, 96),
      args_(std::move(args)),
      programFolder_(std::move(programFolder)),
      exitAfterCommandLine_(exitAfterCommandLine),
      updater_(updater ? updater : &defaultUpdater_) {
  SetHandlers(ui::BindHandlers(*this, Handlers()));
  // The creation event runs before the window is made: a command-line run that ends the
  // process then costs no window, no display and none of the window's system libraries,
  // which are most of what starting the program costs.
  std::exception_ptr failure;
  try {
    TntFormCreate(this);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) ui::Application.HandleException(failure);
  MakeWindow(prepareWindow());
}

void Tfrm::MakeWindow(std::int32_t pixelsPerInch) {
  SetPixelsPerInch(pixelsPerInch);
  InitFromResource();
  Bind(L"btnBuild", btnBuild);
  Bind(L"log", log);
  Bind(L"btnUsed", btnUsed);
  // A memo takes any length of text unless told otherwise; the log of a large skin
  // runs past the system's default limit.
  SendMessageW(log->Handle(), EM_SETLIMITTEXT, 0, 0);
  // One message for the whole run rather than a few per line.
  std::wstring logged;
  for (std::size_t i = 0; i < pending_.size(); ++i) logged.append(i ? L"\r\n" : L"").append(pending_[i]);
  if (!pending_.empty()) log->SetText(logged);
  pending_.clear();
  DoCreate();
}

void Tfrm::Log(const std::wstring& line) {
  if (log)
    log->AddLine(line);
  else
    pending_.push_back(line);
}

Tfrm::~Tfrm() { DestroyHandle(); }

void Tfrm::TntFormCreate(ui::TObject*) {
  // It ran before the window was made; the window's creation must not run it again.
  if (created_) return;
  created_ = true;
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
  context.Log = [this](const std::wstring& line) { Log(line); };
  context.UsedFiles = &UsedFiles;
  context.Updater = updater_;
  return context;
}

}  // namespace builder
