// Tool bars and their buttons, drawn from an image list, with hints.
#include "ui/tool_bar.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/image_list.h"
#include "ui/loader.h"

namespace ui {

// ---------------------------------------------------------------------------------
// TToolButton

TToolButton::TToolButton(THost& host, std::wstring name, std::wstring className)
    : TComponent(host, std::move(name), std::move(className)) {}

// The cast is null when the parent is not a tool bar, and the members below then work only on the
// stored fields.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(ParentComponent()); }

bool TToolButton::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  // The shared reader fills place, visibility, enablement, hint and ShowHint; designRaw_ keeps the
  // unscaled place that TToolBar::Loaded scales and sorts.
  if (ReadCommonProperty(p, loader, {designRaw_, visible_, enabled_, hint_, showHint_})) return true;
  if (SameName(n, L"ImageIndex")) {
    imageIndex_ = loader.Int(p);
  } else if (SameName(n, L"Style")) {
    // Choice yields the index in this list, whose order matches the enum, so "tbsCheck" gives 1,
    // which is tbsCheck.
    const int style = loader.Choice(p, {L"tbsButton", L"tbsCheck", L"tbsSeparator", L"tbsDivider"});
    style_ = static_cast<TToolButtonStyle>(style);
  } else if (SameName(n, L"Down")) {
    down_ = loader.Bool(p);
  } else if (SameName(n, L"Wrap")) {
    wrap_ = loader.Bool(p);
  } else if (SameName(n, L"Caption")) {
    loader.String(p);  // the tool bars show pictures only
  } else if (SameName(n, L"Grouped")) {
    // Only True is refused; Grouped = False is read and accepted.
    if (loader.Bool(p)) loader.Fail(p.Line, "grouped tool buttons are not supported");
  } else if (SameName(n, L"AllowAllUp")) {
    loader.Bool(p);  // every check-style button toggles on its own
  } else if (SameName(n, L"OnClick")) {
    loader.BindEvent(OnClick, p);
  } else {
    return false;
  }
  return true;
}

void TToolButton::CreateHandle(TLoader&) {
  // Each button joins as it is created, so buttons_ follows description order; Loaded later
  // reorders them by place.
  if (TToolBar* bar = ToolBar()) bar->buttons_.push_back(this);
}

int TToolButton::CommandIndex() const {
  TToolBar* bar = ToolBar();
  if (!bar || !bar->Handle()) return -1;
  // The button's Id is its command id; the bar maps it to the button's current position.
  return static_cast<int>(SendMessageW(bar->Handle(), TB_COMMANDTOINDEX, Id(), 0));
}

// Kept in step with the tool bar by SetDown and by every click (Notify), so reading it
// costs no message: the preview reads every toggle on each paint pass.
bool TToolButton::Down() const { return down_; }

// down_ is set even before the bar has a window, so Loaded can start the button checked or
// pressed.
void TToolButton::SetDown(bool down) {
  down_ = down;
  TToolBar* bar = ToolBar();
  if (bar && bar->Handle())
    SendMessageW(bar->Handle(), TB_CHECKBUTTON, Id(), MAKELPARAM(down ? TRUE : FALSE, 0));
}

bool TToolButton::Enabled() const {
  TToolBar* bar = ToolBar();
  if (!bar || !bar->Handle()) return enabled_;
  // Once the bar exists, the bar's own state is the answer; before that, the stored flag is.
  return SendMessageW(bar->Handle(), TB_ISBUTTONENABLED, Id(), 0) != 0;
}

void TToolButton::SetEnabled(bool enabled) {
  enabled_ = enabled;
  TToolBar* bar = ToolBar();
  if (bar && bar->Handle())
    SendMessageW(bar->Handle(), TB_ENABLEBUTTON, Id(), MAKELPARAM(enabled ? TRUE : FALSE, 0));
}

void TToolButton::SetVisible(bool visible) {
  visible_ = visible;
  TToolBar* bar = ToolBar();
  if (bar && bar->Handle())
    SendMessageW(bar->Handle(), TB_HIDEBUTTON, Id(), MAKELPARAM(visible ? FALSE : TRUE, 0));
}

// No message is needed, because the tip text is fetched from hint_ each time the bar asks
// (TTN_GETDISPINFOW).
void TToolButton::SetHint(const std::wstring& hint) { hint_ = hint; }

