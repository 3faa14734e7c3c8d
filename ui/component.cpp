/*
 * Implements the base of every component and windowed control: reading the properties all controls
 * share, creating and subclassing their windows, routing window messages to handlers, and placing
 * children. CreateHandle scales the design bounds, creates the child window, subclasses it through
 * SetHandle, and only then lets the derived control finish in AfterCreate. Every message of a
 * subclassed window reaches SubclassProc, which looks the window up in one program-wide map and
 * hands it to Dispatch and WndProc. Notifications a parent gets about its children are reflected
 * by control id to the child's Notify. Font and colour come from the parent while a control holds
 * none of its own, ending at a default font and clBtnFace.
 */
#include "ui/component.h"

#include <windowsx.h>

#include <stdexcept>
#include <unordered_map>

#include "ui/application.h"
#include "ui/handles.h"
#include "ui/loader.h"

namespace ui {

// With the high bit set the low byte is a GetSysColor index, so SystemColor(15) becomes
// GetSysColor(15); otherwise only the low 24 bits are kept, so clNone (0x1FFFFFFF) comes out as
// 0xFFFFFF and clDefault (0x20000000) as 0.
COLORREF ColorToRGB(TColor color) {
  if (IsSystemColor(color)) return GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color) & 0xFFFFFFu;
}

const wchar_t* OwnWindowClass(const wchar_t* name, UINT style) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // A class already registered in this module is reused, so repeated calls with one name register
  // it once; a failed registration throws std::runtime_error. The class's procedure is
  // DefWindowProcW.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return name;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  if (!RegisterClassExW(&wc)) throw std::runtime_error("cannot register a window class");
  return name;
}

// ---------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(THost& host, std::wstring name, std::wstring className)
    : host_(host), name_(std::move(name)), className_(std::move(className)) {}

// Defaults for components without windows: no properties of their own, no children and no
// notifications handled.
bool TComponent::ReadProperty(const TFormProperty&, TLoader&) { return false; }
bool TComponent::CanHold(const TComponent&) const { return false; }
bool TComponent::Notify(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
// Whether events may fire follows the host's loaded state.
bool TComponent::EventsLive() const { return host_.IsLoaded(); }
// Must be called inside a catch block: std::current_exception is empty anywhere else.
void TComponent::ReportException() { Application.HandleException(std::current_exception()); }

// ---------------------------------------------------------------------------------
// TControl

TShiftState KeyShiftState() {
  TShiftState s;
  // GetKeyState returns a negative value while the key is down.
  if (GetKeyState(VK_SHIFT) < 0) s = s | ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s = s | ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s = s | ssAlt;
  return s;
}

// Mouse messages carry Shift, Ctrl and the buttons in wParam but not Alt, which is read from the
// keyboard state instead.
TShiftState MouseShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s = s | ssShift;
  if (keys & MK_CONTROL) s = s | ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s = s | ssAlt;
  if (keys & MK_LBUTTON) s = s | ssLeft;
  if (keys & MK_RBUTTON) s = s | ssRight;
  if (keys & MK_MBUTTON) s = s | ssMiddle;
  return s;
}

namespace {

// Where each subclassed window goes on. The system's subclass helpers would keep this
// in window properties, which Wine reads from its server on every message (about
// 0.1 ms each): a list refill or a drag step sends thousands of messages.
struct TSubclass {
  TControl* Control = nullptr;  // none once the control is gone: messages pass on
  WNDPROC Original = nullptr;   // the window's own procedure
};

std::unordered_map<HWND, TSubclass>& Subclasses() {
  // A function-local static, created on first use and keyed by window handle; every control's
  // window has one entry from SetHandle until WM_NCDESTROY.
  static std::unordered_map<HWND, TSubclass> subclasses;
  return subclasses;
}

const TFontSpec& DefaultFont() {
  // Used only when neither the control nor any of its parents holds a font.
  static const TFontSpec font;
  return font;
}

}  // namespace

TControl::TControl(THost& host, std::wstring name, std::wstring className)
    : TComponent(host, std::move(name), std::move(className)) {}

