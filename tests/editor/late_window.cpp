// A program whose window comes late, as a program's window does on a busy machine: it
// waits SHOW milliseconds before it shows its window "Late Window" and PAINT more before
// it first paints it, then fills it with one colour (0x20A060) and waits until closed.
//   late_window SHOW PAINT
#include <windows.h>
// These need windows.h before them.
#include <shellapi.h>

#include <cwchar>

namespace {

DWORD g_paintDelay = 0;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // nothing is drawn before the first paint
    case WM_PAINT: {
      Sleep(g_paintDelay);
      g_paintDelay = 0;
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      HBRUSH brush = CreateSolidBrush(RGB(0x20, 0xA0, 0x60));
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const DWORD showDelay = argc > 1 ? static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)) : 0;
  g_paintDelay = argc > 2 ? static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) : 0;
  LocalFree(argv);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"LateWindow";
  if (!RegisterClassW(&windowClass)) return 1;
  Sleep(showDelay);
  HWND window = CreateWindowExW(0, L"LateWindow", L"Late Window", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWNORMAL);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
