// The yardstick of the start-up benchmark: a program that only shows one plain window
// of the editor's size and waits for input until it is closed.
#include "plain_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  return plainwindow::Run(instance, L"Bare Window", [](HWND) {});
}