TBounds TToolButton::BoundsRect() const {
  TToolBar* bar = ToolBar();
  RECT r{};
  // Hidden buttons, buttons off a bar, and a failed TB_GETRECT all give empty bounds.
  if (!bar || !bar->Handle() || !visible_) return {};
  if (!SendMessageW(bar->Handle(), TB_GETRECT, Id(), reinterpret_cast<LPARAM>(&r))) return {};
  // A rectangle {10, 2, 33, 24} becomes left 10, top 2, width 23, height 22.
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void TToolButton::Click() {
  if (OnClick) Fire([&] { OnClick(this); });
}

bool TToolButton::Notify(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  if (message == WM_COMMAND) {
    if (TToolBar* bar = ToolBar(); bar && bar->Handle())
      down_ = SendMessageW(bar->Handle(), TB_ISBUTTONCHECKED, Id(), 0) != 0;
    Click();
    result = 0;
    return true;
  }
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    TToolBar* bar = ToolBar();
    // The button's own ShowHint wins when set, otherwise the bar's applies, and the application
    // switch must also allow it; empty text shows no tip.
    const bool show = showHint_ ? *showHint_ : bar && bar->ShowHint();
    info->hinst = nullptr;
    info->lpszText = show && Application.ShowHint() ? hint_.data() : const_cast<wchar_t*>(L"");
    result = 0;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------
// TToolBar

TToolBar::TToolBar(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {}

TControl::TWindowParams TToolBar::WindowParams() {
  // The control places the bar itself, so the bar must not size or dock itself; TBSTYLE_TOOLTIPS
  // makes the bar ask its buttons for tip text.
  DWORD style = CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | TBSTYLE_TOOLTIPS;
  if (flat_) style |= TBSTYLE_FLAT;
  if (transparent_) style |= TBSTYLE_TRANSPARENT;
  if (wrapable_) style |= TBSTYLE_WRAPABLE;
  return {TOOLBARCLASSNAMEW, style, 0, {}};
}

bool TToolBar::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"ButtonWidth")) {
    buttonWidth_ = loader.Int(p);
  } else if (SameName(n, L"ButtonHeight")) {
    buttonHeight_ = loader.Int(p);
  } else if (SameName(n, L"Images")) {
    loader.Reference<TImageList>(p, [this](TImageList* images) { images_ = images; });
  } else if (SameName(n, L"Flat")) {
    flat_ = loader.Bool(p);
  } else if (SameName(n, L"Transparent")) {
    transparent_ = loader.Bool(p);
  } else if (SameName(n, L"Wrapable")) {
    wrapable_ = loader.Bool(p);
  } else if (SameName(n, L"Indent")) {
    indent_ = loader.Int(p);
  } else if (SameName(n, L"ShowCaptions") || SameName(n, L"List")) {
    // Only True is refused; False is accepted.
    if (loader.Bool(p)) loader.Fail(p.Line, "tool bars show pictures only");
  } else if (SameName(n, L"AutoSize")) {
    autoSize_ = loader.Bool(p);
  } else if (SameName(n, L"EdgeBorders")) {
    // Border settings are read so that they are accepted, but nothing draws them.
    loader.Set(p, {L"ebLeft", L"ebTop", L"ebRight", L"ebBottom"});
  } else if (SameName(n, L"EdgeInner") || SameName(n, L"EdgeOuter")) {
    loader.Choice(p, {L"esNone", L"esRaised", L"esLowered"});
  } else if (SameName(n, L"Caption")) {
    loader.String(p);
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

LRESULT TToolBar::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    FillClient(reinterpret_cast<HDC>(wParam), Host().Brush(Color()));
    // Returning 1 tells Windows the background is already erased, in the control's colour.
    return 1;
  }
  return TControl::WndProc(message, wParam, lParam);
}

bool TToolBar::CanHold(const TComponent& child) const {
  return dynamic_cast<const TToolButton*>(&child) || TControl::CanHold(child);
}

