// NimbrelEditor.exe as the user starts it: it shows its window in the language asked
// for and ends with exit code 0 when the window is closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/deep_folders.h"

namespace {

std::wstring ProgramPath() {
  std::vector<wchar_t> path(32768);
  GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring folder(path.data());
  folder.erase(folder.find_last_of(L"\\/") + 1);
  return folder + L"..\\..\\editor\\NimbrelEditor.exe";  // build/<arch>/tests/editor -> build/<arch>/editor
}

struct TFound {
  DWORD process;
  HWND window;
  std::wstring title;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<TFound*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t title[1024] = {};
  GetWindowTextW(window, title, 1024);
  if (process != found->process || std::wstring(title) != found->title || !IsWindowVisible(window))
    return TRUE;
  found->window = window;
  return FALSE;
}

BOOL CALLBACK FindChildText(HWND window, LPARAM data) {
  auto* wanted = reinterpret_cast<std::pair<const wchar_t*, bool>*>(data);
  wchar_t text[128] = {};
  GetWindowTextW(window, text, 128);
  if (std::wstring(text) == wanted->first) wanted->second = true;
  return !wanted->second;
}

// Starts the program (in the current folder `startIn` when given), waits for its window
// with that caption, checks it with `check`, closes it and returns the exit code.
DWORD RunAndCheck(const std::wstring& arguments, const std::function<void(HWND)>& check,
                  const std::wstring& caption = L"Nimbrel Editor", const std::wstring& startIn = L"") {
  std::wstring command = L"\"" + ProgramPath() + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      startIn.empty() ? nullptr : startIn.c_str(), &startup, &process)) {
    ADD_FAILURE() << "cannot start the program, error " << GetLastError();
    return 255;
  }
  CloseHandle(process.hThread);
  TFound found{process.dwProcessId, nullptr, caption};
  for (int i = 0; i < 300 && !found.window; ++i) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;  // ended early
    EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&found));
  }
  EXPECT_NE(found.window, nullptr) << "no window shown";
  if (found.window) {
    check(found.window);
    PostMessageW(found.window, WM_CLOSE, 0, 0);
  }
  DWORD code = 255;
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the program did not end";
    TerminateProcess(process.hProcess, 254);
  }
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return code;
}

// The window at its stored size, in the language whose full-view button is captioned so.
DWORD RunAndClose(const std::wstring& arguments, const wchar_t* radioCaption,
                  const std::wstring& caption = L"Nimbrel Editor") {
  return RunAndCheck(
      arguments,
      [radioCaption](HWND window) {
        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, 787);
        EXPECT_EQ(client.bottom, 572);
        std::pair<const wchar_t*, bool> wanted{radioCaption, false};
        EnumChildWindows(window, &FindChildText, reinterpret_cast<LPARAM>(&wanted));
        EXPECT_TRUE(wanted.second) << "window language";
      },
      caption);
}

TEST(NimbrelEditorProgram, ShowsItsWindowAndEndsWithCodeZeroWhenClosed) {
  EXPECT_EQ(RunAndClose(L"", L"Full view"), 0u);
  EXPECT_EQ(
      RunAndClose(L"/ru",
                  L"\u0420\u0430\u0437\u0432\u0451\u0440\u043d\u0443\u0442\u044b\u0439 \u0432\u0438\u0434"),
      0u);
}

// "/ru" shows the Russian window as it was written on a system of any code page (the
// tests run in Wine's default one, 1252): check boxes, group boxes and labels alike.
TEST(NimbrelEditorProgram, TheRussianWindowShowsItsTextsWhateverTheCodePage) {
  const wchar_t* const texts[] = {
      L"\u041f\u043e\u043a\u0430\u0437\u044b\u0432\u0430\u0442\u044c \u043d\u0435\u0441\u043a\u043e"
      L"\u043b\u044c\u043a\u043e \u043a\u043e\u043d\u0442\u0430\u043a\u0442\u043e\u0432",  // cbShowMoreContact
      L" \u0421\u0432\u043e\u0439\u0441\u0442\u0432\u0430 ",                                     // gbBools
      L"\u0412\u044b\u0441\u043e\u0442\u0430",  // the label of leContactHeight
      L"\u0432 \u043f\u0440\u043e\u0446\u0435\u043d\u0442\u0430\u0445",  // cbLeftRelative
  };
  EXPECT_EQ(RunAndCheck(L"/ru",
                        [&texts](HWND window) {
                          for (std::size_t i = 0; i < std::size(texts); ++i) {
                            std::pair<const wchar_t*, bool> wanted{texts[i], false};
                            EnumChildWindows(window, &FindChildText, reinterpret_cast<LPARAM>(&wanted));
                            EXPECT_TRUE(wanted.second) << "no child window shows text " << i;
                          }
                        }),
            0u);
}

// A layout named on the command line in a folder whose path passes 260 characters
// opens with the picture module beside it: the caption names it.
TEST(NimbrelEditorProgram, OpensALayoutBeyondMaxPathGivenOnTheCommandLine) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring base = std::wstring(temp) + L"nimbrel_program_long_path";
  testsupport::RemoveTree(base);
  CreateDirectoryW(base.c_str(), nullptr);
  const std::wstring folder = testsupport::MakeDeepFolder(base, 12);
  ASSERT_GT(folder.size(), 300u);
  ASSERT_TRUE(CopyFileW(TEST_SKIN_MODULE, (folder + L"\\graph.dll").c_str(), FALSE));
  const std::wstring layout = folder + L"\\layout.cfg";
  HANDLE file = CreateFileW(layout.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "{}", 2, &written, nullptr);  // the defaults in both views
  CloseHandle(file);

  EXPECT_EQ(RunAndClose(L"\"" + layout + L"\"", L"Full view", L"Nimbrel Editor - " + layout), 0u);
  testsupport::RemoveTree(base);
}

// A layout named on the command line relative to the folder the program starts in is
// opened by its full path, which the caption shows: nothing found from it later follows
// the current folder as the file dialogs move it.
TEST(NimbrelEditorProgram, ALayoutNamedByARelativeNameIsOpenedByItsFullPath) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring base = std::wstring(temp) + L"nimbrel_program_relative";
  testsupport::RemoveTree(base);
  const std::wstring skin = base + L"\\A\\_skin";
  for (const std::wstring& folder : {base, base + L"\\A", skin})
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(TEST_SKIN_MODULE, (skin + L"\\graph.dll").c_str(), FALSE));
  HANDLE file =
      CreateFileW((skin + L"\\a.cfg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "{}", 2, &written, nullptr);
  CloseHandle(file);

  EXPECT_EQ(RunAndCheck(
                L"a.cfg", [](HWND) {}, L"Nimbrel Editor - " + skin + L"\\a.cfg", skin),
            0u);
  testsupport::RemoveTree(base);
}

// At the largest pixels per inch the command line can ask for, the window is larger than
// any screen here: it opens as large as the work area, on it.
TEST(NimbrelEditorProgram, AWindowScaledBeyondTheScreenOpensOnTheWorkArea) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(RunAndCheck(L"/dpi=960",
                        [&work](HWND window) {
                          RECT r{};
                          GetWindowRect(window, &r);
                          EXPECT_GE(r.left, work.left);
                          EXPECT_GE(r.top, work.top);
                          EXPECT_LE(r.right, work.right);
                          EXPECT_LE(r.bottom, work.bottom);
                          EXPECT_EQ(r.right - r.left, work.right - work.left);
                        }),
            0u);
}

}  // namespace
