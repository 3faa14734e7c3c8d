// Panels, group boxes, and page controls with their pages: the controls that hold others.
#include "ui/containers.h"

#include <algorithm>

#include "ui/loader.h"

namespace ui {
namespace {

// Maps a bevel cut to the inner-border flag DrawEdge takes: lowered draws sunken, raised draws
// raised, and bvNone or bvSpace give 0. Paint never draws a bvSpace ring, so that 0 is only a
// fallback.
UINT BevelEdge(TBevelCut cut) {
  return cut == TBevelCut::bvLowered ? BDR_SUNKENINNER : cut == TBevelCut::bvRaised ? BDR_RAISEDINNER : 0;
}

// The font is selected into a DC of the window before measuring, so tmHeight is this font's cell
// height and not that of the DC's default font.
int TextHeight(HWND window, HFONT font) {
  TWindowDC dc(window);
  TSelectObject select(dc.get(), font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc.get(), &tm);
  return tm.tmHeight;
}

}  // namespace

// ---------------------------------------------------------------------------------
// TPanel

TPanel::TPanel(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {}

// CS_HREDRAW and CS_VREDRAW make every resize repaint the whole client. The caption is centred and
// the bevels follow the edges, so a partial repaint would leave stale pixels. The caption is also
// passed as the window text.
TControl::TWindowParams TPanel::WindowParams() {
  return {OwnWindowClass(L"NimbrelPanel", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW), 0, 0, caption_};
}

// Choice returns the index of the matched name. The name lists are in the order of TBevelCut
// (bvNone, bvLowered, bvRaised, bvSpace), so the index casts straight to the enum. Any property
// not named here goes on to TControl.
bool TPanel::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Caption")) {
    caption_ = loader.String(p);
  } else if (SameName(n, L"BevelOuter")) {
    outer_ = static_cast<TBevelCut>(loader.Choice(p, {L"bvNone", L"bvLowered", L"bvRaised", L"bvSpace"}));
  } else if (SameName(n, L"BevelInner")) {
    inner_ = static_cast<TBevelCut>(loader.Choice(p, {L"bvNone", L"bvLowered", L"bvRaised", L"bvSpace"}));
  } else if (SameName(n, L"BevelWidth")) {
    bevelWidth_ = loader.Int(p);
  } else if (SameName(n, L"BorderWidth")) {
    borderWidth_ = loader.Int(p);
  } else if (SameName(n, L"Alignment") || SameName(n, L"FullRepaint")) {
    // The caption is always centred; repainting is always full.
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

// Aligned children keep clear of the border and the bevels. The inset is the border width plus
// bevelWidth_ for each bevel that is not bvNone; bvSpace counts even though it draws nothing.
// Defaults (raised outer, no inner, width 1, border 0) give 1 on every side. A lowered inner bevel
// with width 2 and border 3 gives 3+2+2 = 7.
TInsets TPanel::AlignInsets() const {
  const int w = borderWidth_ + (outer_ != TBevelCut::bvNone ? bevelWidth_ : 0) +
                (inner_ != TBevelCut::bvNone ? bevelWidth_ : 0);
  return {w, w, w, w};
}

// The background is filled first. The bevels are then drawn inward from the client edge, each ring
// shrinking r, and the caption goes into whatever rectangle is left.
void TPanel::Paint(HDC dc) {
  FillClient(dc, Host().Brush(Color()));
  RECT r;
  GetClientRect(Handle(), &r);
  // Outer is drawn before inner. Each bevel is bevelWidth_ one-pixel rings: DrawEdge draws a ring,
  // then the rectangle shrinks by one. bvSpace only shrinks the rectangle, leaving a gap in the
  // panel colour.
  for (const TBevelCut cut : {outer_, inner_}) {
    if (cut == TBevelCut::bvNone) continue;
    for (int i = 0; i < bevelWidth_; ++i) {
      if (cut != TBevelCut::bvSpace) DrawEdge(dc, &r, BevelEdge(cut), BF_RECT);
      InflateRect(&r, -1, -1);
    }
    if (cut == outer_) InflateRect(&r, -borderWidth_, -borderWidth_);
  }
  // The caption is drawn transparently over the filled background in the font colour, on one line,
  // centred both ways inside the bevels.
  if (!caption_.empty()) {
    TSelectObject font(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Font().Color));
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// WM_ERASEBKGND answers 1 without erasing because Paint fills the whole client itself; erasing
// first would only add flicker. WM_PAINT is handled completely here, and every other message goes
// to TControl.
LRESULT TPanel::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    const TPaintScope paint(Handle());
    Paint(paint.get());
    return 0;
  }
  return TControl::WndProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------
// TGroupBox

TGroupBox::TGroupBox(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {}

// The group box draws itself on its own window class; the caption is also its window text.
TControl::TWindowParams TGroupBox::WindowParams() {
  return {OwnWindowClass(L"NimbrelGroupBox", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW), 0, 0, caption_};
}

bool TGroupBox::ReadProperty(const TFormProperty& p, TLoader& loader) {
  if (SameName(p.Name, L"Caption")) {
    caption_ = loader.String(p);
    return true;
  }
  return TControl::ReadProperty(p, loader);
}

// The top inset is the caption font's height, so aligned children start below the caption line; 2
// pixels clear the etched frame on the other sides. Before the window exists there is no DC to
// measure, so 13 is used instead.
TInsets TGroupBox::AlignInsets() const {
  const int h = Handle() ? TextHeight(Handle(), FontHandle()) : 13;
  return {2, h, 2, 2};
}

// The frame's top edge is moved down by half the text height so the etched line runs through the
// middle of the caption. The caption's box, 8 pixels in from the left, is then filled with the
// background to cut the line before the text is drawn. The text is grey while the box is disabled.
void TGroupBox::Paint(HDC dc) {
  FillClient(dc, Host().Brush(Color()));
  RECT r;
  GetClientRect(Handle(), &r);
  TSelectObject font(dc, FontHandle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT frame = r;
  frame.top += tm.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (!caption_.empty()) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption_.c_str(), static_cast<int>(caption_.size()), &extent);
    RECT text{8, 0, 8 + extent.cx, tm.tmHeight};
    FillRect(dc, &text, Host().Brush(Color()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Enabled() ? Font().Color : clGrayText));
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text,
              DT_LEFT | DT_TOP | DT_SINGLELINE);
  }
}

// WM_ENABLE invalidates the box so the caption is redrawn in its enabled or grey colour; the
// message still goes on to TControl.
LRESULT TGroupBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    const TPaintScope paint(Handle());
    Paint(paint.get());
    return 0;
  }
  if (message == WM_ENABLE) Invalidate();
  return TControl::WndProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------
