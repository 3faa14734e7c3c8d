// The window's side of the file commands: its dialogs, the tool buttons, closing, a
// layout file dropped onto the window and the one opened at start; the commands
// themselves are the layout document's.
#include <windows.h>
// These need windows.h before them.
#include <shellapi.h>

#include <vector>

#include "common/command_line.h"
#include "common/file_system.h"
#include "common/text_compare.h"
#include "common/user_path.h"
#include "editor/file_names.h"
#include "editor/main_form.h"
#include "ui/application.h"

namespace editor {

namespace {

bool HasLayoutExtensionIgnoringCase(std::wstring_view name) {
  return common::EqualInUserLocale(ExtensionOf(name), kLayoutExtension);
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

void TNimbrelEditorForm::LayoutReplaced(bool Opened) {
  if (Opened) {
    if (lbObjects->Count() > 0) lbObjects->SetItemIndex(0);
    pcConfigsChange(this);
  }
  FillObjectList(IsCompactView());
}

void TNimbrelEditorForm::FileNameChanged() {
  SetCaption(WindowCaption(ui::Application.EffectiveTitle(), FDocument.FileName()));
}

void TNimbrelEditorForm::ModifiedChanged(bool Modified) { tbSave->SetEnabled(Modified); }

void TNimbrelEditorForm::tbOpenClick(ui::TObject*) {
  if (const auto name = FDocument.ChooseFileName(false)) FDocument.Open(*name);
}

void TNimbrelEditorForm::tbSaveClick(ui::TObject*) { FDocument.Save(); }

void TNimbrelEditorForm::tbSaveAsClick(ui::TObject*) { FDocument.SaveAs(); }

void TNimbrelEditorForm::tbNewClick(ui::TObject*) { FDocument.New(); }

void TNimbrelEditorForm::FormClose(ui::TObject*, ui::TCloseAction& Action) {
  bool saved = false;
  try {
    saved = FDocument.TestSaveFile();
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
  if (drop.Count > 1) FDocument.TellUser(L"single file only !");
  if (drop.Count > 0 && HasLayoutExtensionIgnoringCase(drop.First)) FDocument.Open(drop.First);
}

void TNimbrelEditorForm::FormShow(ui::TObject*) {
  const std::wstring name =
      StartupFileName(common::CommandLineArgs(), common::FolderPart(common::ProgramPath()),
                      [](const std::wstring& path) { return common::IsExistingFile(path); });
  if (common::IsExistingFile(name)) FDocument.Open(name);
}

}  // namespace editor
