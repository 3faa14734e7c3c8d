#pragma once
// The open layout with its file name and modified state, and the file commands that
// replace or store it: New, Open, Save and Save As. Each command is wholly done or
// leaves the layout, its name, its modified state and the preview's skin as they were.
// Every name it is given or chosen is made full at once, so that what it later writes
// and the skin it reads do not follow the current folder.
// What the commands ask the user and the picture module they load go through seams
// that the window fills and tests replace; what the window shows of the layout it is
// told through TLayoutWindow, at fixed points of each command.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/user_path.h"
#include "layout/display_objects.h"

namespace editor {

// What the window does when the document changes under it.
class TLayoutWindow {
 public:
  // The layout was replaced: by one read from a file (Opened), or by a new one.
  virtual void LayoutReplaced(bool Opened) = 0;
  // The skin's colour file of the layout now open.
  virtual void LoadSkinColors(const std::wstring& FileName) = 0;
  virtual void RepaintPreview() = 0;
  virtual void FileNameChanged() = 0;
  virtual void ModifiedChanged(bool Modified) = 0;

 protected:
  TLayoutWindow() = default;
  ~TLayoutWindow() = default;
  TLayoutWindow(const TLayoutWindow&) = default;
  TLayoutWindow& operator=(const TLayoutWindow&) = default;
};

class TLayoutDocument {
 public:
  explicit TLayoutDocument(TLayoutWindow& Window) : window_(Window) {}
  TLayoutDocument(const TLayoutDocument&) = delete;
  TLayoutDocument& operator=(const TLayoutDocument&) = delete;

  // The open layout, or none before New or Open.
  layout::TDisplayObjects* Objects() const { return objects_.get(); }
  // Full, or empty before New or Open.
  const std::wstring& FileName() const { return fileName_.Path(); }
  bool Modified() const { return modified_; }
  // The window tells it of every edit, and of its start (unmodified).
  void SetModified(bool Modified);
  // Drops the open layout with the window.
  void Close() { objects_.reset(); }
  // A layout made in memory becomes the open one as it is; name, modified state and
  // window are left alone (the caller shows it).
  void Adopt(std::unique_ptr<layout::TDisplayObjects> Objects) { objects_ = std::move(Objects); }
  // The file the next Save writes to (none: Save asks through Save As).
  void SetFileName(std::wstring_view FileName) { fileName_ = common::UserPath::FromName(FileName); }

  // The layout created beside the skin of the chosen folder.
  void New();
  // True when the file became the open layout (the skin beside it with it). A relative
  // name is taken from the current folder as it is when Open is called.
  bool Open(const std::wstring& FileName);
  void Save();
  void SaveAs();
  // False when the user cancelled the question about unsaved changes, or answered Yes and
  // the layout was not saved after all.
  bool TestSaveFile();

  // A question owned by the window, captioned "Nimbrel Editor"; `buttons` as for
  // MessageBoxW (MB_YESNO, MB_YESNOCANCEL); the answer IDYES, IDNO or IDCANCEL.
  std::function<int(const std::wstring& text, UINT buttons)> AskUser;
  // A plain message with the application title as caption and an OK button.
  std::function<void(const std::wstring& text)> TellUser;
  // The "Confirm" dialog with Yes and No.
  std::function<int(const std::wstring& text)> ConfirmUser;
  // The open (save = false) or save dialog for layout files; nothing when cancelled.
  std::function<std::optional<std::wstring>(bool save)> ChooseFileName;
  // Loads the picture module of the layout to open beside the one the preview draws
  // with: kGraphModuleLoaded (0) when it is loaded and signed. KeepGraphModule puts it in
  // place once the layout is open; DropGraphModule releases one that was not kept.
  std::function<std::int16_t(const std::wstring& fileName)> OpenGraphModule;
  std::function<void()> KeepGraphModule;
  std::function<void()> DropGraphModule;

 private:
  bool Open(const common::UserPath& File);

  TLayoutWindow& window_;
  std::unique_ptr<layout::TDisplayObjects> objects_;
  common::UserPath fileName_;
  bool modified_ = false;
};

}  // namespace editor