// TTabSheet and TPageControl

TTabSheet::TTabSheet(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {}

// Returns nullptr when the parent is not a page control.
TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }

// The sheet paints its background on WM_ERASEBKGND (see WndProc); the caption is its window text
// and its tab text.
TControl::TWindowParams TTabSheet::WindowParams() {
  return {OwnWindowClass(L"NimbrelTabSheet", CS_DBLCLKS), 0, 0, caption_};
}

// ImageIndex and PageIndex are read only to consume their values. TabVisible = True is accepted;
// False stops the load through loader.Fail.
bool TTabSheet::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Caption")) {
    caption_ = loader.String(p);
  } else if (SameName(n, L"ImageIndex") || SameName(n, L"PageIndex")) {
    loader.Int(p);  // pages keep description order and show no pictures
  } else if (SameName(n, L"TabVisible")) {
    if (!loader.Bool(p)) loader.Fail(p.Line, "hidden tabs are not supported");
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

// The parent must be a page control, because PageControl() is dereferenced unchecked. The tab is
// inserted before the window exists so that tab index i matches pages_[i]. After the window is
// created, the page control's display area becomes the sheet's design place and design client
// size. Layout of the sheet's children then starts from that area, not from the sheet's own bounds
// in the description.
void TTabSheet::CreateHandle(TLoader& loader) {
  PageControl()->AddPage(this);
  TControl::CreateHandle(loader);
  SetDesignBounds(PageControl()->DisplayRect());
  ApplyBounds(DesignBounds());
  SetDesignClientSize(ClientSize());
}

// Erasing fills the page with its own colour and answers 1 so nothing erases it again.
LRESULT TTabSheet::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    FillClient(reinterpret_cast<HDC>(wParam), Host().Brush(Color()));
    return 1;
  }
  return TControl::WndProc(message, wParam, lParam);
}

