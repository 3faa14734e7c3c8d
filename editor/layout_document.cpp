// The file commands on the open layout. Each reads or writes into something of its own
// first and changes the document only once nothing more can fail: a layout read into a
// configuration of its own, a picture module loaded beside the one in use.
#include "editor/layout_document.h"

#include "common/file_system.h"
#include "editor/file_names.h"
#include "editor/skin_module.h"

namespace editor {

namespace {

// The picture module a file command loads is released unless the command kept it.
class TNewGraphModuleScope {
 public:
  explicit TNewGraphModuleScope(const std::function<void()>& drop) : drop_(drop) {}
  ~TNewGraphModuleScope() { drop_(); }
  TNewGraphModuleScope(const TNewGraphModuleScope&) = delete;
  TNewGraphModuleScope& operator=(const TNewGraphModuleScope&) = delete;

 private:
  const std::function<void()>& drop_;
};

// What the user is told when the picture module did not load.
std::wstring GraphModuleMessage(std::int16_t result) {
  if (result == kGraphModulePathTooLong) return L"Sorry, the path of graph.dll is too long for the system";
  return L"Sorry, Can't find graph.dll";
}

}  // namespace

void TLayoutDocument::SetModified(bool Modified) {
  modified_ = Modified;
  window_.ModifiedChanged(Modified);
}

bool TLayoutDocument::TestSaveFile() {
  if (!modified_) return true;
  switch (AskUser(SaveChangesQuestion(fileName_.Path()), MB_YESNOCANCEL)) {
    case IDCANCEL:
      return false;
    case IDYES:
      Save();
      // A save dialog cancelled on the way saved nothing: the changes are still unsaved.
      return !modified_;
    default:
      return true;
  }
}

bool TLayoutDocument::Open(const std::wstring& FileName) {
  // Before the question: a Save As it leads to moves the current folder.
  return Open(common::UserPath::FromName(FileName));
}

bool TLayoutDocument::Open(const common::UserPath& File) {
  if (!TestSaveFile()) return false;
  const std::wstring folder = LayoutFolder(File.Path());
  // The new folder's pictures replace the open layout's only with the new layout: until
  // it is read, the preview draws the open one as it was.
  const TNewGraphModuleScope newModule(DropGraphModule);
  if (const std::int16_t result = OpenGraphModule(folder + std::wstring(kGraphModuleName));
      result != kGraphModuleLoaded) {
    TellUser(GraphModuleMessage(result));
    return false;
  }
  // Read into a configuration of its own: a file that fails part-way leaves the open
  // layout, its name and its modified state as they were.
  auto loaded = std::make_unique<layout::TDisplayObjects>();
  loaded->LoadFromFile(File.Path());
  KeepGraphModule();
  objects_ = std::move(loaded);
  window_.LayoutReplaced(true);
  SetModified(false);
  window_.LoadSkinColors(folder + std::wstring(kColorFileName));
  window_.RepaintPreview();
  fileName_ = File;
  window_.FileNameChanged();
  return true;
}

void TLayoutDocument::Save() {
  if (fileName_.Empty()) {
    SaveAs();
    return;
  }
  if (!objects_) return;
  objects_->SaveToFile(fileName_.Path());
  SetModified(false);
}

void TLayoutDocument::SaveAs() {
  if (!objects_) return;
  const auto chosen = ChooseFileName(true);
  if (!chosen) return;
  const common::UserPath file = common::UserPath::FromName(WithLayoutExtension(*chosen));
  const std::wstring& name = file.Path();
  // The dialog asked about replacing the name as chosen, not the one with the extension.
  if (ExtensionOf(*chosen) != kLayoutExtension && common::IsExistingFile(name) &&
      AskUser(name + L" already exists.\r\nDo you want to replace it?", MB_YESNO) != IDYES) {
    return;
  }
  objects_->SaveToFile(name);
  SetModified(false);
  Open(file);
}

void TLayoutDocument::New() {
  // Made full before the question, whose Save As would move the current folder.
  const auto chosen = ChooseFileName(true);
  if (!chosen) return;
  const common::UserPath name = common::UserPath::FromName(*chosen);
  if (!TestSaveFile()) return;
  const std::wstring folder = LayoutFolder(name.Path());
  const std::wstring graph = folder + std::wstring(kGraphModuleName);
  const TNewGraphModuleScope newModule(DropGraphModule);  // kept only with the new layout
  if (!common::IsExistingFile(graph)) {
    TellUser(GraphModuleMessage(kGraphModuleMissing));
    return;
  }
  if (const std::int16_t result = OpenGraphModule(graph); result != kGraphModuleLoaded) {
    TellUser(GraphModuleMessage(result));
    return;
  }
  const std::wstring colors = folder + std::wstring(kColorFileName);
  if (!common::IsExistingFile(colors)) {
    TellUser(L"Sorry, Can't find tincala.ini");
    return;
  }
  auto created = std::make_unique<layout::TDisplayObjects>();
  created->FCompactViewProps->LoadDefaults();
  created->FFullViewProps->LoadDefaults();
  KeepGraphModule();
  window_.LoadSkinColors(colors);
  fileName_ = name;
  window_.FileNameChanged();
  objects_ = std::move(created);
  window_.LayoutReplaced(false);
  window_.RepaintPreview();
}

}  // namespace editor
