// Test-only viewer: the editor window with a skin folder's layout, picture module and
// colour file loaded directly (without the file commands), for looking at the preview
// and taking screenshots.
//
//   preview_show <skin folder> [layout file name in _skin\] [/ru] [/more] [/select=N]
//                [/nextfree]
// The folder holds _skin\graph.dll, _skin\tincala.ini and the layout (default
// extended.cfg). /more checks "Show more contacts"; /select=N selects position N of the
// current view (the object list gets one plain row per object); /nextfree ticks "Draw
// free area for next one".
#include <windows.h>

#include <memory>
#include <string>

#include "common/command_line.h"
#include "common/screen_ppi.h"
#include "editor/form_resource_hook.h"
#include "editor/main_form.h"
#include "tests/support/form_controls.h"
#include "ui/application.h"
#include "ui/resources.h"

using testsupport::Control;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::vector<std::wstring> args = common::CommandLineArgs();
  std::wstring folder, layoutName = L"extended.cfg";
  bool more = false, nextFree = false;
  int select = -1;
  for (const std::wstring& a : args) {
    if (a == L"/more") {
      more = true;
    } else if (a == L"/nextfree") {
      nextFree = true;
    } else if (a.rfind(L"/select=", 0) == 0) {
      select = _wtoi(a.c_str() + 8);
    } else if (!a.empty() && a[0] != L'/') {
      (folder.empty() ? folder : layoutName) = a;
    }
  }
  if (folder.empty()) return 2;
  const std::wstring skin = folder + L"\\_skin\\";
  common::InitScreenPixelsPerInch();
  ui::ReadComponentResourceHook = &editor::ReadFormResourceHook;
  ui::Application.Initialize();
  auto form = std::make_unique<editor::TNimbrelEditorForm>(common::ScreenPixelsPerInch());
  form->Document().Adopt(std::make_unique<layout::TDisplayObjects>());
  form->Document().Objects()->LoadFromFile(skin + layoutName);
  if (form->Renderer().LoadGraphModule(skin + L"graph.dll") != 0) return 3;
  form->LoadSkinColors(skin + L"tincala.ini");
  for (int i = 0; i < form->Document().Objects()->Count(); ++i)
    Control<ui::TListBox>(*form, L"lbObjects")->AddItem(form->Document().Objects()->GetItem(i).Name);
  Control<ui::TListBox>(*form, L"lbObjects")->SetItemIndex(select);
  Control<ui::TCheckBox>(*form, L"chDrawNextFree")->SetChecked(nextFree);
  Control<ui::TCheckBox>(*form, L"cbShowMoreContact")->SetChecked(more);
  ui::Application.Run(*form);
  return 0;
}
