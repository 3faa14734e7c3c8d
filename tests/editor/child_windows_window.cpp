// The floor of the start-up benchmark under Wine: a plain program that shows one window
// holding as many child windows of the editor's kinds as the editor's main window (check
// boxes, radio buttons, edits with their labels and up-downs, owner-drawn colour lists,
// tool bars, a page control, an owner-drawn list, panels), with the same manifest, and
// waits for input until it is closed. Nothing is read, decoded or laid out.
#include <windows.h>
// These need windows.h before them.
#include <commctrl.h>

#include "plain_window.h"

namespace {

class TChildren {
 public:
  TChildren(HWND parent, HINSTANCE instance, HFONT font)
      : parent_(parent), instance_(instance), font_(font) {}
  HWND Make(const wchar_t* windowClass, const wchar_t* text, DWORD style, RECT place) {
    HWND child =
        CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                        place.right - place.left, place.bottom - place.top, parent_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + made_++)), instance_, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return child;
  }

 private:
  HWND parent_;
  HINSTANCE instance_;
  HFONT font_;
  int made_ = 0;
};

RECT At(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

void MakeEditorsChildren(TChildren& c) {
  for (int i = 0; i < 3; ++i) c.Make(L"STATIC", L"", SS_SIMPLE, At(i * 4, 0, 2, 2));  // panels
  for (int i = 0; i < 2; ++i) c.Make(L"BUTTON", L"Group", BS_GROUPBOX, At(5 + i * 560, 620, 100, 150));
  c.Make(L"BUTTON", L"Full view", BS_AUTORADIOBUTTON, At(15, 250, 80, 17));
  c.Make(L"BUTTON", L"Compact view", BS_AUTORADIOBUTTON, At(15, 270, 90, 17));
  for (int i = 0; i < 23; ++i)
    c.Make(L"BUTTON", L"in percent", BS_AUTOCHECKBOX, At(5 + i % 4 * 110, 440 + i / 4 * 20, 100, 17));
  for (int i = 0; i < 9; ++i) {
    const int x = 5 + i % 3 * 140, y = 120 + i / 3 * 30;
    c.Make(L"STATIC", L"Width", 0, At(x, y, 40, 15));
    HWND edit = c.Make(L"EDIT", L"0", WS_BORDER | ES_AUTOHSCROLL, At(x + 45, y, 65, 21));
    HWND spin =
        c.Make(UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, At(x + 110, y, 15, 21));
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageW(spin, UDM_SETRANGE32, 0, 1000);
  }
  for (int i = 0; i < 3; ++i) {
    HWND colors =
        c.Make(L"COMBOBOX", L"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL,
               At(470, 480 + i * 22, 81, 200));
    for (int k = 0; k < 20; ++k) SendMessageW(colors, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Red"));
  }
  for (int i = 0; i < 4; ++i) {
    HWND bar = c.Make(TOOLBARCLASSNAMEW, L"", TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NODIVIDER,
                      At(470, i * 30, 300, 26));
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON buttons[6]{};
    for (int k = 0; k < 6; ++k) buttons[k] = {I_IMAGENONE, k + 1, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0};
    SendMessageW(bar, TB_ADDBUTTONSW, 6, reinterpret_cast<LPARAM>(buttons));
  }
  c.Make(WC_TABCONTROLW, L"", 0, At(5, 380, 450, 150));
  for (int i = 0; i < 2; ++i) c.Make(L"STATIC", L"", SS_SIMPLE, At(10 + i * 4, 400, 2, 2));  // pages
  c.Make(L"LISTBOX", L"", LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_NOINTEGRALHEIGHT | WS_VSCROLL,
         At(4, 70, 429, 293));
  c.Make(L"STATIC", L"", SS_SIMPLE, At(470, 40, 2, 2));  // the paint box
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                                                        ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  const int result = plainwindow::Run(instance, L"Child Windows", [&](HWND window) {
    TChildren children(window, instance, font);
    MakeEditorsChildren(children);
  });
  DeleteObject(font);
  return result;
}
