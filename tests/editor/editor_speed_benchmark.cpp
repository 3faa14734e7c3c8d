// Times what a user waits for in the editor window, each against a yardstick of the same
// run:
//   --drag       one drag step in the preview (a mouse move to the repainted preview,
//                list and panel) against a bare copy of a preview-sized bitmap;
//   --open       reading and opening a layout whose full view holds many objects,
//                and switching between the views;
//   --selection  the preview's paint pass of a full view of many objects (the last count
//                of --objects) with its first, a middle and its last object selected,
//                against the first: copies of the default objects, then objects stacked
//                in a tall entry, most outside the box (or the layout of --layout);
//   --startup    starting NimbrelEditor.exe until its window is shown and waiting for
//                input, against the same for bare_window.exe (a plain window) and for
//                child_windows_window.exe (a plain window holding as many child windows
//                of the editor's kinds: the floor Wine sets for such a window).
// With no mode it runs all four. Prints median, minimum and maximum.
//
//   editor_speed_benchmark [--drag] [--open] [--selection] [--startup] [--steps N]
//                          [--objects N,N,...] [--starts N] [--layout FILE]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/main_form.h"
#include "tests/editor/bench_timing.h"
#include "ui/application.h"

namespace {

namespace fs = std::filesystem;

using benchtiming::Now;
using benchtiming::Summary;
using benchtiming::Time;
using benchtiming::TTiming;

// One timed run with nothing warmed up, for steps too slow to repeat.
TTiming Once(const std::function<void()>& step) { return Time(1, step, 0); }

void Print(const std::string& name, const TTiming& t, double yardstick = 0) {
  std::printf("%-48s median %9.3f ms  min %9.3f  max %9.3f", name.c_str(), t.Median, t.Min, t.Max);
  if (yardstick > 0) std::printf("  ratio %7.2f", t.Median / yardstick);
  std::printf("\n");
  std::fflush(stdout);
}

// Everything the window has queued, paints included: what the user sees is drawn.
void PumpPending() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// The editor window at its first size widened so that the preview is 626 x 450, shown.
std::unique_ptr<editor::TNimbrelEditorForm> ShownEditor() {
  auto form = std::make_unique<editor::TNimbrelEditorForm>(96);
  RECT outer;
  GetWindowRect(form->Handle(), &outer);
  SetWindowPos(form->Handle(), nullptr, 0, 0, outer.right - outer.left + 320, outer.bottom - outer.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  form->Show();
  PumpPending();
  // Questions and messages would wait for a person.
  form->AskUser = [](const std::wstring&, UINT) { return IDNO; };
  form->TellUser = [](const std::wstring& text) { std::fprintf(stderr, "told: %ls\n", text.c_str()); };
  return form;
}

// A folder with the test skin's picture module, where layouts are written and opened.
class TSkinFolder {
 public:
  TSkinFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // One folder per fixture: an earlier one's module may still be mapped while its
    // folder is being removed, and a copy to that name would then fail.
    static int made = 0;
    path_ = fs::path(base) /
            (L"editor_speed_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++made));
    fs::create_directories(path_);
    fs::copy_file(fs::path(std::wstring(TEST_SKINS_DIR) + L"/full/graph.dll"), path_ / L"graph.dll",
                  fs::copy_options::overwrite_existing);
  }
  ~TSkinFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::wstring File(const wchar_t* name) const { return (path_ / name).wstring(); }

 private:
  fs::path path_;
};

// The default layout with the full view grown to `count` objects by repeating its own.
void WriteLargeLayout(const std::wstring& file, int count) {
  layout::TDisplayObjects objects;
  objects.FCompactViewProps->LoadDefaults();
  objects.FFullViewProps->LoadDefaults();
  objects.ShowDelimiter = true;
  auto& items = objects.FFullViewProps->Items;
  const std::size_t defaults = items.size();
  items.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = defaults; i < static_cast<std::size_t>(count); ++i) {
    auto copy = std::make_unique<layout::TDisplayObject>(*items[i % defaults]);
    copy->Name += L" " + std::to_wstring(i);
    items.push_back(std::move(copy));
  }
  objects.SaveToFile(file);
}

// `count` avatars stacked one below the other in an entry tall enough for all: each pushes
// the next one down, so only the few around the middle of the entry lie inside the box.
void WriteStackedLayout(const std::wstring& file, int count) {
  layout::TDisplayObjects objects;
  objects.FCompactViewProps->LoadDefaults();
  auto& view = *objects.FFullViewProps;
  view.Height = count * 32 + 8;
  view.Items.clear();
  for (int i = 0; i < count; ++i) {
    auto avatar = std::make_unique<layout::TDisplayObject>();
    avatar->Name = L"Avatar";
    avatar->Kind = layout::KindOfName(avatar->Name);
    avatar->Visible = avatar->PushBounds = true;
    avatar->Coords.Left = 2;
    avatar->Coords.Width = avatar->Coords.Height = 32;
    view.Items.push_back(std::move(avatar));
  }
  objects.SaveToFile(file);
}

void BenchmarkDrag(int steps) {
  TSkinFolder folder;
  const std::wstring file = folder.File(L"layout.cfg");
  WriteLargeLayout(file, 16);
  auto form = ShownEditor();
  if (!form->OpenFile(file)) {
    std::fprintf(stderr, "cannot open the layout\n");
    return;
  }
  form->rbCompact->SetChecked(true);
  PumpPending();
  // NickName: X and Y counted in pixels from the top left; pressed where it is on top.
  int row = 0;
  while (row < form->FObjects->Count() && form->FObjects->GetItem(row).Name != L"NickName") ++row;
  if (row == form->FObjects->Count()) return;
  const layout::TRect b = form->FObjects->GetItem(row).Bounds;
  POINT press{-1, -1};
  for (int y = b.Top; y < b.Bottom && press.x < 0; ++y) {
    for (int x = b.Left; x < b.Right && press.x < 0; ++x) {
      if (editor::ObjectIndexAt(form->PreviewLayoutInputs(), {x, y}) == row) press = {x, y};
    }
  }
  POINT screen = press;
  ClientToScreen(form->pbDrawingArea->Handle(), &screen);
  SetCursorPos(screen.x, screen.y);
  HWND box = form->pbDrawingArea->Handle();
  SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  PumpPending();
  if (form->lbObjects->ItemIndex() != row || !form->FDrag.Dragging) {
    std::fprintf(stderr, "the press started no drag of NickName\n");
    return;
  }

  // Diagonal steps out and back, so every step changes both X and Y.
  int step = 0;
  auto dragStep = [&] {
    const int d = 1 + step % 8 < 5 ? 1 + step % 8 : 9 - step % 8;
    ++step;
    SetCursorPos(screen.x + d, screen.y + d);
    const double t0 = Now();
    SendMessageW(box, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + d, press.y + d));
    PumpPending();
    GdiFlush();
    return (Now() - t0) * 1000.0;
  };
  for (int i = 0; i < 8; ++i) dragStep();
  std::vector<double> ms;
  for (int i = 0; i < steps; ++i) ms.push_back(dragStep());
  SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
  PumpPending();

