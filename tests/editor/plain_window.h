#pragma once
// The yardsticks of the start-up benchmark: a program that shows one plain window of the
// editor's size, with whatever `fill` puts into it, and waits for input until it is
// closed.
#include <windows.h>

namespace plainwindow {

inline LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

template <typename Fill>
int Run(HINSTANCE instance, const wchar_t* caption, Fill fill) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"PlainWindow";
  if (!RegisterClassW(&windowClass)) return 1;
  HWND window = CreateWindowExW(0, L"PlainWindow", caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                803, 610, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  fill(window);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}

}  // namespace plainwindow