TControl::~TControl() {
  if (!handle_) return;
  const auto it = Subclasses().find(handle_);
  if (it == Subclasses().end()) return;
  // The old procedure is put back only while SubclassProc is still the window's procedure; if
  // another subclass was installed on top, restoring would cut it out, so the entry stays with no
  // control and WM_NCDESTROY erases it later.
  if (GetWindowLongPtrW(handle_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&TControl::SubclassProc)) {
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.Original));
    Subclasses().erase(it);
  } else {
    it->second.Control = nullptr;  // others stand above: pass on until the window goes
  }
}

bool TControl::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  // The first Font.* property copies the inherited font, so a description setting only Font.Style
  // keeps the parent's name and height.
  auto ownFont = [&]() -> TFontSpec& {
    if (!font_) font_ = parent_ ? parent_->Font() : DefaultFont();
    return *font_;
  };
  if (ReadCommonProperty(p, loader, {designRaw_, visible_, enabled_, hint_, showHint_})) return true;
  if (SameName(n, L"Align")) {
    // Choice returns the position in the given list, so the list order must match the TAlign
    // enumerators; the same holds for the charset and bevel lists below.
    align_ = static_cast<TAlign>(
        loader.Choice(p, {L"alNone", L"alTop", L"alBottom", L"alLeft", L"alRight", L"alClient"}));
  } else if (SameName(n, L"Anchors")) {
    const auto set = loader.Set(p, {L"akLeft", L"akTop", L"akRight", L"akBottom"});
    anchors_ = {loader.SetHas(set, L"akLeft"), loader.SetHas(set, L"akTop"), loader.SetHas(set, L"akRight"),
                loader.SetHas(set, L"akBottom")};
  } else if (SameName(n, L"Constraints.MinWidth")) {
    constraints_.MinWidth = loader.Int(p);
  } else if (SameName(n, L"Constraints.MinHeight")) {
    constraints_.MinHeight = loader.Int(p);
  } else if (SameName(n, L"Constraints.MaxWidth")) {
    constraints_.MaxWidth = loader.Int(p);
  } else if (SameName(n, L"Constraints.MaxHeight")) {
    constraints_.MaxHeight = loader.Int(p);
  } else if (SameName(n, L"TabOrder")) {
    tabOrder_ = loader.Int(p);
  } else if (SameName(n, L"TabStop")) {
    tabStop_ = loader.Bool(p);
  } else if (SameName(n, L"ParentFont")) {
    if (loader.Bool(p)) {
      // True drops the own font so Font() follows the parent again; false makes an own copy now.
      font_.reset();
    } else {
      ownFont();
    }
  } else if (SameName(n, L"Font.Name")) {
    ownFont().Name = loader.String(p);
  } else if (SameName(n, L"Font.Height")) {
    ownFont().Height = loader.FontHeight(loader.Int(p));
  } else if (SameName(n, L"Font.Size")) {
    // Points become a negative pixel height: 8 points at 96 pixels per inch is 8 * 96 / 72, about
    // 10.7, giving a height near -11.
    ownFont().Height = -MulDivRound(loader.Int(p), loader.PixelsPerInch(), 72);
  } else if (SameName(n, L"Font.Color")) {
    ownFont().Color = loader.Color(p);
  } else if (SameName(n, L"Font.Style")) {
    const auto set = loader.Set(p, {L"fsBold", L"fsItalic", L"fsUnderline", L"fsStrikeOut"});
    TFontSpec& f = ownFont();
    f.Bold = loader.SetHas(set, L"fsBold");
    f.Italic = loader.SetHas(set, L"fsItalic");
    f.Underline = loader.SetHas(set, L"fsUnderline");
    f.StrikeOut = loader.SetHas(set, L"fsStrikeOut");
  } else if (SameName(n, L"Font.Charset")) {
    // The charset may be written as a number, taken as it stands, or as one of the identifiers
    // mapped through kCharsets by position.
    if (p.Value.Kind == TFormValue::TKind::Integer) {
      ownFont().Charset = loader.Int(p);
    } else {
      static constexpr int kCharsets[] = {DEFAULT_CHARSET, ANSI_CHARSET,       RUSSIAN_CHARSET,
                                          SYMBOL_CHARSET,  EASTEUROPE_CHARSET, OEM_CHARSET};
      ownFont().Charset =
          kCharsets[loader.Choice(p, {L"DEFAULT_CHARSET", L"ANSI_CHARSET", L"RUSSIAN_CHARSET",
                                      L"SYMBOL_CHARSET", L"EASTEUROPE_CHARSET", L"OEM_CHARSET"})];
    }
  } else if (SameName(n, L"Color")) {
    color_ = loader.Color(p);
  } else if (SameName(n, L"ParentColor")) {
    // False keeps whatever colour has been read.
    if (loader.Bool(p)) color_.reset();
  } else if (SameName(n, L"DesignSize")) {
    const auto values = loader.Integers(p);
    if (values.size() != 2) loader.Fail(p.Line, "DesignSize needs two integers");
    // Stored unscaled; CreateHandle scales it by the loader when the window is made.
    designSizeRaw_ = TSize{values[0], values[1]};
  } else if (SameName(n, L"BevelKind")) {
    bevelKind_ = static_cast<TBevelKind>(loader.Choice(p, {L"bkNone", L"bkTile", L"bkSoft", L"bkFlat"}));
  } else if (SameName(n, L"BevelInner")) {
    bevelInner_ =
        static_cast<TBevelCut>(loader.Choice(p, {L"bvNone", L"bvLowered", L"bvRaised", L"bvSpace"}));
  } else if (SameName(n, L"BevelOuter")) {
    bevelOuter_ =
        static_cast<TBevelCut>(loader.Choice(p, {L"bvNone", L"bvLowered", L"bvRaised", L"bvSpace"}));
  } else if (SameName(n, L"OnMouseDown")) {
    loader.BindEvent(OnMouseDown, p);
  } else if (SameName(n, L"OnMouseUp")) {
    loader.BindEvent(OnMouseUp, p);
  } else if (SameName(n, L"OnMouseMove")) {
    loader.BindEvent(OnMouseMove, p);
  } else if (SameName(n, L"OnKeyDown")) {
    loader.BindEvent(OnKeyDown, p);
  } else if (SameName(n, L"OnKeyUp")) {
    loader.BindEvent(OnKeyUp, p);
  } else if (SameName(n, L"Ctl3D") || SameName(n, L"ParentCtl3D") || SameName(n, L"ParentBackground") ||
             SameName(n, L"ExplicitLeft") || SameName(n, L"ExplicitTop") || SameName(n, L"ExplicitWidth") ||
             SameName(n, L"ExplicitHeight")) {
    // Appearance details of other systems' class library; nothing to do here.
  } else {
    return false;
  }
  return true;
}

