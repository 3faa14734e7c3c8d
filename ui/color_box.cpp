// Drop-down lists of colours.
#include "ui/color_box.h"

#include <algorithm>

#include "ui/loader.h"

namespace ui {

// ---------------------------------------------------------------------------------
// TColorBox

TColorBox::TColorBox(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {
  // tabStop_ is optional: setting it here makes CreateHandle add WS_TABSTOP, unless a later
  // TabStop property, read by TControl::ReadProperty, replaces it with false.
  tabStop_ = true;
}

TControl::TWindowParams TColorBox::WindowParams() {
  // Rows are drawn by the control (CBS_OWNERDRAWFIXED) while the combo box still stores their
  // names (CBS_HASSTRINGS); the row height is asked through WM_MEASUREITEM and each row is painted
  // through WM_DRAWITEM, both answered in Notify. No CBS_SORT, so rows keep the order they are
  // added in.
  return {WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, 0, {}};
}

bool TColorBox::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Selected")) {
    selected_ = loader.Color(p);
  } else if (SameName(n, L"Style")) {
    const auto set =
        loader.Set(p, {L"cbStandardColors", L"cbExtendedColors", L"cbSystemColors", L"cbIncludeNone",
                       L"cbIncludeDefault", L"cbCustomColor", L"cbPrettyNames"});
    // A set naming cbCustomColor is reported through loader.Fail with the property's line.
    if (loader.SetHas(set, L"cbCustomColor")) loader.Fail(p.Line, "custom colours are not supported");
    // Every flag is replaced from the set, so a Style that leaves out cbStandardColors turns off a
    // list that is on by default (standard, extended and system default to true; none, default and
    // pretty names to false).
    standard_ = loader.SetHas(set, L"cbStandardColors");
    extended_ = loader.SetHas(set, L"cbExtendedColors");
    system_ = loader.SetHas(set, L"cbSystemColors");
    includeNone_ = loader.SetHas(set, L"cbIncludeNone");
    includeDefault_ = loader.SetHas(set, L"cbIncludeDefault");
    prettyNames_ = loader.SetHas(set, L"cbPrettyNames");
  } else if (SameName(n, L"DropDownCount")) {
    dropDownCount_ = loader.Int(p);
  } else if (SameName(n, L"ItemHeight")) {
    // The value is read so it is still checked, but discarded: row height comes from the control's
    // design height in ApplyBounds and WM_MEASUREITEM.
    loader.Int(p);  // rows fit the control's height
  } else if (SameName(n, L"OnClick")) {
    loader.BindEvent(OnClick, p);
  } else if (SameName(n, L"OnChange")) {
    loader.BindEvent(OnChange, p);
  } else {
    // Names not handled here fall to the common control properties, whose false result marks the
    // name as unknown.
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

void TColorBox::AfterCreate(TLoader&) {
  // Runs once the window exists (CreateHandle calls it after subclassing and setting the font), so
  // rows can be added by message.
  auto add = [&](std::span<const TNamedColor> list) {
    for (const TNamedColor& c : list)
      entries_.push_back({c.Value, std::wstring(prettyNames_ ? c.PrettyName : c.Name)});
  };
  // Order of rows: None, Default, standard, extended, system. Because CB_ADDSTRING appends, row i
  // of the combo box is entries_[i]; Selected and DrawEntry rely on that.
  if (includeNone_) entries_.push_back({clNone, prettyNames_ ? L"None" : L"clNone"});
  if (includeDefault_) entries_.push_back({clDefault, prettyNames_ ? L"Default" : L"clDefault"});
  if (standard_) add(StandardColors());
  if (extended_) add(ExtendedColors());
  if (system_) add(SystemColors());
  for (const TEntry& e : entries_) {
    SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.Name.c_str()));
  }
  // Sets the row heights and the dropped-down height from the design bounds now that the rows
  // exist.
  ApplyBounds(DesignBounds());
  // Shows the colour read from Selected (clBlack if none was given); a colour with no row leaves
  // the box without a selection but is still remembered.
  SetSelected(selected_);
}

