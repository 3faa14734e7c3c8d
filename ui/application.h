#pragma once
// The application object (message loop, title, the default error display), message
// boxes and the Unicode open and save dialogs.
#include <windows.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class TForm;

class TApplication {
 public:
  // Common controls, GDI+. Safe to call more than once.
  void Initialize();
  // Shows the main form and runs the message loop until the application terminates.
  void Run(TForm& mainForm);
  void Terminate();
  TForm* MainForm() const { return mainForm_; }
  // The default error display: a message box with the exception's text, or
  // OnException when set (tests record errors there instead of showing them).
  void HandleException(const std::exception_ptr& error);
  // Whether hint windows are shown at all.
  bool ShowHint() const { return showHint_; }
  // Title, or the program file's name without extension when no title is set.
  std::wstring EffectiveTitle() const;

  std::wstring Title;
  std::function<void(const std::wstring& message)> OnException;

 private:
  TForm* mainForm_ = nullptr;
  bool showHint_ = true;
};

extern TApplication Application;

// The text of an exception as the user sees it (UTF-8 what() texts decoded).
std::wstring ExceptionMessage(const std::exception_ptr& error);

// MessageBoxW; `owner` may be nullptr.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);
// A plain message with one OK button, the application title as caption.
void ShowMessage(const std::wstring& text);
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
// A message with the type's caption ("Confirm" for a confirmation) and icon; `buttons`
// as for MessageBoxW (MB_YESNO, ...). Returns IDYES, IDNO, ...
int MessageDlg(const std::wstring& text, TMsgDlgType type, UINT buttons);

// The system's Unicode open or save dialog with a filter written as
// "Description|*.ext|..."; the chosen full path, or nothing when cancelled. The save
// dialog asks before an existing file is replaced.
std::optional<std::wstring> PromptForFileName(HWND owner, std::wstring_view filter, bool save);

}  // namespace ui