  const ui::TBitmap32 bitmap(626, 450);
  HDC canvas = form->pbDrawingArea->Canvas();
  const TTiming bare = Time(steps, [&] { BitBlt(canvas, 0, 0, 626, 450, bitmap.Canvas(), 0, 0, SRCCOPY); });
  Print("bare copy of a 626 x 450 bitmap", bare);
  Print("drag step changing X and Y", Summary(ms), bare.Median);
  Print("preview paint pass", Time(steps, [&] { form->RepaintPreview(); }), bare.Median);
  Print("object list repaint", Time(steps, [&] { form->lbObjects->Repaint(); }), bare.Median);
  form->DestroyHandle();
}

void BenchmarkOpen(const std::vector<int>& counts) {
  TSkinFolder folder;
  for (const int count : counts) {
    const std::wstring file = folder.File(L"large.cfg");
    WriteLargeLayout(file, count);
    const std::string n = std::to_string(count);
    // The share of the file itself: read into a configuration, no window involved.
    Print("read a layout of " + n + " objects", Once([&] {
            layout::TDisplayObjects objects;
            objects.LoadFromFile(file);
          }));
    auto form = ShownEditor();
    Print("open a full view of " + n + " objects", Once([&] {
            form->OpenFile(file);
            PumpPending();
          }));
    if (form->lbObjects->Count() != count)
      std::fprintf(stderr, "the list holds %d rows\n", form->lbObjects->Count());
    Print("switch to the compact view", Once([&] {
            form->rbCompact->SetChecked(true);
            PumpPending();
          }));
    Print("switch back to the " + n + " objects", Once([&] {
            form->rbFull->SetChecked(true);
            PumpPending();
          }));
    form->DestroyHandle();
  }
}