void TColorBox::ApplyBounds(const TBounds& bounds) {
  // The window's height includes the dropped-down list; the closed box is as high as
  // its selection field and frame.
  const int field = std::max(1, bounds.Height - 6);
  // With wParam -1 the message sets the selection field's height; with 0 it sets the list rows'
  // height, shared by all rows in fixed owner draw.
  SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, field);
  if (Handle()) {
    SetWindowPos(Handle(), nullptr, bounds.Left, bounds.Top, bounds.Width,
                 bounds.Height + field * dropDownCount_ + 2, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // RecordBounds is given the closed-box bounds, not the taller window height passed to
  // SetWindowPos.
  RecordBounds(bounds);
}

TColor TColorBox::Selected() const {
  // CB_GETCURSEL gives -1 when no row is selected; then the remembered selected_ is returned,
  // which may be a colour with no row.
  const auto index = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
  if (index < 0 || index >= ItemCount()) return selected_;
  return entries_[static_cast<std::size_t>(index)].Value;
}

void TColorBox::SetSelected(TColor color) {
  selected_ = color;
  int index = -1;
  // The first entry with the colour wins; none found leaves index at -1, which clears the combo
  // box's selection.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].Value == color) {
      index = static_cast<int>(i);
      break;
    }
  }
  SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int TColorBox::ItemCount() const { return static_cast<int>(entries_.size()); }
// Unlike Selected, an index outside 0..ItemCount()-1 is not clamped: at() throws
// std::out_of_range.
TColor TColorBox::Colors(int index) const { return entries_.at(static_cast<std::size_t>(index)).Value; }

void TColorBox::DrawEntry(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  // The background is filled before the index check, so a call with no valid row (itemID -1 while
  // the list is empty or nothing is selected) still paints a blank field.
  FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const int index = static_cast<int>(item.itemID);
  if (index < 0 || index >= ItemCount()) return;
  const TEntry& e = entries_[static_cast<std::size_t>(index)];
  RECT swatch = item.rcItem;
  // The swatch is a square as high as the row; a row 16 high gives a 16 by 16 square, then 14 by
  // 14 after InflateRect trims one pixel per side.
  swatch.right = swatch.left + (swatch.bottom - swatch.top);
  InflateRect(&swatch, -1, -1);
  // clNone and clDefault have no colour of their own and are drawn white; system colours resolve
  // through ColorToRGB to the current system colour.
  const COLORREF color = e.Value == clNone || e.Value == clDefault ? RGB(255, 255, 255) : ColorToRGB(e.Value);
  TBrushHandle brush(CreateSolidBrush(disabled ? GetSysColor(COLOR_BTNFACE) : color));
  FillRect(dc, &swatch, brush.get());
  FrameRect(dc, &swatch, GetSysColorBrush(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  RECT text = item.rcItem;
  // Text starts 4 pixels right of the swatch and runs to the row's right edge.
  text.left = swatch.right + 4;
  TSelectObject font(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(disabled   ? COLOR_GRAYTEXT
                               : selected ? COLOR_HIGHLIGHTTEXT
                                          : COLOR_WINDOWTEXT));
  DrawTextW(dc, e.Name.c_str(), static_cast<int>(e.Name.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // Drawn last so the dotted focus frame lies over the swatch and text of the whole row.
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &item.rcItem);
}

bool TColorBox::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // Same rule as ApplyBounds (design height minus 6, at least 1), so the measured height agrees
    // with the height set there.
    item->itemHeight = static_cast<UINT>(std::max(1, DesignBounds().Height - 6));
    result = TRUE;
    return true;
  }
  if (message == WM_DRAWITEM) {
    DrawEntry(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    result = TRUE;
    return true;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
    // selected_ is updated before the handlers run, so either handler sees the new colour; on each
    // selection change OnClick fires first, then OnChange.
    selected_ = Selected();
    if (OnClick) Fire([&] { OnClick(this); });
    if (OnChange) Fire([&] { OnChange(this); });
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

}  // namespace ui