void TToolBar::AfterCreate(TLoader& loader) {
  // Sizes are scaled once, after the window exists and before Loaded uses them.
  buttonWidth_ = loader.Scale(buttonWidth_);
  buttonHeight_ = loader.Scale(buttonHeight_);
  indent_ = loader.Scale(indent_);
  // The bar must learn the TBBUTTON size before Loaded adds any buttons.
  SendMessageW(Handle(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
}

void TToolBar::Loaded(TLoader& loader) {
  // Buttons and the controls placed on the bar, laid out by their description places:
  // rows from top to bottom, each from left to right, gaps kept by blank separators.
  struct TItem {
    TBounds place;
    TToolButton* button = nullptr;
    TControl* control = nullptr;
  };
  std::vector<TItem> items;
  for (TToolButton* b : buttons_) {
    TBounds place = loader.Scale(b->designRaw_);
    // Separators keep their described width when it is positive, else a scaled 8; every other
    // button takes buttonWidth_, whatever width it was described with.
    place.Width = b->style_ == TToolButtonStyle::tbsSeparator || b->style_ == TToolButtonStyle::tbsDivider
                      ? (b->designRaw_.Width > 0 ? place.Width : loader.Scale(8))
                      : buttonWidth_;
    items.push_back({place, b, nullptr});
  }
  for (TControl* c : Controls()) items.push_back({c->DesignBounds(), nullptr, c});
  // stable_sort keeps description order for items at the same top and left.
  std::stable_sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
    return a.place.Top != b.place.Top ? a.place.Top < b.place.Top : a.place.Left < b.place.Left;
  });

  std::vector<TBBUTTON> native;
  std::vector<std::pair<std::size_t, int>> blankWidths;  // blank places sized after adding
  // A blank place: on a flat bar an empty disabled button, which draws nothing; a raised
  // bar draws such a button, so there a separator keeps the place.
  auto blank = [&](int width) {
    TBBUTTON b{};
    if (flat_) {
      b.iBitmap = I_IMAGENONE;
      b.fsStyle = BTNS_BUTTON;
      // A plain button has no width field, so its index and width are kept and applied after
      // adding; a separator carries its width in iBitmap.
      blankWidths.emplace_back(native.size(), width);
    } else {
      b.iBitmap = width;
      b.fsStyle = BTNS_SEP;
      b.fsState = TBSTATE_ENABLED;
    }
    return b;
  };
  int x = indent_;
  int rowTop = items.empty() ? 0 : items.front().place.Top;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TItem& item = items[i];
    // A row starts when an item's top lies half a button height below the row's top; with height
    // 22, rowTop 20, a top of 30 stays and 31 wraps.
    if (item.place.Top >= rowTop + std::max(1, buttonHeight_ / 2)) {
      // The wrap flag goes on the last item of the previous row, which breaks the line after it.
      if (!native.empty()) native.back().fsState |= TBSTATE_WRAP;
      rowTop = item.place.Top;
      x = indent_;
    }
    // A gap is filled with a blank of its width; for example, x 50 and Left 58 give a blank of 8.
    if (item.place.Left > x) {
      native.push_back(blank(item.place.Left - x));
      x = item.place.Left;
    }
    if (item.control) {
      // A control placed on the bar gets a blank of its width, so the following buttons leave room
      // for it.
      native.push_back(blank(item.place.Width));
    } else {
      TToolButton* b = item.button;
      TBBUTTON nb{};
      nb.idCommand = b->Id();
      // A down check button is shown checked, and any other down button pressed.
      nb.fsState = static_cast<BYTE>(
          (b->enabled_ ? TBSTATE_ENABLED : 0) | (b->visible_ ? 0 : TBSTATE_HIDDEN) |
          (b->down_ ? (b->style_ == TToolButtonStyle::tbsCheck ? TBSTATE_CHECKED : TBSTATE_PRESSED) : 0) |
          (b->wrap_ ? TBSTATE_WRAP : 0));
      if (b->style_ == TToolButtonStyle::tbsSeparator || b->style_ == TToolButtonStyle::tbsDivider) {
        nb.fsStyle = BTNS_SEP;
        nb.iBitmap = item.place.Width;
      } else {
        nb.fsStyle = b->style_ == TToolButtonStyle::tbsCheck ? BTNS_CHECK : BTNS_BUTTON;
        nb.iBitmap = b->imageIndex_ >= 0 ? b->imageIndex_ : I_IMAGENONE;
      }
      native.push_back(nb);
    }
    x += item.place.Width;
  }

  // Without an image list, 16 by 16 is used.
  const int imageWidth = images_ ? images_->Width() : 16, imageHeight = images_ ? images_->Height() : 16;
  SendMessageW(Handle(), TB_SETBITMAPSIZE, 0, MAKELPARAM(imageWidth, imageHeight));
  if (images_) SendMessageW(Handle(), TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_->Handle()));
  SendMessageW(Handle(), TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
  SendMessageW(Handle(), TB_SETINDENT, static_cast<WPARAM>(indent_), 0);
  if (!native.empty()) {
    SendMessageW(Handle(), TB_ADDBUTTONSW, native.size(), reinterpret_cast<LPARAM>(native.data()));
  }
  // The widths can only be set by index once the buttons exist; each width is truncated to a WORD.
  for (const auto& [index, width] : blankWidths) {
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_SIZE;
    info.cx = static_cast<WORD>(width);
    SendMessageW(Handle(), TB_SETBUTTONINFOW, index, reinterpret_cast<LPARAM>(&info));
  }
  // For example, a described height of 30 with buttons 22 high keeps 8 pixels, which ApplyBounds
  // adds below the last row.
  spareHeight_ = std::max(0, DesignBounds().Height - buttonHeight_);
}

void TToolBar::ApplyBounds(const TBounds& bounds) {
  // The base applies the new width first, so the bar's rows are measured at that width.
  TControl::ApplyBounds(bounds);
  if (!autoSize_ || !Handle()) return;
  // The bar lays its buttons out again for its new width, wrapping where they do not fit.
  int rowsBottom = 0;
  const auto count = static_cast<int>(SendMessageW(Handle(), TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    RECT r{};
    if (SendMessageW(Handle(), TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)))
      rowsBottom = std::max(rowsBottom, static_cast<int>(r.bottom));
  }
  // No item with a nonzero bottom edge means there is nothing yet to fit.
  if (rowsBottom == 0) return;  // no buttons yet
  TBounds design = DesignBounds();
  const int fitted = rowsBottom + spareHeight_;
  // SetDesignBounds is called only when the fitted height actually differs.
  if (design.Height == fitted) return;
  design.Height = fitted;
  SetDesignBounds(design);
}

}  // namespace ui
