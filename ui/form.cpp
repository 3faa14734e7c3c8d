/*
 * Builds a top-level window from a parsed window description and serves its controls as their
 * host. ReadDescription checks the class, reads the form's own properties, scales them for the
 * pixels per inch, creates the window, then makes each child component depth first, runs the
 * loader's fixups and calls Loaded on every component, children before their parent. The form owns
 * every component and gives each an id, which WM_TIMER uses to find its owner, and it caches fonts
 * and brushes by value. It also keeps a lazily made tooltip window, and it handles Tab and Return
 * through DialogKey. The flag loaded_ gates the bound handlers: DoCreate sets it, and
 * DestroyHandle and the destructor clear it.
 */
#include "ui/form.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "common/text_codec.h"
#include "ui/application.h"
#include "ui/buttons.h"
#include "ui/factory.h"
#include "ui/loader.h"
#include "ui/resources.h"

namespace ui {

namespace {

// The work area of the monitor that holds most of `r`, or of the nearest one.
RECT WorkAreaFor(const RECT& r) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
  // Used only when the monitor query fails: the primary screen's size, replaced by the system work
  // area when that call succeeds.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

RECT WorkAreaOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return WorkAreaFor(r);
}

// A minimum size larger than the work area would make the window larger than the screen
// again at its next resize: it is held to the work area, as the system holds a window's
// size to the screen.
TSizeConstraints MetOnWorkArea(TSizeConstraints c, const RECT& work) {
  // Only the minimums are held; the maximums pass unchanged. For example, a MinWidth of 2000 on a
  // work area 1920 wide becomes 1920.
  c.MinWidth = std::min<std::int32_t>(c.MinWidth, work.right - work.left);
  c.MinHeight = std::min<std::int32_t>(c.MinHeight, work.bottom - work.top);
  return c;
}

// A window larger than the work area is made as large as the work area, and one that
// reaches beyond it is moved onto it, so that the whole window, title bar and frame
// included, can be seen and reached.
void KeepOnWorkArea(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const RECT work = WorkAreaFor(r);
  // The size is cut first, so that work.right - width never falls below work.left and each clamp
  // gets a valid range. For example, a window 800 wide at left 1500 on a work area from 0 to 1920
  // keeps its width and moves to left 1120.
  const LONG width = std::min(r.right - r.left, work.right - work.left);
  const LONG height = std::min(r.bottom - r.top, work.bottom - work.top);
  const LONG left = std::clamp(r.left, work.left, work.right - width);
  const LONG top = std::clamp(r.top, work.top, work.bottom - height);
  if (left != r.left || top != r.top || width != r.right - r.left || height != r.bottom - r.top)
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The form passes itself as the host of its own control base, and its resources come from the
// executable until InitFromResource names another module.
TForm::TForm(std::wstring className, std::int32_t pixelsPerInch)
    : TControl(*this, L"", className),
      className_(std::move(className)),
      pixelsPerInch_(pixelsPerInch),
      module_(GetModuleHandleW(nullptr)) {}

TForm::~TForm() {
  // A form class runs DestroyHandle itself while it still exists; here nothing may
  // reach its handlers any more.
  loaded_ = false;
  hintWindow_.reset();
  if (Handle()) DestroyWindow(Handle());
}

void TForm::SetPixelsPerInch(std::int32_t pixelsPerInch) {
  // Scaling is applied while the window and its controls are created, so a later change could not
  // reach them.
  if (Handle()) throw std::logic_error("the form is built already");
  pixelsPerInch_ = pixelsPerInch;
}

void TForm::InitFromResource(HMODULE module) {
  // A null module means the executable. The resource is looked up by the form's class name in its
  // narrow-character form.
  module_ = module ? module : GetModuleHandleW(nullptr);
  if (!ReadComponentResource(common::WideToAnsi(className_), module_, *this)) {
    throw std::runtime_error("Resource " + MessageText(className_) + " not found");
  }
}

void TForm::ReadDescription(const TFormObject& root) {
  if (Handle()) throw std::logic_error("the form is built already");
  // The description must be of this form's class, compared with SameName.
  if (!SameName(root.ClassName, className_)) {
    throw FormTextError(root.Line, "the description is of class " + MessageText(root.ClassName) +
                                       ", expected " + MessageText(className_));
  }
  name_ = root.Name;
  TLoader loader(*this, pixelsPerInch_, handlers_);
  loader.SetCurrent(this);
  // The default font's height goes through the loader before any property is read, so that a Font
  // property read below still takes precedence.
  TFontSpec font;
  font.Height = loader.FontHeight(font.Height);
  font_ = font;
  for (const TFormProperty& p : root.Properties) {
    if (!ReadProperty(p, loader)) {
      loader.Fail(p.Line, MessageText(root.Name) + ": " + MessageText(root.ClassName) + " has no property " +
                              MessageText(p.Name));
    }
  }
  // Stored at 96 pixels per inch with the text height of that font: at another value
  // the font is scaled, and the controls with the text height the new font measures.
  if (scaledProperty_ && pixelsPerInch_ != 96) {
    const int measured = MeasureTextHeight(Font());
    // Nothing is rescaled when no TextHeight was stored (0) or when the measured height matches
    // it. Otherwise the loader gets the measured and the stored heights, for example 16 and 13.
    if (measured != textHeight_ && textHeight_ > 0) loader.SetScale(measured, textHeight_);
  }
  // The form's window must exist before the children, because LoadChildren creates each child's
  // window inside its parent's.
  CreateHandle(loader);
  std::vector<TComponent*> loadOrder;
  LoadChildren(root, *this, loader, loadOrder);
  // The fixups run only after every component exists, and Loaded runs after that. loadOrder lists
  // each component after all of its children.
  loader.RunFixups();
  for (TComponent* c : loadOrder) {
    loader.SetCurrent(c);
    c->Loaded(loader);
  }
  Realign();
  // Laid out at its stored size first, so that the anchors move and stretch the controls
  // from there as for a user's resize.
  KeepOnWorkArea(Handle());
}

// Loads each child in turn: it creates the component, checks that the parent can hold it and that
// its name is not taken, hands ownership to the form, links it to its parent, gives it an id,
// reads its properties, creates its window, loads its own children, and finally records it for
// Loaded.
void TForm::LoadChildren(const TFormObject& object, TComponent& parent, TLoader& loader,
                         std::vector<TComponent*>& loadOrder) {
  for (const TFormObject& child : object.Children) {
    std::unique_ptr<TComponent> made = CreateComponent(*this, child.Name, child.ClassName);
    if (!made) loader.Fail(child.Line, "unknown class " + MessageText(child.ClassName));
    if (!parent.CanHold(*made)) {
      loader.Fail(child.Line,
                  MessageText(parent.ClassName()) + " cannot hold " + MessageText(child.ClassName));
    }
    // Unnamed components never clash, because FindComponent finds nothing for an empty name.
    if (!child.Name.empty() && FindComponent(child.Name)) {
      loader.Fail(child.Line, "a second component named " + MessageText(child.Name));
    }
    TComponent* c = made.get();
    components_.push_back(std::move(made));
    c->parentComponent_ = &parent;
    // A component that is no control gets a parent component only: it gets no parent window and
    // does not join the controls list that layout and Tab walk.
    if (auto* control = dynamic_cast<TControl*>(c)) {
      auto* container = dynamic_cast<TControl*>(&parent);
      control->parent_ = container;
      container->controls_.push_back(control);
    }
    // The id stays valid while the form lives. WM_TIMER uses it through ComponentById to reach
    // this component.
    c->id_ = Register(c);
    loader.SetCurrent(c);
    for (const TFormProperty& p : child.Properties) {
      if (!c->ReadProperty(p, loader)) {
        loader.Fail(p.Line, MessageText(child.Name) + ": " + MessageText(child.ClassName) +
                                " has no property " + MessageText(p.Name));
      }
    }
    // The window is made after the properties are read, so that it is created with them, and
    // before the children, which need it as their parent.
    c->CreateHandle(loader);
    LoadChildren(child, *c, loader, loadOrder);
    loadOrder.push_back(c);
  }
}

// The height is measured on a screen device context with the font taken from the form's cache.
int TForm::MeasureTextHeight(const TFontSpec& font) {
  TWindowDC dc(nullptr);
  TSelectObject select(dc.get(), FontHandle(font));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc.get(), &tm);
  return tm.tmHeight;
}

bool TForm::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Caption")) {
    caption_ = loader.String(p);
  } else if (SameName(n, L"ClientWidth")) {
    // ClientWidth and ClientHeight may come in either order. The side not read yet stays 0 until
    // its property arrives.
    clientSizeRaw_ = TSize{loader.Int(p), clientSizeRaw_ ? clientSizeRaw_->Height : 0};
  } else if (SameName(n, L"ClientHeight")) {
    clientSizeRaw_ = TSize{clientSizeRaw_ ? clientSizeRaw_->Width : 0, loader.Int(p)};
  } else if (SameName(n, L"Position")) {
    // Maps the names below by index. poDefaultPosOnly and poDefaultSizeOnly both become poDefault:
    // for example, "poDefaultSizeOnly" is index 3, which maps to poDefault.
    static constexpr TFormPosition kPositions[] = {
        TFormPosition::poDesigned,       TFormPosition::poDefault,        TFormPosition::poDefault,
        TFormPosition::poDefault,        TFormPosition::poScreenCenter,   TFormPosition::poDesktopCenter,
        TFormPosition::poMainFormCenter, TFormPosition::poOwnerFormCenter};
    position_ = kPositions[loader.Choice(
        p, {L"poDesigned", L"poDefault", L"poDefaultPosOnly", L"poDefaultSizeOnly", L"poScreenCenter",
            L"poDesktopCenter", L"poMainFormCenter", L"poOwnerFormCenter"})];
  } else if (SameName(n, L"BorderStyle")) {
    // Only the index is kept, from 0 to 5 in the order listed. WindowStyle turns it into window
    // styles.
    borderStyle_ = loader.Choice(
        p, {L"bsNone", L"bsSingle", L"bsSizeable", L"bsDialog", L"bsToolWindow", L"bsSizeToolWin"});
  } else if (SameName(n, L"BorderIcons")) {
    loader.Set(p, {L"biSystemMenu", L"biMinimize", L"biMaximize", L"biHelp"});
  } else if (SameName(n, L"KeyPreview")) {
    keyPreview_ = loader.Bool(p);
  } else if (SameName(n, L"Scaled")) {
    scaledProperty_ = loader.Bool(p);
  } else if (SameName(n, L"TextHeight")) {
    textHeight_ = loader.Int(p);
  } else if (SameName(n, L"PixelsPerInch")) {
    // Any other value fails, because all scaling starts from 96.
    if (loader.Int(p) != 96) loader.Fail(p.Line, "descriptions are stored at 96 pixels per inch");
  } else if (SameName(n, L"WindowState")) {
    // Show reads this flag when it first shows the window.
    maximized_ = loader.Choice(p, {L"wsNormal", L"wsMaximized"}) == 1;
  } else if (SameName(n, L"OldCreateOrder")) {
    loader.Bool(p);  // creation order is always: description, fields, OnCreate
  } else if (SameName(n, L"OnCreate")) {
    loader.BindEvent(OnCreate, p);
  } else if (SameName(n, L"OnDestroy")) {
    loader.BindEvent(OnDestroy, p);
  } else if (SameName(n, L"OnShow")) {
    loader.BindEvent(OnShow, p);
  } else if (SameName(n, L"OnResize")) {
    loader.BindEvent(OnResize, p);
  } else if (SameName(n, L"OnClose")) {
    loader.BindEvent(OnClose, p);
  } else if (SameName(n, L"OnMouseWheel")) {
    loader.BindEvent(OnMouseWheel, p);
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

// Index 0 (bsNone) gives a popup with no frame. Indexes 1, 3 and 4 give a fixed frame with a
// caption and a minimize box. Index 2, index 5 and any other value give a sizeable overlapped
// window.
DWORD TForm::WindowStyle() const {
  switch (borderStyle_) {
    case 0:
      return WS_POPUP | WS_CLIPCHILDREN;
    case 1:
    case 3:
    case 4:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    default:
      return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  }
}

TControl::TWindowParams TForm::WindowParams() {
  // The form registers its own window class with CS_DBLCLKS, so that double clicks reach it.
  // WS_EX_CONTROLPARENT lets dialog navigation enter its child controls.
  return {OwnWindowClass(L"NimbrelForm", CS_DBLCLKS), WindowStyle(), WS_EX_CONTROLPARENT, caption_};
}

// When a stored client size is present, it decides the outer size and overrides the scaled outer
// width and height. AdjustWindowRectEx adds the frame for this style, with no menu.
void TForm::CreateHandle(TLoader& loader) {
  constraints_ = loader.Scale(constraints_);
  const TBounds outer = loader.Scale(designRaw_);
  const TWindowParams params = WindowParams();
  std::optional<TSize> client;
  if (clientSizeRaw_)
    client = TSize{loader.Scale(clientSizeRaw_->Width), loader.Scale(clientSizeRaw_->Height)};
  int width = outer.Width, height = outer.Height;
  if (client) {
    RECT r{0, 0, client->Width, client->Height};
    AdjustWindowRectEx(&r, params.Style, FALSE, params.ExStyle);
    width = r.right - r.left;
    height = r.bottom - r.top;
  }
  int x = outer.Left, y = outer.Top;
  // poDefault lets the system place the window. Every position other than poDesigned, the owner
  // and main form centres included, centres it on the primary screen: a width of 600 on a screen
  // 1920 wide gives x = 660.
  if (position_ == TFormPosition::poDefault) {
    x = y = CW_USEDEFAULT;
  } else if (position_ != TFormPosition::poDesigned) {
    x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // A window larger than the work area keeps its title bar on the screen, where it
    // can still be moved.
    RECT work{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
      x = std::max<int>(x, work.left);
      y = std::max<int>(y, work.top);
    }
  }
  HWND window = CreateWindowExW(params.ExStyle, params.WindowClass, params.Text.c_str(), params.Style, x, y,
                                width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    throw std::runtime_error("cannot create the window " + MessageText(Name()) + " (error " +
                             std::to_string(GetLastError()) + ")");
  }
  SetHandle(window);
  if (client) {
    // Frames differ between systems: correct the outer size until the client area is
    // the stored one.
    const TSize actual = ClientSize();
    // Frames can differ from what AdjustWindowRectEx reported. For example, if 400 was asked for
    // but 396 was given, the width grows by 4.
    if (actual != *client) {
      width += client->Width - actual.Width;
      height += client->Height - actual.Height;
      SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  RECT r;
  GetWindowRect(window, &r);
  // The actual rectangle becomes both the current and the design bounds. designClient_ is the
  // client size that the anchors measure from.
  bounds_ = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  design_ = bounds_;
  designClient_ = client ? *client : ClientSize();
}

// The search is linear and compares names with SameName. An empty name never matches anything.
TComponent* TForm::FindComponent(std::wstring_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& c : components_) {
    if (SameName(c->Name(), name)) return c.get();
  }
  return nullptr;
}

// Ids only increase and are never reused within a form.
int TForm::Register(TComponent* component) {
  const int id = nextId_++;
  byId_[id] = component;
  return id;
}

TComponent* TForm::ComponentById(int id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// The cache is searched linearly by font equality, and a font is created only on a miss. The
// handle stays held in fonts_, and callers only borrow it.
HFONT TForm::FontHandle(const TFontSpec& font) {
  for (const auto& [key, handle] : fonts_) {
    if (key == font) return handle.get();
  }
  TFontHandle handle(CreateFontW(font.Height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, font.Italic,
                                 font.Underline, font.StrikeOut, static_cast<DWORD>(font.Charset),
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str()));
  if (!handle) throw std::runtime_error("cannot create the font " + MessageText(font.Name));
  fonts_.emplace_back(font, std::move(handle));
  return fonts_.back().second.get();
}

// Brushes are keyed by the resolved RGB value, so two colours that resolve to the same RGB share
// one brush.
HBRUSH TForm::Brush(TColor color) {
  const COLORREF rgb = ColorToRGB(color);
  for (const auto& [c, brush] : brushes_) {
    if (c == rgb) return brush.get();
  }
  TBrushHandle brush(CreateSolidBrush(rgb));
  brushes_.emplace_back(rgb, std::move(brush));
  return brushes_.back().second.get();
}

// No tooltip window exists before the form has a window, so the hint tool calls do nothing until
// then. The window is activated according to ShowHint at the moment it is created.
HWND TForm::HintWindow() {
  if (!hintWindow_ && Handle()) {
    hintWindow_.reset(CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr));
    if (hintWindow_) SendMessageW(hintWindow_.get(), TTM_ACTIVATE, Application.ShowHint() ? TRUE : FALSE, 0);
  }
  return hintWindow_.get();
}

namespace {

TTTOOLINFOW HintTool(HWND form, HWND control, const std::wstring& text) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // The controls relay their mouse messages themselves (TControl::RelayToHint): the
  // hint window's own subclass costs a server call per message under Wine.
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = form;
  // With TTF_IDISHWND, uId holds the control's window, so the tip covers the whole control and
  // needs no rectangle.
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  return tool;
}

}  // namespace

void TForm::AddHintTool(HWND control, const std::wstring& text) {
  if (HWND hint = HintWindow()) {
    TTTOOLINFOW tool = HintTool(Handle(), control, text);
    SendMessageW(hint, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// Update and remove build the same form and control pair as AddHintTool, which is how the tooltip
// finds the tool it was given.
void TForm::UpdateHintTool(HWND control, const std::wstring& text) {
  if (HWND hint = HintWindow()) {
    TTTOOLINFOW tool = HintTool(Handle(), control, text);
    SendMessageW(hint, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void TForm::RemoveHintTool(HWND control) {
  if (HWND hint = HintWindow()) {
    TTTOOLINFOW tool = HintTool(Handle(), control, L"");
    SendMessageW(hint, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// Keys of the form itself are not previewed. A handler consumes the key by setting it to 0, and
// the return value tells the caller to drop the key.
bool TForm::PreviewKey(const TControl& control, bool down, std::uint16_t& key, TShiftState shift) {
  if (&control == this || !keyPreview_) return false;
  const TKeyEvent& preview = down ? OnKeyDown : OnKeyUp;
  if (preview) Fire([&] { preview(this, key, shift); });
  return key == 0;
}

// The handler runs only once the form is loaded. inWheel_ is true only while the handler runs. The
// handler's handled flag is returned.
bool TForm::PreviewMouseWheel(WPARAM wParam, LPARAM lParam) {
  if (!loaded_ || !OnMouseWheel) return false;
  const TShiftState shift = MouseShiftState(GET_KEYSTATE_WPARAM(wParam));
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  const POINT position{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool handled = false;
  inWheel_ = true;
  Fire([&] { OnMouseWheel(this, shift, delta, position, handled); });
  inWheel_ = false;
  return handled;
}

namespace {

bool CanFocus(const TControl& c) {
  HWND h = c.Handle();
  return h && (GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(h) && IsWindowEnabled(h);
}

// The controls Tab moves through: depth first, each container's children by TabOrder.
void CollectTabStops(const TControl& container, std::vector<const TControl*>& out) {
  std::vector<const TControl*> children(container.Controls().begin(), container.Controls().end());
  std::stable_sort(children.begin(), children.end(), [](const TControl* a, const TControl* b) {
    // A negative TabOrder sorts after every real one, and stable_sort keeps creation order among
    // equal values. For example, orders 2, -1 and 0 give 0, 2, -1.
    return (a->TabOrder() < 0 ? 1 << 30 : a->TabOrder()) < (b->TabOrder() < 0 ? 1 << 30 : b->TabOrder());
  });
  for (const TControl* c : children) {
    if (CanFocus(*c)) out.push_back(c);
    // A container's children are visited even when the container itself cannot take the focus.
    if (!c->Controls().empty()) CollectTabStops(*c, out);
  }
}

}  // namespace

bool TForm::DialogKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || !Handle()) return false;
  if (message.hwnd != Handle() && !IsChild(Handle(), message.hwnd)) return false;
  // Key combinations with Ctrl or Alt are left to the controls and the menus.
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  HWND focus = GetFocus();
  if (message.wParam == VK_TAB) {
    std::vector<const TControl*> stops;
    CollectTabStops(*this, stops);
    // With no stop to go to, Tab is still swallowed.
    if (stops.empty()) return true;
    const bool back = GetKeyState(VK_SHIFT) < 0;
    // When the focus is in no stop, Tab goes to the first stop and Shift+Tab goes to the last.
    std::size_t next = back ? stops.size() - 1 : 0;
    // The focused control itself, else the innermost stop that holds it: a container
    // that is a tab stop (a page control) comes before its children in the list and must
    // not be taken for the focused control inside it.
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      if (stops[i]->Handle() == focus) {
        at = i;
        break;
      }
      if (IsChild(stops[i]->Handle(), focus)) at = i;
    }
    // The index wraps around. With 5 stops, Tab from index 4 goes to 0, and Shift+Tab from index 0
    // goes to (0 + 4) % 5 = 4.
    if (at) next = back ? (*at + stops.size() - 1) % stops.size() : (*at + 1) % stops.size();
    ::SetFocus(stops[next]->Handle());
    return true;
  }
  if (message.wParam == VK_RETURN) {
    // A memo that takes line breaks keeps the key; otherwise it presses the default button.
    if (focus && (GetWindowLongPtrW(focus, GWL_STYLE) & (ES_MULTILINE | ES_WANTRETURN)) ==
                     (ES_MULTILINE | ES_WANTRETURN)) {
      // The class name is checked too, because other window classes can use the same style bits.
      // 16 characters are enough to compare with "Edit".
      wchar_t cls[16] = {};
      GetClassNameW(focus, cls, 16);
      if (SameName(cls, L"Edit")) return false;
    }
    // components_ holds the components in creation order, so the first visible and enabled default
    // button is the one that gets clicked. If there is none, Return is not handled.
    for (const auto& c : components_) {
      auto* button = dynamic_cast<TButton*>(c.get());
      if (button && button->Default() && IsWindowVisible(button->Handle()) &&
          IsWindowEnabled(button->Handle())) {
        button->Click();
        return true;
      }
    }
  }
  return false;
}

void TForm::DoCreate() {
  // From here on the fields are bound: events reach the handlers.
  loaded_ = Handle() != nullptr;
  if (OnCreate) Fire([&] { OnCreate(this); });
}

void TForm::Show() {
  // A form that is already visible does not run OnShow again. OnShow runs before the window
  // appears.
  if (!Handle() || IsWindowVisible(Handle())) return;
  if (OnShow) Fire([&] { OnShow(this); });
  ShowWindow(Handle(), maximized_ ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  UpdateWindow(Handle());
}

void TForm::Close() {
  // Closing hides the form unless OnClose changes the action. The main form ends the application
  // for any action other than caNone.
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) Fire([&] { OnClose(this, action); });
  if (action == TCloseAction::caNone) return;
  if (Application.MainForm() == this) {
    Application.Terminate();
    return;
  }
  switch (action) {
    case TCloseAction::caHide:
      ShowWindow(Handle(), SW_HIDE);
      break;
    case TCloseAction::caMinimize:
      ShowWindow(Handle(), SW_MINIMIZE);
      break;
    case TCloseAction::caFree:
      DestroyHandle();
      break;
    case TCloseAction::caNone:
      break;
  }
}

void TForm::DestroyHandle() {
  if (!Handle()) return;
  // OnDestroy runs only for a loaded form. loaded_ is cleared before DestroyWindow, so the
  // messages sent during destruction no longer reach the handlers.
  if (loaded_ && OnDestroy) Fire([&] { OnDestroy(this); });
  loaded_ = false;
  hintWindow_.reset();
  DestroyWindow(Handle());
}

void TForm::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  SetWindowString(caption_);
}

void TForm::SetMessageHandler(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler) {
  messageHandlers_[message] = std::move(handler);
}

void TForm::AcceptDroppedFiles(bool accept) {
  if (Handle()) DragAcceptFiles(Handle(), accept ? TRUE : FALSE);
}

void TForm::ApplyMinMax(MINMAXINFO& info) const {
  // A limit of 0 leaves the system's track size in place.
  const TSizeConstraints c = MetOnWorkArea(Constraints(), WorkAreaOf(Handle()));
  if (c.MinWidth > 0) info.ptMinTrackSize.x = c.MinWidth;
  if (c.MinHeight > 0) info.ptMinTrackSize.y = c.MinHeight;
  if (c.MaxWidth > 0) info.ptMaxTrackSize.x = c.MaxWidth;
  if (c.MaxHeight > 0) info.ptMaxTrackSize.y = c.MaxHeight;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETMINMAXINFO: {
      // The default procedure fills in the system's limits first, and the form's constraints then
      // override them.
      const LRESULT result = DefaultProc(message, wParam, lParam);
      ApplyMinMax(*reinterpret_cast<MINMAXINFO*>(lParam));
      return result;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      // Only a change of size is constrained. The message then goes on to the form's handlers or
      // to the default processing.
      if (!(pos->flags & SWP_NOSIZE)) {
        const TSizeConstraints c = MetOnWorkArea(Constraints(), WorkAreaOf(Handle()));
        pos->cx = ConstrainWidth(pos->cx, c);
        pos->cy = ConstrainHeight(pos->cy, c);
      }
      break;
    }
    case WM_SIZE: {
      // The control base handles the new size before OnResize runs.
      const LRESULT result = TControl::WndProc(message, wParam, lParam);
      if (OnResize) Fire([&] { OnResize(this); });
      return result;
    }
    case WM_MOVE: {
      RECT r;
      GetWindowRect(Handle(), &r);
      // Only the position changes with a move. The size is refreshed after WM_WINDOWPOSCHANGED
      // below.
      bounds_.Left = r.left;
      bounds_.Top = r.top;
      break;
    }
    case WM_CLOSE:
      // WM_CLOSE goes through Close, so that OnClose decides. The default processing, which would
      // destroy the window, is not reached.
      Close();
      return 0;
    case WM_TIMER: {
      LRESULT result = 0;
      // The timer id in wParam is the id of the component that owns the timer. If that component
      // does not handle the message, it goes on to the default processing.
      if (TComponent* c = ComponentById(static_cast<int>(wParam));
          c && c->Notify(message, wParam, lParam, result)) {
        return result;
      }
      break;
    }
    case WM_ERASEBKGND:
      FillClient(reinterpret_cast<HDC>(wParam), Brush(Color()));
      // Returning 1 tells the system that the background was erased with the form's colour.
      return 1;
    default:
      break;
  }
  // Registered handlers are used only after DoCreate, and each replaces the default processing of
  // its message entirely.
  if (loaded_) {
    const auto handler = messageHandlers_.find(message);
    if (handler != messageHandlers_.end()) {
      LRESULT result = 0;
      Fire([&] { result = handler->second(wParam, lParam); });
      return result;
    }
  }
  const LRESULT result = TControl::WndProc(message, wParam, lParam);
  if (message == WM_SIZE || message == WM_WINDOWPOSCHANGED) {
    RECT r;
    GetWindowRect(Handle(), &r);
    bounds_ = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  return result;
}

}  // namespace ui
