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

std::wstring JoinedLines(const std::vector<std::wstring>& lines) {
  std::size_t length = 0;
  for (const std::wstring& line : lines) length += line.size() + 2;
  std::wstring text;
  text.reserve(length);
  for (std::size_t i = 0; i < lines.size(); ++i) text.append(i ? L"\r\n" : L"").append(lines[i]);
  return text;
}

}  // namespace

Tfrm::Tfrm(std::int32_t pixelsPerInch, std::wstring programFolder,
           const std::vector<std::wstring>& loggedLines, TResourceUpdater* updater)
    : TForm(L"Tfrm", 96),
      programFolder_(std::move(programFolder)),
      updater_(updater ? updater : &defaultUpdater_) {
  SetHandlers(ui::BindHandlers(*this, Handlers()));
  SetPixelsPerInch(pixelsPerInch);
  InitFromResource();
  Bind(L"btnBuild", btnBuild);
  Bind(L"log", log);
  Bind(L"btnUsed", btnUsed);
  // A memo takes any length of text unless told otherwise; the log of a large skin
  // runs past the system's default limit.
  SendMessageW(log->Handle(), EM_SETLIMITTEXT, 0, 0);
  logged_ = loggedLines;
  ShowLoggedLines();
  DoCreate();
}

Tfrm::~Tfrm() { DestroyHandle(); }

void Tfrm::TntFormCreate(ui::TObject*) { UsedFiles.clear(); }

void Tfrm::TntFormDestroy(ui::TObject*) { UsedFiles.clear(); }

void Tfrm::btnBuildClick(ui::TObject*) { Build(false); }

void Tfrm::btnUsedClick(ui::TObject*) {
  const THourglass hourglass;
  RunLogged([this] { RunUsedFilesMode(Context()); });
}

void Tfrm::Build(bool UsedMode) {
  RunLogged([this, UsedMode] { builder::Build(Context(), UsedMode); });
}

void Tfrm::RunLogged(const std::function<void()>& run) {
  struct TShowAtEnd {
    Tfrm& form;
    ~TShowAtEnd() { form.ShowLoggedLines(); }
  } showAtEnd{*this};
  run();
}

void Tfrm::ShowLoggedLines() {
  // Each change of a memo's text costs about as much as laying out all of it again: a
  // run's lines go in as one change, and nothing is drawn until they are all in. The
  // window is not drawn while a run works anyway.
  if (logged_.empty()) return;
  const HWND memo = log->Handle();
  SendMessageW(memo, WM_SETREDRAW, FALSE, 0);
  log->AddLine(JoinedLines(logged_));
  SendMessageW(memo, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(memo, nullptr, TRUE);
  logged_.clear();
}

TBuildContext Tfrm::Context() {
  TBuildContext context;
  context.ProgramFolder = programFolder_;
  context.TemplateModule = BuiltInTemplateModule();
  context.Log = [this](const std::wstring& line) { logged_.push_back(line); };
  context.UsedFiles = &UsedFiles;
  context.Updater = updater_;
  return context;
}

}  // namespace builder