TPageControl::TPageControl(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {}

// A system tab control that takes part in Tab navigation; its tabs come from AddPage, so it has no
// window text.
TControl::TWindowParams TPageControl::WindowParams() { return {WC_TABCONTROLW, WS_TABSTOP, 0, {}}; }

// ActivePage may name a sheet that appears later in the description; loader.Reference calls back
// with the sheet once it is resolved. TabIndex is read and then ignored.
bool TPageControl::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"ActivePage")) {
    loader.Reference<TTabSheet>(p, [this](TTabSheet* page) { active_ = page; });
  } else if (SameName(n, L"OnChange")) {
    loader.BindEvent(OnChange, p);
  } else if (SameName(n, L"OnChanging")) {
    loader.BindEvent(OnChanging, p);
  } else if (SameName(n, L"TabIndex")) {
    loader.Int(p);  // ActivePage says which page is shown
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

// Holds tab sheets and components that have no window; any other control is refused.
bool TPageControl::CanHold(const TComponent& child) const {
  return dynamic_cast<const TTabSheet*>(&child) || !dynamic_cast<const TControl*>(&child);
}

// pszText takes a non-const pointer, so the caption is copied into a local first. Inserting at
// pages_.size() appends the tab, which keeps tab index i and pages_[i] the same page.
void TPageControl::AddPage(TTabSheet* page) {
  std::wstring text = page->Caption();
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text.data();
  SendMessageW(Handle(), TCM_INSERTITEMW, pages_.size(), reinterpret_cast<LPARAM>(&item));
  pages_.push_back(page);
}

// TCM_ADJUSTRECT with FALSE shrinks the client rectangle to the area under the tabs, where pages
// are shown. The result is converted to left, top, width and height. If the control is smaller
// than its tabs, the width or height would be negative and is clamped to 0 (for example, left 4
// and right 2 give width 0, not -2).
TBounds TPageControl::DisplayRect() const {
  RECT r{};
  GetClientRect(Handle(), &r);
  SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  return {r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top)};
}

// With no ActivePage in the description, the first page is shown. With no pages at all, active_
// stays nullptr and SetActivePage changes nothing.
void TPageControl::Loaded(TLoader&) {
  if (!active_ && !pages_.empty()) active_ = pages_.front();
  SetActivePage(active_);
}

// A page that is not one of this control's pages, nullptr included, is ignored. Otherwise the
// matching tab is selected, the page is shown with SW_SHOWNA so it does not take activation, and
// every other page is hidden.
void TPageControl::SetActivePage(TTabSheet* page) {
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  active_ = page;
  SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(it - pages_.begin()), 0);
  for (TTabSheet* p : pages_) ShowWindow(p->Handle(), p == page ? SW_SHOWNA : SW_HIDE);
}

// Each page that has a window is given the current display area. A page already in that place is
// skipped, which avoids moving it and its children again for nothing.
void TPageControl::ArrangeChildren() {
  const TBounds place = DisplayRect();
  for (TTabSheet* page : pages_) {
    if (page->Handle() && page->BoundsRect() != place) page->ApplyBounds(place);
  }
}

// Only WM_NOTIFY is handled here, and only when it comes from this tab control; WM_NOTIFY from any
// other window returns false.
bool TPageControl::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message != WM_NOTIFY) return TControl::Notify(message, wParam, lParam, result);
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->hwndFrom != Handle()) return false;
  // OnChanging may set allow to false to keep the current tab. Answering TRUE makes the tab
  // control refuse the switch. If the handler throws, Fire reports the exception and allow keeps
  // whatever value it had.
  if (header->code == TCN_SELCHANGING) {
    bool allow = true;
    if (OnChanging) Fire([&] { OnChanging(this, allow); });
    result = allow ? FALSE : TRUE;
    return true;
  }
  // The tab control's new selection decides the page. An index of -1 (nothing selected) or one
  // beyond the pages leaves the pages as they are. OnChange fires after the pages have been
  // switched.
  if (header->code == TCN_SELCHANGE) {
    const auto index = static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
    if (index >= 0 && index < PageCount()) SetActivePage(pages_[static_cast<std::size_t>(index)]);
    if (OnChange) Fire([&] { OnChange(this); });
    result = 0;
    return true;
  }
  return false;
}

}  // namespace ui
