// The file commands: opening, saving, creating and closing a layout, a layout file
// dropped onto the window and the one opened at start, with the question about unsaved
// changes. Opening a layout also loads the skin that lies beside it.
#include <windows.h>
// These need windows.h before them.
#include <shellapi.h>

#include <vector>

#include "common/command_line.h"
#include "common/file_system.h"
#include "editor/file_names.h"
#include "editor/main_form.h"
#include "editor/skin_module.h"
#include "ui/application.h"

namespace editor {

namespace {

bool IsExistingFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ProgramFolder() {
  std::vector<wchar_t> path(32768);
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return common::FolderPart(std::wstring_view(path.data(), n));
}

bool HasLayoutExtensionIgnoringCase(std::wstring_view name) {
  const std::wstring_view extension = ExtensionOf(name);
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, extension.data(),
                        static_cast<int>(extension.size()), kLayoutExtension.data(),
                        static_cast<int>(kLayoutExtension.size())) == CSTR_EQUAL;
}

struct TDrop {
  UINT Count = 0;
  std::wstring First;
};

// The number of dropped files and the first one's name at its full length.
TDrop ReadDrop(HDROP drop) {
  TDrop result;
  result.Count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  if (result.Count > 0) {
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::vector<wchar_t> name(static_cast<std::size_t>(length) + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, 0, name.data(), length + 1);
    result.First.assign(name.data(), copied);
  }
  return result;
}

// The picture module a file command loads is released unless the command kept it.
class TNewGraphModuleScope {
 public:
  explicit TNewGraphModuleScope(TNimbrelEditorForm& form) : form_(form) {}
  ~TNewGraphModuleScope() { form_.DropNewGraphModule(); }
  TNewGraphModuleScope(const TNewGraphModuleScope&) = delete;
  TNewGraphModuleScope& operator=(const TNewGraphModuleScope&) = delete;

 private:
  TNimbrelEditorForm& form_;
};

// What the user is told when the picture module did not load.
std::wstring GraphModuleMessage(std::int16_t result) {
  if (result == kGraphModulePathTooLong) return L"Sorry, the path of graph.dll is too long for the system";
  return L"Sorry, Can't find graph.dll";
}

}  // namespace

int TNimbrelEditorForm::ShowQuestion(const std::wstring& text, UINT buttons) {
  return ui::ShowMessageBox(Handle(), text, std::wstring(kMessageCaption), buttons);
}

void TNimbrelEditorForm::ShowPlain(const std::wstring& text) { ui::ShowMessage(text); }

int TNimbrelEditorForm::ShowConfirmation(const std::wstring& text) {
  return ui::MessageDlg(text, ui::TMsgDlgType::mtConfirmation, MB_YESNO);
}

std::optional<std::wstring> TNimbrelEditorForm::ShowFileDialog(bool save) {
  return ui::PromptForFileName(Handle(), kLayoutFilter, save);
}

bool TNimbrelEditorForm::TestSaveFile() {
  if (!tbSave->Enabled()) return true;
  switch (AskUser(SaveChangesQuestion(FFileName), MB_YESNOCANCEL)) {
    case IDCANCEL:
      return false;
    case IDYES:
      tbSaveClick(this);
      // A save dialog cancelled on the way saved nothing: the changes are still unsaved.
      return !tbSave->Enabled();
    default:
      return true;
  }
}

bool TNimbrelEditorForm::OpenFile(const std::wstring& FileName) {
  if (!TestSaveFile()) return false;
  const std::wstring folder = LayoutFolder(FileName);
  // The new folder's pictures replace the open layout's only with the new layout: until
  // it is read, the preview draws the open one as it was.
  const TNewGraphModuleScope newModule(*this);
  if (const std::int16_t result = OpenGraphModule(folder + std::wstring(kGraphModuleName));
      result != kGraphModuleLoaded) {
    TellUser(GraphModuleMessage(result));
    return false;
  }
  // Read into a configuration of its own: a file that fails part-way leaves the open
  // layout, its name and its modified state as they were.
  auto loaded = std::make_unique<layout::TDisplayObjects>();
  loaded->LoadFromFile(FileName);
  KeepNewGraphModule();
  FObjects = std::move(loaded);
  if (lbObjects->Count() > 0) lbObjects->SetItemIndex(0);
  pcConfigsChange(this);
  FillObjectList(IsCompactView());
  tbSave->SetEnabled(false);
  LoadSkinColors(folder + std::wstring(kColorFileName));
  RepaintPreview();
  FFileName = FileName;
  SetCaption(WindowCaption(ui::Application.EffectiveTitle(), FFileName));
  return true;
}