// Only containers take children, and the child decides whether it fits one.
bool TControl::CanHold(const TComponent& child) const { return IsContainer() && child.FitsAnyContainer(); }

TBounds TControl::ScaledDesign(TLoader& loader) const { return loader.Scale(designRaw_); }

void TControl::CreateHandle(TLoader& loader) {
  design_ = ScaledDesign(loader);
  // constraints_ is scaled in place, so CreateHandle must run once per control.
  constraints_ = loader.Scale(constraints_);
  bounds_ = design_;
  const TWindowParams params = WindowParams();
  DWORD style = params.Style | WS_CHILD | WS_CLIPSIBLINGS;
  if (visible_) style |= WS_VISIBLE;
  if (!enabled_) style |= WS_DISABLED;
  // Unset leaves the class style's choice; set, it forces WS_TABSTOP on or off.
  if (tabStop_) style = *tabStop_ ? style | WS_TABSTOP : style & ~static_cast<DWORD>(WS_TABSTOP);
  DWORD exStyle = params.ExStyle;
  if (IsContainer()) {
    style |= WS_CLIPCHILDREN;
    exStyle |= WS_EX_CONTROLPARENT;
  }
  // parent_ must be set. The control's id goes in as the menu argument, so the window's
  // notifications carry it and ReflectToChild can find this control again.
  HWND window = CreateWindowExW(exStyle, params.WindowClass, params.Text.c_str(), style, design_.Left,
                                design_.Top, design_.Width, design_.Height, parent_->Handle(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id())),
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    throw std::runtime_error("cannot create the window of " + MessageText(Name()) + " (error " +
                             std::to_string(GetLastError()) + ")");
  }
  // Subclassing comes first so WM_SETFONT and every later message already pass through WndProc.
  SetHandle(window);
  // Later controls of the description lie above earlier ones where they overlap.
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
  const TSize client = ClientSize();
  // The layout size the children were designed against: the scaled DesignSize if the description
  // gave one, else the real client size right after creation.
  designClient_ = designSizeRaw_
                      ? TSize{loader.Scale(designSizeRaw_->Width), loader.Scale(designSizeRaw_->Height)}
                      : client;
  AfterCreate(loader);
  // The hint tool is added after AfterCreate, once the derived control is complete.
  if (ShowHint()) {
    Host().AddHintTool(window, hint_);
    hintTool_ = true;
  }
}