// The paint pass of one long view with its first, a middle and its last object selected,
// the drawing options at their start states, each against the first. `layoutFile`, when
// given, is opened in place of the generated layout, with its own folder's skin; else
// `stacked` picks a tall entry of objects pushed one below the other, most of them
// outside the box, over copies of the default objects.
void BenchmarkSelection(int count, int passes, const std::wstring& layoutFile, bool stacked) {
  TSkinFolder folder;
  std::wstring file = layoutFile;  // opened with the skin of its own folder
  if (file.empty()) {
    file = folder.File(L"long.cfg");
    if (stacked)
      WriteStackedLayout(file, count);
    else
      WriteLargeLayout(file, count);
  }
  auto form = ShownEditor();
  if (!form->OpenFile(file)) {
    std::fprintf(stderr, "cannot open the layout\n");
    return;
  }
  PumpPending();
  const int rows = form->FObjects->Count();
  const std::string n = std::to_string(rows) + (stacked ? " stacked" : "");
  // Taken in turn, pass by pass, so that a change in the machine's load weighs on both.
  const std::vector<int> selections = {0, rows / 2, rows - 1};
  std::vector<std::vector<double>> paints(selections.size());
  for (int pass = -2; pass < passes; ++pass) {
    for (std::size_t s = 0; s < selections.size(); ++s) {
      form->lbObjects->SetItemIndex(selections[s]);
      form->ShowObjectProps();
      PumpPending();
      const double t0 = Now();
      form->RepaintPreview();
      GdiFlush();
      if (pass >= 0) paints[s].push_back((Now() - t0) * 1000.0);
    }
  }
  const double first = Summary(paints[0]).Median;
  for (std::size_t s = 0; s < selections.size(); ++s)
    Print("paint pass of " + n + " objects, row " + std::to_string(selections[s]) + " selected",
          Summary(paints[s]), first);
  form->DestroyHandle();
}

// From the start of a program until its window titled `caption` is visible and its
// thread answers a message, that is, has finished setting up and waits for input.
double StartUntilShown(const std::wstring& program, const wchar_t* caption) {
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const double t0 = Now();
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start %ls\n", program.c_str());
    return -1;
  }
  HWND shown = nullptr;
  while (!shown && Now() - t0 < 30) {
    for (HWND w = FindWindowW(nullptr, caption); w; w = FindWindowExW(nullptr, w, nullptr, caption)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == process.dwProcessId && IsWindowVisible(w)) shown = w;
    }
    if (!shown) Sleep(0);
  }
  DWORD_PTR ignored = 0;
  if (shown) SendMessageTimeoutW(shown, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
  const double ms = (Now() - t0) * 1000.0;
  if (shown) PostMessageW(shown, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return shown ? ms : -1;
}

void BenchmarkStartup(int starts) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path here = fs::path(self).parent_path();
  const std::wstring editor = (here.parent_path().parent_path() / L"editor" / L"NimbrelEditor.exe").wstring();
  const std::wstring bare = (here / L"bare_window.exe").wstring();
  const std::wstring children = (here / L"child_windows_window.exe").wstring();
  std::vector<double> editorMs, bareMs, childrenMs, ratios, floorRatios;
  for (int i = -1; i < starts; ++i) {  // the first round warms the caches
    const double e = StartUntilShown(editor, L"Nimbrel Editor");
    const double b = StartUntilShown(bare, L"Bare Window");
    const double c = StartUntilShown(children, L"Child Windows");
    if (e < 0 || b < 0 || c < 0) return;
    if (i < 0) continue;
    editorMs.push_back(e);
    bareMs.push_back(b);
    childrenMs.push_back(c);
    ratios.push_back(e / b);
    floorRatios.push_back(c / b);
  }
  const TTiming b = Summary(bareMs);
  Print("start of a bare window until shown", b);
  Print("start of a window of the editor's child windows", Summary(childrenMs), b.Median);
  Print("start of NimbrelEditor until shown", Summary(editorMs), b.Median);
  for (const auto& [name, values] : {std::pair{"editor / bare window, start by start", &ratios},
                                     std::pair{"child windows / bare window (Wine's floor)", &floorRatios}}) {
    const TTiming r = Summary(*values);
    std::printf("%-48s median %9.2f     min %9.2f  max %9.2f\n", name, r.Median, r.Min, r.Max);
  }
}

std::vector<int> ParseCounts(const std::wstring& text) {
  std::vector<int> counts;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t comma = text.find(L',', start);
    counts.push_back(_wtoi(text.substr(start, comma - start).c_str()));
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  return counts;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  bool drag = false, open = false, selection = false, startup = false;
  int steps = 200, starts = 10;
  std::vector<int> counts = {12500, 25000, 100000};
  std::wstring layoutFile;
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    const bool valued = i + 1 < argc;
    if (a == L"--drag") drag = true;
    if (a == L"--open") open = true;
    if (a == L"--selection") selection = true;
    if (a == L"--startup") startup = true;
    if (a == L"--steps" && valued) steps = std::max(1, _wtoi(argv[++i]));
    if (a == L"--starts" && valued) starts = std::max(1, _wtoi(argv[++i]));
    if (a == L"--objects" && valued) counts = ParseCounts(argv[++i]);
    if (a == L"--layout" && valued) layoutFile = argv[++i];
  }
  if (!drag && !open && !selection && !startup) drag = open = selection = startup = true;
  ui::Application.Initialize();
  if (drag) BenchmarkDrag(steps);
  if (open) BenchmarkOpen(counts);
  if (selection) {
    BenchmarkSelection(counts.back(), 20, layoutFile, false);
    if (layoutFile.empty()) BenchmarkSelection(counts.back(), 20, layoutFile, true);
  }
  if (startup) BenchmarkStartup(starts);
  return 0;
}
