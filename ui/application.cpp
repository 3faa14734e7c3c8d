/*
 * Sets up common controls and GDI+, runs the main form's message loop, and reports exceptions,
 * with free functions wrapping message boxes and the open and save dialogs. Run keeps the form as
 * MainForm() only while its loop runs. HandleException turns an exception into text through
 * ExceptionMessage and hands it to OnException when set, else shows it in a box captioned with
 * EffectiveTitle. PromptForFileName gets the dialog function through FileDialog, which loads the
 * dialogs' module on first use.
 */
#include "ui/application.h"

#include <commctrl.h>
#include <commdlg.h>

#include <stdexcept>
#include <vector>

#include "common/text_codec.h"
#include "common/user_path.h"
#include "ui/form.h"
#include "ui/picture.h"

namespace ui {

TApplication Application;

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                      ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  EnsureGdiplus();
}

void TApplication::Run(TForm& mainForm) {
  mainForm_ = &mainForm;
  mainForm.Show();
  MSG message;
  // GetMessageW returns 0 for WM_QUIT, which Terminate posts, and -1 on failure; either ends the
  // loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // A message the form's DialogKey consumes is neither translated nor dispatched.
    if (mainForm.DialogKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  mainForm_ = nullptr;
}

void TApplication::Terminate() { PostQuitMessage(0); }

std::wstring TApplication::EffectiveTitle() const {
  if (!Title.empty()) return Title;
  std::wstring name = common::ProgramPath();
  // The colon also cuts a drive prefix. Example: "C:\apps\editor.exe" becomes "editor.exe", then
  // "editor".
  const std::size_t slash = name.find_last_of(L"\\/:");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  // Searching only after the directory is gone means a dot in a folder name is never taken for the
  // extension.
  const std::size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name;
}

void TApplication::HandleException(const std::exception_ptr& error) {
  const std::wstring message = ExceptionMessage(error);
  if (OnException) {
    OnException(message);
    return;
  }
  MessageBoxW(GetActiveWindow(), message.c_str(), EffectiveTitle().c_str(), MB_OK | MB_ICONERROR);
}

std::wstring ExceptionMessage(const std::exception_ptr& error) {
  try {
    // Rethrowing recovers the exception's type: what() of a std::exception is decoded as UTF-8,
    // and anything else gets a fixed text.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return common::Utf8ToWide(e.what());
  } catch (...) {
    return L"Unknown error";
  }
}

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
  return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

void ShowMessage(const std::wstring& text) {
  MessageBoxW(GetActiveWindow(), text.c_str(), Application.EffectiveTitle().c_str(), MB_OK);
}

int MessageDlg(const std::wstring& text, TMsgDlgType type, UINT buttons) {
  const wchar_t* caption = L"Information";
  UINT icon = MB_ICONINFORMATION;
  switch (type) {
    case TMsgDlgType::mtWarning:
      caption = L"Warning";
      icon = MB_ICONWARNING;
      break;
    case TMsgDlgType::mtError:
      caption = L"Error";
      icon = MB_ICONERROR;
      break;
    case TMsgDlgType::mtConfirmation:
      caption = L"Confirm";
      icon = MB_ICONQUESTION;
      break;
    case TMsgDlgType::mtInformation:
      break;
  }
  return MessageBoxW(GetActiveWindow(), text.c_str(), caption, buttons | icon);
}

namespace {

using TFileDialog = BOOL(WINAPI*)(OPENFILENAMEW*);

// The dialogs' module is loaded when a dialog is first shown, not with the program:
// under Wine loading it costs the start of every run some 40 ms.
TFileDialog FileDialog(bool save) {
  // A static local, so the library is loaded on the first call only; if that load fails, every
  // later call throws.
  static const HMODULE dialogs = LoadLibraryW(L"comdlg32.dll");
  const FARPROC proc =
      dialogs ? GetProcAddress(dialogs, save ? "GetSaveFileNameW" : "GetOpenFileNameW") : nullptr;
  if (!proc) throw std::runtime_error("the system's file dialogs are missing");
  return reinterpret_cast<TFileDialog>(reinterpret_cast<void*>(proc));
}

}  // namespace

std::optional<std::wstring> PromptForFileName(HWND owner, std::wstring_view filter, bool save) {
  std::wstring filters(filter);
  // "Text|*.txt|All|*.*" becomes NUL-separated pairs; the two appended NULs end the list with the
  // double NUL the dialog requires.
  for (wchar_t& c : filters) {
    if (c == L'|') c = L'\0';
  }
  filters.append(2, L'\0');
  // Zero-filled so the dialog opens with an empty name; nMaxFile counts characters, not bytes.
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | (save ? OFN_OVERWRITEPROMPT : 0);
  const BOOL chosen = FileDialog(save)(&dialog);
  // FALSE covers both a cancel and a dialog error, and both give nothing.
  if (!chosen) return std::nullopt;
  return std::wstring(file.data());
}

}  // namespace ui
