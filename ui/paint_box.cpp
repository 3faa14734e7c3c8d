// Paint boxes: windows that their owner draws.
#include "ui/paint_box.h"

#include "ui/loader.h"

namespace ui {

// ---------------------------------------------------------------------------------
// TPaintBox

TPaintBox::TPaintBox(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {}

TControl::TWindowParams TPaintBox::WindowParams() {
  return {OwnWindowClass(L"NimbrelPaintBox", CS_OWNDC | CS_DBLCLKS), 0, 0, {}};
}

bool TPaintBox::ReadProperty(const TFormProperty& p, TLoader& loader) {
  if (SameName(p.Name, L"OnPaint")) {
    loader.BindEvent(OnPaint, p);
    return true;
  }
  return TControl::ReadProperty(p, loader);
}

HDC TPaintBox::Canvas() const { return Handle() ? GetDC(Handle()) : nullptr; }  // own DC: kept, not released

LRESULT TPaintBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // What lies behind shows wherever the handler draws nothing.
      FillClient(reinterpret_cast<HDC>(wParam), ParentBrush());
      return 1;
    case WM_PAINT: {
      const TPaintScope paint(Handle());
      if (OnPaint) Fire([&] { OnPaint(this); });
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Keep the mouse until every button is released, so a drag may leave the box.
      SetCapture(Handle());
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const LRESULT result = TControl::WndProc(message, wParam, lParam);
      if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == Handle()) ReleaseCapture();
      return result;
    }
    default:
      break;
  }
  return TControl::WndProc(message, wParam, lParam);
}

}  // namespace ui
