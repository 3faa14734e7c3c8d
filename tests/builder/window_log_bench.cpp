// Times a build from the builder's window, shown on the screen as a user has it, on the
// skin folder given: from the Build button's click to the end of the run, the log's
// lines included. Prints the seconds and the number of lines the log then holds.
//   bench_window_log.exe SKIN_FOLDER
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "builder/builder_form.h"
#include "ui/application.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::wstring folder = argv[1];
  if (folder.back() != L'\\') folder.push_back(L'\\');
  ui::Application.Initialize();
  ui::Application.OnException = [](const std::wstring& message) {
    std::fprintf(stderr, "build failed: %ls\n", message.c_str());
  };
  auto frm = std::make_unique<builder::Tfrm>(96, folder);
  frm->Show();
  UpdateWindow(frm->Handle());
  const auto start = std::chrono::steady_clock::now();
  frm->btnBuild->Click();
  UpdateWindow(frm->Handle());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.3f s, %d lines\n", took.count(), frm->log->LineCount());
  return 0;
}