void TControl::SetHandle(HWND window) {
  handle_ = window;
  // operator[] creates or replaces the entry; Original is filled from SetWindowLongPtrW's return,
  // the procedure that was there before.
  TSubclass& subclass = Subclasses()[window];
  subclass = {this, nullptr};
  subclass.Original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControl::SubclassProc)));
  // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again, so the bevel's width is taken out
  // of the client area right away.
  if (bevelKind_ != TBevelKind::bkNone) {
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
}

LRESULT CALLBACK TControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto it = Subclasses().find(window);
  // A window no longer in the map, after its entry was erased, only gets the default processing.
  if (it == Subclasses().end()) return DefWindowProcW(window, message, wParam, lParam);
  // Control is null once the control's destructor or WM_NCDESTROY has run; messages then go
  // straight to the original procedure.
  if (!it->second.Control) return CallWindowProcW(it->second.Original, window, message, wParam, lParam);
  return it->second.Control->Dispatch(window, message, wParam, lParam);
}

LRESULT TControl::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Exceptions must not unwind into the system's window code: they are reported, and the message
  // is passed to the original procedure as if unhandled.
  try {
    return WndProc(message, wParam, lParam);
  } catch (...) {
    ReportException();
    return CallWindowProcW(Subclasses().at(window).Original, window, message, wParam, lParam);
  }
}

LRESULT TControl::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // at() needs the window still in the map and throws std::out_of_range otherwise.
  return CallWindowProcW(Subclasses().at(handle_).Original, handle_, message, wParam, lParam);
}

bool TControl::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  int id = 0;
  switch (message) {
    case WM_COMMAND:
      // WM_COMMAND with no control window comes from a menu or accelerator and is not reflected.
      if (!lParam) return false;
      id = LOWORD(wParam);
      break;
    case WM_NOTIFY:
      id = static_cast<int>(reinterpret_cast<const NMHDR*>(lParam)->idFrom);
      break;
    case WM_DRAWITEM:
      // Owner-drawn menu items have no child control to reflect to.
      if (reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->CtlType == ODT_MENU) return false;
      id = static_cast<int>(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->CtlID);
      break;
    case WM_MEASUREITEM:
      if (reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlType == ODT_MENU) return false;
      id = static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID);
      break;
    default:  // WM_CTLCOLOR*, WM_HSCROLL, WM_VSCROLL
      if (!lParam) return false;
      id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      break;
  }
  TComponent* target = Host().ComponentById(id);
  // False when no component has that id or it declines, so the caller goes on with default
  // processing.
  return target && target->Notify(message, wParam, lParam, result);
}

bool TControl::Notify(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) {
    // Static and button children paint their background in the parent's colour and their text in
    // their font colour.
    result = ColorOnParent(reinterpret_cast<HDC>(wParam));
    return true;
  }
  return false;
}

