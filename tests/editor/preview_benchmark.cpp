// Times one full paint pass of the preview (the default layout, compact view, in a
// 626 x 450 paint box, the window shown) with and without "Show more contacts", with the
// decoded pictures kept and dropped before every pass, and with a background tile of one
// pixel, against a bare copy of a bitmap of that size to the paint box in the same run.
// Prints the median, minimum and maximum.
//
//   preview_benchmark [--passes N] [--by-kind]
// --by-kind also times the pass off-screen with one object shown at a time.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor/main_form.h"
#include "tests/editor/bench_timing.h"
#include "tests/support/form_controls.h"
#include "ui/application.h"

namespace {

using benchtiming::Time;
using benchtiming::TTiming;
using testsupport::Control;

void Print(const char* name, const TTiming& t, double bare) {
  std::printf("%-44s median %7.3f ms  min %7.3f  max %7.3f  ratio to bare copy %6.1f\n", name, t.Median,
              t.Min, t.Max, t.Median / bare);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int passes = 300;
  bool byKind = false;
  for (int i = 1; i < argc; ++i) {
    if (std::wstring(argv[i]) == L"--passes" && i + 1 < argc) passes = std::max(1, _wtoi(argv[i + 1]));
    if (std::wstring(argv[i]) == L"--by-kind") byKind = true;
  }
  ui::Application.Initialize();
  editor::TNimbrelEditorForm form(96);
  RECT outer;
  GetWindowRect(form.Handle(), &outer);
  SetWindowPos(form.Handle(), nullptr, 0, 0, outer.right - outer.left + 320, outer.bottom - outer.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  form.Show();
  ui::TPaintBox* box = Control<ui::TPaintBox>(form, L"pbDrawingArea");
  ui::TCheckBox* moreContacts = Control<ui::TCheckBox>(form, L"cbShowMoreContact");
  if (box->Width() != 626 || box->Height() != 450) {
    std::fprintf(stderr, "paint box is %d x %d, not 626 x 450\n", box->Width(), box->Height());
    return 2;
  }
  if (form.Renderer().LoadGraphModule(std::wstring(TEST_SKINS_DIR) + L"/full/graph.dll") != 0) {
    std::fprintf(stderr, "cannot load the test skin\n");
    return 2;
  }
  form.LoadSkinColors(L"Z:/nonexistent/tincala.ini");  // every default
  form.Document().Adopt(std::make_unique<layout::TDisplayObjects>());
  form.Document().Objects()->FCompactViewProps->LoadDefaults();
  form.Document().Objects()->FFullViewProps->LoadDefaults();
  form.Document().Objects()->SetCurrentView(form.Document().Objects()->FCompactViewProps.get());
  form.Document().Objects()->ShowDelimiter = true;

  const ui::TBitmap32 bitmap(626, 450);
  HDC screen = box->Canvas();
  const TTiming bare = Time(passes, [&] { BitBlt(screen, 0, 0, 626, 450, bitmap.Canvas(), 0, 0, SRCCOPY); });
  std::printf("%-44s median %7.3f ms  min %7.3f  max %7.3f\n", "bare copy of a 626 x 450 bitmap", bare.Median,
              bare.Min, bare.Max);
  for (bool more : {false, true}) {
    moreContacts->SetChecked(more);
    Print(more ? "paint pass, more contacts" : "paint pass, one entry",
          Time(passes, [&] { form.RepaintPreview(); }), bare.Median);
    Print(more ? "paint pass, more contacts, pictures decoded" : "paint pass, one entry, pictures decoded",
          Time(passes,
               [&] {
                 form.Renderer().DropSkinPictures();
                 form.RepaintPreview();
               }),
          bare.Median);
  }
  // The same with a background tile of one pixel, drawn over the whole box.
  moreContacts->SetChecked(true);
  if (form.Renderer().LoadGraphModule(std::wstring(TEST_SKINS_DIR) + L"/tile_1x1/graph.dll") != 0) {
    std::fprintf(stderr, "cannot load the test skin with the 1 x 1 tile\n");
    return 2;
  }
  Print("paint pass, more contacts, 1 x 1 tile", Time(passes, [&] { form.RepaintPreview(); }), bare.Median);
  if (byKind) {
    // Where the time of a pass goes: the pass off-screen with one kind shown at a time.
    moreContacts->SetChecked(false);
    std::vector<bool> visible;
    for (int i = 0; i < form.Document().Objects()->Count(); ++i)
      visible.push_back(form.Document().Objects()->GetItem(i).Visible);
    for (int shown = -1; shown < form.Document().Objects()->Count(); ++shown) {
      for (int i = 0; i < form.Document().Objects()->Count(); ++i)
        form.Document().Objects()->GetItem(i).Visible = i == shown && visible[i];
      const TTiming t = Time(passes, [&] { form.RenderPreview(); });
      std::printf("off-screen pass, only %-22ls median %7.3f ms\n",
                  shown < 0 ? L"the entry" : form.Document().Objects()->GetItem(shown).Name.c_str(),
                  t.Median);
    }
  }
  return 0;
}
