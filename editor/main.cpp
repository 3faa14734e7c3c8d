// NimbrelEditor: the program body.
#include <windows.h>

#include <memory>

#include "common/screen_ppi.h"
#include "editor/form_resource_hook.h"
#include "editor/main_form.h"
#include "ui/application.h"
#include "ui/resources.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The screen's pixels per inch are read first, because the form below is built at that value.
  common::InitScreenPixelsPerInch();
  // The hook is set before the application and form exist, so the form's stored description is
  // read through it.
  ui::ReadComponentResourceHook = &editor::ReadFormResourceHook;
  ui::Application.Initialize();
  ui::Application.Title = L"Nimbrel Editor";
  std::unique_ptr<editor::TNimbrelEditorForm> form;
  try {
    form = std::make_unique<editor::TNimbrelEditorForm>(common::ScreenPixelsPerInch());
  } catch (...) {
    // If the form fails to build, the application reports the exception and the program exits with
    // 1 without running.
    ui::Application.HandleException(std::current_exception());
    return 1;
  }
  ui::Application.Run(*form);
  form.reset();
  return 0;
}