LRESULT TControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The hint tool sees mouse input first, even when a handler below consumes the message.
  if (hintTool_) RelayToHint(message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_HSCROLL:
    case WM_VSCROLL: {
      LRESULT result = 0;
      if (ReflectToChild(message, wParam, lParam, result)) return result;
      break;
    }
    case WM_SIZE: {
      // Default processing first updates the client size, so children are placed against the new
      // size.
      const LRESULT result = DefaultProc(message, wParam, lParam);
      if (!controls_.empty()) ArrangeChildren();
      return result;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      return MouseButton(message, wParam, lParam);
    case WM_MOUSEMOVE: {
      const LRESULT result = DefaultProc(message, wParam, lParam);
      if (OnMouseMove) {
        Fire([&] { OnMouseMove(this, MouseShiftState(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); });
      }
      return result;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return Key(message, wParam, lParam);
    case WM_MOUSEWHEEL: {
      THost& host = Host();
      if (host.InMouseWheel()) break;  // passed up from a child that offered it already
      if (host.PreviewMouseWheel(wParam, lParam)) return 0;
      if (UnclaimedInput(message, wParam, lParam)) return 0;
      // The flag stays set while default processing passes the wheel message up to parents, so
      // their WndProc takes the early break instead of previewing it again.
      host.SetInMouseWheel(true);
      const LRESULT result = DefaultProc(message, wParam, lParam);
      host.SetInMouseWheel(false);
      return result;
    }
    case WM_NCCALCSIZE:
      if (bevelKind_ != TBevelKind::bkNone) {
        const LRESULT result = DefaultProc(message, wParam, lParam);
        RECT* r = reinterpret_cast<RECT*>(lParam);  // rgrc[0] or the single rectangle
        // The client area shrinks by the bevel width on every side, leaving the frame for
        // PaintBevel.
        InflateRect(r, -BevelWidth(), -BevelWidth());
        return result;
      }
      break;
    case WM_NCPAINT:
      if (bevelKind_ != TBevelKind::bkNone) {
        const LRESULT result = DefaultProc(message, wParam, lParam);
        PaintBevel();
        return result;
      }
      break;
    case WM_NCDESTROY: {
      // Order matters: the control is detached and handle_ cleared before the original procedure
      // runs, so messages arriving during destruction pass on; the entry is erased only after,
      // once no more messages can come through it.
      HWND window = handle_;
      TSubclass& subclass = Subclasses().at(window);
      const WNDPROC next = subclass.Original;
      subclass.Control = nullptr;  // what the window still receives passes on
      handle_ = nullptr;
      const LRESULT result = CallWindowProcW(next, window, message, wParam, lParam);
      Subclasses().erase(window);
      return result;
    }
    default:
      break;
  }
  return DefaultProc(message, wParam, lParam);
}

LRESULT TControl::MouseButton(UINT message, WPARAM wParam, LPARAM lParam) {
  // These defaults stand for WM_LBUTTONDOWN; each other case changes only what differs.
  TMouseButton button = TMouseButton::mbLeft;
  bool down = true, twice = false;
  switch (message) {
    case WM_LBUTTONUP:
      down = false;
      break;
    case WM_LBUTTONDBLCLK:
      twice = true;
      break;
    case WM_RBUTTONDOWN:
      button = TMouseButton::mbRight;
      break;
    case WM_RBUTTONUP:
      button = TMouseButton::mbRight;
      down = false;
      break;
    case WM_RBUTTONDBLCLK:
      button = TMouseButton::mbRight;
      twice = true;
      break;
    case WM_MBUTTONDOWN:
      button = TMouseButton::mbMiddle;
      break;
    case WM_MBUTTONUP:
      button = TMouseButton::mbMiddle;
      down = false;
      break;
    case WM_MBUTTONDBLCLK:
      button = TMouseButton::mbMiddle;
      twice = true;
      break;
    default:
      break;
  }
  // The control reacts first (a list box selects the pressed row), then the handler.
  const LRESULT result = DefaultProc(message, wParam, lParam);
  TShiftState shift = MouseShiftState(wParam);
  if (twice) shift = shift | ssDouble;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const TMouseEvent& event = down ? OnMouseDown : OnMouseUp;
  if (event) Fire([&] { event(this, button, shift, x, y); });
  return result;
}

LRESULT TControl::Key(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  // The value sent on is this local key, not wParam, so a key changed by PreviewKey or the handler
  // is what the control receives, and 0 stops it.
  auto key = static_cast<std::uint16_t>(wParam);
  const TShiftState shift = KeyShiftState();
  // A key the host takes in preview reaches neither the handlers nor the control.
  if (Host().PreviewKey(*this, down, key, shift)) return 0;
  const TKeyEvent& event = down ? OnKeyDown : OnKeyUp;
  if (event) Fire([&] { event(this, key, shift); });
  if (key == 0 || UnclaimedInput(message, key, lParam)) return 0;
  return DefaultProc(message, key, lParam);
}

int TControl::BevelWidth() const {
  if (bevelKind_ == TBevelKind::bkFlat) return 1;
  // Flat is always one pixel; otherwise one per cut that isn't bvNone, so a lowered outer and
  // raised inner cut make 2, matching what WM_NCCALCSIZE reserved.
  return (bevelInner_ != TBevelCut::bvNone ? 1 : 0) + (bevelOuter_ != TBevelCut::bvNone ? 1 : 0);
}

void TControl::PaintBevel() {
  const TFrameDC frame(handle_);
  HDC dc = frame.get();
  if (!dc) return;
  RECT r;
  GetWindowRect(handle_, &r);
  // The window rectangle is shifted to start at 0,0 because the frame DC's coordinates are
  // relative to the window.
  OffsetRect(&r, -r.left, -r.top);
  auto cut = [](TBevelCut c, UINT lowered, UINT raised) -> UINT {
    return c == TBevelCut::bvLowered ? lowered : c == TBevelCut::bvRaised ? raised : 0;
  };
  UINT edge =
      cut(bevelOuter_, BDR_SUNKENOUTER, BDR_RAISEDOUTER) | cut(bevelInner_, BDR_SUNKENINNER, BDR_RAISEDINNER);
  UINT flags = BF_RECT;
  if (bevelKind_ == TBevelKind::bkSoft) flags |= BF_SOFT;
  // A flat bevel ignores both cuts and draws a single flat sunken line.
  if (bevelKind_ == TBevelKind::bkFlat) {
    flags |= BF_FLAT;
    edge = BDR_SUNKENOUTER;
  }
  DrawEdge(dc, &r, edge, flags);
}

void TControl::ApplyBounds(const TBounds& bounds) {
  // bounds_ is kept even without a window, so placement is remembered until one exists.
  bounds_ = bounds;
  if (handle_) {
    SetWindowPos(handle_, nullptr, bounds.Left, bounds.Top, bounds.Width, bounds.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TControl::ArrangeChildren() {
  if (!handle_) return;
  // A child that fits its height to the width it is given (a tool bar whose buttons wrap
  // into more rows) changes its design size when placed; the children are then placed
  // again around its new size. Widths do not follow heights, so a second pass settles.
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<TControl*> children;
    std::vector<TLayoutChild> items;
    for (TControl* c : controls_) {
      // Children without a window or that this control does not place are left out of the pass.
      if (!c->handle_ || !ArrangesChild(*c)) continue;
      children.push_back(c);
      items.push_back({c->design_, c->align_, c->anchors_, c->constraints_, c->visible_});
    }
    const std::vector<TBounds> places =
        ui::ArrangeChildren(items, designClient_, ClientSize(), AlignInsets());
    bool resized = false;
    for (std::size_t i = 0; i < children.size(); ++i) {
      // Only children whose place changed are moved, which avoids needless WM_SIZE cascades
      // through their own children.
      if (places[i] != children[i]->bounds_) children[i]->ApplyBounds(places[i]);
      // Compares against the snapshot taken before placing, so a child whose design size changed
      // while being placed triggers another pass, at most three in all.
      resized = resized || children[i]->design_ != items[i].Design;
    }
    if (!resized) return;
  }
}

void TControl::Realign() {
  ArrangeChildren();
  // The parent is placed first, then each child places its own children against its new size.
  for (TControl* c : controls_) c->Realign();
}

TSize TControl::ClientSize() const {
  RECT r{};
  // Without a window the size is 0 by 0.
  if (handle_) GetClientRect(handle_, &r);
  return {r.right - r.left, r.bottom - r.top};
}

void TControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  // SW_SHOWNA shows the window without activating it; an aligned control's visibility changes the
  // layout, so the parent places its children again.
  if (handle_) ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
  if (parent_ && align_ != TAlign::alNone) parent_->ArrangeChildren();
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (handle_) EnableWindow(handle_, enabled ? TRUE : FALSE);
}

void TControl::SetHint(const std::wstring& hint) {
  hint_ = hint;
  if (handle_ && ShowHint()) Host().UpdateHintTool(handle_, hint_);
}

bool TControl::ShowHint() const {
  // Unset means inherited from the parent, ending at false for a control with no parent.
  if (showHint_) return *showHint_;
  return parent_ ? parent_->ShowHint() : false;
}

void TControl::ActivateHint() {
  if (!handle_ || !ShowHint() || !Application.ShowHint()) return;
  SendMessageW(Host().HintWindow(), TTM_POPUP, 0, 0);
}

void TControl::RelayToHint(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (HWND hint = Host().HintWindow()) {
        // The relayed message names this window and the message time, so the tooltip can tell
        // which tool the mouse is over.
        MSG relayed{handle_, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
        SendMessageW(hint, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
      }
      break;
    default:
      break;
  }
}

void TControl::CancelHint() {
  if (HWND hint = Host().HintWindow()) SendMessageW(hint, TTM_POP, 0, 0);
}

void TControl::SetConstraints(const TSizeConstraints& constraints) {
  constraints_ = constraints;
  if (parent_) {
    // A child's new limits take effect when its parent places its children again.
    parent_->ArrangeChildren();
  } else if (handle_) {
    // A top-level window: resizing to its own size lets the new limits apply.
    RECT r;
    GetWindowRect(handle_, &r);
    SetWindowPos(handle_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

const TFontSpec& TControl::Font() const {
  // Walks up the parents until one holds a font, ending at DefaultFont.
  if (font_) return *font_;
  return parent_ ? parent_->Font() : DefaultFont();
}

TColor TControl::Color() const {
  if (color_) return *color_;
  // Walks up the parents until one holds a colour, ending at clBtnFace.
  return parent_ ? parent_->Color() : clBtnFace;
}

void TControl::SetColor(TColor color) {
  color_ = color;
  // Only controls that paint their own colour are redrawn.
  if (handle_ && ShowsOwnColor()) InvalidateRect(handle_, nullptr, TRUE);
}

bool TControl::Focused() const { return handle_ && GetFocus() == handle_; }
void TControl::SetFocus() {
  if (handle_) ::SetFocus(handle_);
}

void TControl::Invalidate() {
  if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TControl::Repaint() {
  if (handle_)
    RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
}

std::wstring TControl::WindowText() const {
  if (!handle_) return {};
  const int length = GetWindowTextLengthW(handle_);
  // Room for the terminator; the result is cut to the count actually copied, which may be fewer if
  // the text shrank meanwhile.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(handle_, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

void TControl::SetWindowString(const std::wstring& text) {
  if (handle_) SetWindowTextW(handle_, text.c_str());
}

HFONT TControl::FontHandle() const { return Host().FontHandle(Font()); }

// A control without a parent is taken to stand on clBtnFace.
COLORREF TControl::ParentColorRef() const { return ColorToRGB(parent_ ? parent_->Color() : clBtnFace); }

HBRUSH TControl::ParentBrush() const { return Host().Brush(parent_ ? parent_->Color() : clBtnFace); }

void TControl::FillClient(HDC dc, HBRUSH brush) const {
  RECT r;
  GetClientRect(Handle(), &r);
  FillRect(dc, &r, brush);
}

// The brush goes back as the LRESULT, as WM_CTLCOLORSTATIC and WM_CTLCOLORBTN expect.
LRESULT TControl::ColorOnParent(HDC dc) const {
  SetTextColor(dc, ColorToRGB(Font().Color));
  SetBkColor(dc, ParentColorRef());
  return reinterpret_cast<LRESULT>(ParentBrush());
}

}  // namespace ui