void TNimbrelEditorForm::tbOpenClick(ui::TObject*) {
  if (const auto name = ChooseFileName(false)) OpenFile(*name);
}

void TNimbrelEditorForm::tbSaveClick(ui::TObject* Sender) {
  if (FFileName.empty()) {
    tbSaveAsClick(Sender);
    return;
  }
  if (!FObjects) return;
  FObjects->SaveToFile(FFileName);
  tbSave->SetEnabled(false);
}

void TNimbrelEditorForm::tbSaveAsClick(ui::TObject*) {
  if (!FObjects) return;
  const auto chosen = ChooseFileName(true);
  if (!chosen) return;
  const std::wstring name = WithLayoutExtension(*chosen);
  // The dialog asked about replacing the name as chosen, not the one with the extension.
  if (name != *chosen && IsExistingFile(name) &&
      AskUser(name + L" already exists.\r\nDo you want to replace it?", MB_YESNO) != IDYES) {
    return;
  }
  FObjects->SaveToFile(name);
  tbSave->SetEnabled(false);
  OpenFile(name);
}

void TNimbrelEditorForm::tbNewClick(ui::TObject*) {
  const auto name = ChooseFileName(true);
  if (!name) return;
  if (!TestSaveFile()) return;
  const std::wstring folder = LayoutFolder(*name);
  const std::wstring graph = folder + std::wstring(kGraphModuleName);
  const TNewGraphModuleScope newModule(*this);  // kept only with the new layout
  if (!IsExistingFile(graph)) {
    TellUser(GraphModuleMessage(kGraphModuleMissing));
    return;
  }
  if (const std::int16_t result = OpenGraphModule(graph); result != kGraphModuleLoaded) {
    TellUser(GraphModuleMessage(result));
    return;
  }
  const std::wstring colors = folder + std::wstring(kColorFileName);
  if (!IsExistingFile(colors)) {
    TellUser(L"Sorry, Can't find tincala.ini");
    return;
  }
  auto created = std::make_unique<layout::TDisplayObjects>();
  created->FCompactViewProps->LoadDefaults();
  created->FFullViewProps->LoadDefaults();
  KeepNewGraphModule();
  LoadSkinColors(colors);
  FFileName = *name;
  SetCaption(WindowCaption(ui::Application.EffectiveTitle(), FFileName));
  FObjects = std::move(created);
  FillObjectList(IsCompactView());
  RepaintPreview();
}

void TNimbrelEditorForm::FormClose(ui::TObject*, ui::TCloseAction& Action) {
  bool saved = false;
  try {
    saved = TestSaveFile();
  } catch (...) {
    Action = ui::TCloseAction::caNone;  // a save that failed keeps the window and its changes
    throw;
  }
  if (!saved) Action = ui::TCloseAction::caNone;
}

void TNimbrelEditorForm::WMDropFiles(HDROP Drop) {
  TDrop drop;
  try {
    drop = ReadDrop(Drop);
  } catch (...) {
    DragFinish(Drop);
    throw;
  }
  DragFinish(Drop);
  if (drop.Count > 1) TellUser(L"single file only !");
  if (drop.Count > 0 && HasLayoutExtensionIgnoringCase(drop.First)) OpenFile(drop.First);
}

void TNimbrelEditorForm::FormShow(ui::TObject*) {
  const std::wstring name = StartupFileName(common::CommandLineArgs(), ProgramFolder(), IsExistingFile);
  if (IsExistingFile(name)) OpenFile(name);
}

}  // namespace editor
