// List boxes, plain or drawn by their owner.
#include "ui/list_box.h"

#include <algorithm>

#include "ui/loader.h"

namespace ui {

// ---------------------------------------------------------------------------------
// TListBox

TListBox::TListBox(THost& host, std::wstring name, std::wstring className)
    : TControl(host, std::move(name), std::move(className)) {
  // List boxes take part in the tab order unless the description says otherwise.
  tabStop_ = true;
}

TControl::TWindowParams TListBox::WindowParams() {
  DWORD style = LBS_NOTIFY | WS_VSCROLL;
  if (!integralHeight_) style |= LBS_NOINTEGRALHEIGHT;
  if (style_ == TListBoxStyle::lbOwnerDrawFixed) style |= LBS_OWNERDRAWFIXED;
  if (style_ == TListBoxStyle::lbOwnerDrawVariable) style |= LBS_OWNERDRAWVARIABLE;
  // A virtual list always gets LBS_OWNERDRAWFIXED | LBS_NODATA, so its rows store nothing. Every
  // other style gets LBS_HASSTRINGS, so owner-drawn rows still keep the text that ItemText reads.
  style |= Virtual() ? LBS_OWNERDRAWFIXED | LBS_NODATA : LBS_HASSTRINGS;
  // WS_EX_CLIENTEDGE is used only when BorderStyle is bsSingle (index 1).
  return {WC_LISTBOXW, style, border_ ? static_cast<DWORD>(WS_EX_CLIENTEDGE) : 0u, {}};
}

bool TListBox::ReadProperty(const TFormProperty& p, TLoader& loader) {
  const std::wstring& n = p.Name;
  if (SameName(n, L"Style")) {
    style_ = static_cast<TListBoxStyle>(loader.Choice(
        p, {L"lbStandard", L"lbOwnerDrawFixed", L"lbOwnerDrawVariable", L"lbVirtualOwnerDraw"}));
  } else if (SameName(n, L"ItemHeight")) {
    itemHeight_ = loader.Int(p);
  } else if (SameName(n, L"Items.Strings")) {
    // The strings wait in items_ until AfterCreate adds them to the window.
    items_.clear();
    for (const std::wstring& item : loader.Strings(p)) items_.push_back(item);
  } else if (SameName(n, L"BorderStyle")) {
    border_ = loader.Choice(p, {L"bsNone", L"bsSingle"}) == 1;
  } else if (SameName(n, L"IntegralHeight")) {
    integralHeight_ = loader.Bool(p);
  } else if (SameName(n, L"OnDrawItem")) {
    loader.BindEvent(OnDrawItem, p);
  } else if (SameName(n, L"OnMeasureItem")) {
    loader.BindEvent(OnMeasureItem, p);
  } else if (SameName(n, L"OnClick")) {
    loader.BindEvent(OnClick, p);
  } else {
    return TControl::ReadProperty(p, loader);
  }
  return true;
}

void TListBox::AfterCreate(TLoader& loader) {
  // The height is scaled from design pixels once here. Lists of variable height skip
  // LB_SETITEMHEIGHT because each of their rows is measured through WM_MEASUREITEM.
  itemHeight_ = loader.Scale(itemHeight_);
  if (style_ != TListBoxStyle::lbOwnerDrawVariable) SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, itemHeight_);
  std::vector<std::wstring> items;
  // The swap moves the description's strings out, so items_ ends up empty.
  items.swap(items_);
  for (const std::wstring& item : items) AddItem(item);
}

int TListBox::Count() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0)); }

// Asks OnMeasureItem for row 0 only once per list, and only for one-height styles. A call made
// before events are live (as from AfterCreate) returns without setting rowsMeasured_, so the first
// later AddItem or SetCount asks.
void TListBox::MeasureRowsOnce() {
  const bool oneHeight =
      style_ == TListBoxStyle::lbOwnerDrawFixed || style_ == TListBoxStyle::lbVirtualOwnerDraw;
  // Events reach the owner only once the form is built, after the description's items.
  if (rowsMeasured_ || !oneHeight || !OnMeasureItem || !EventsLive()) return;
  // The flag is set before Fire, so a handler that adds rows does not ask again.
  rowsMeasured_ = true;
  int height = itemHeight_;
  Fire([&] { OnMeasureItem(this, 0, height); });
  // LB_SETITEMHEIGHT takes at most 255, so a handler's 300 becomes 255 and its 0 becomes 1.
  itemHeight_ = std::clamp(height, 1, 255);
  SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, itemHeight_);
}

void TListBox::AddItem(const std::wstring& text) {
  MeasureRowsOnce();
  if (Virtual()) {
    // A virtual row holds no data, so the text is not passed.
    SendMessageW(Handle(), LB_ADDSTRING, 0, 0);
    return;
  }
  SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TListBox::SetCount(int count) {
  // A negative count counts as 0. Otherwise, a list of 5 rows set to 3 deletes row 4, then row 3.
  count = std::max(count, 0);
  MeasureRowsOnce();
  if (Virtual()) {
    SendMessageW(Handle(), LB_SETCOUNT, static_cast<WPARAM>(count), 0);
    return;
  }
  for (int i = Count(); i < count; ++i) AddItem(L"");
  for (int i = Count(); i > count; --i)
    SendMessageW(Handle(), LB_DELETESTRING, static_cast<WPARAM>(i - 1), 0);
}

std::wstring TListBox::ItemText(int index) const {
  if (Virtual()) return {};
  // LB_GETTEXTLEN gives LB_ERR (-1) for a bad index, which is clamped to 0 and yields an empty
  // string. The buffer is one longer for the terminating null.
  const auto length = SendMessageW(Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  std::wstring s(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
  SendMessageW(Handle(), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
  return s;
}

void TListBox::Clear() { SendMessageW(Handle(), LB_RESETCONTENT, 0, 0); }

int TListBox::ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0)); }

void TListBox::SetItemIndex(int index) {
  SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TListBox::ExchangeItems(int index1, int index2) {
  const int count = Count();
  if (index1 < 0 || index2 < 0 || index1 >= count || index2 >= count || index1 == index2) return;
  const int selected = ItemIndex();
  const int low = std::min(index1, index2), high = std::max(index1, index2);
  // The selection is read before any row is removed, because deleting and inserting rows can
  // change it.
  if (Virtual()) {
    // The rows hold nothing to swap; their owner draws them from data it swapped.
    for (const int i : {low, high}) {
      const RECT r = ItemRect(i);
      InvalidateRect(Handle(), &r, TRUE);
    }
  } else {
    // The higher row is replaced first so that the lower index does not shift. For example,
    // swapping 0 and 2 in A,B,C goes A,B,A, then B,A, then C,B,A.
    const std::wstring lowText = ItemText(low), highText = ItemText(high);
    SendMessageW(Handle(), LB_DELETESTRING, static_cast<WPARAM>(high), 0);
    SendMessageW(Handle(), LB_INSERTSTRING, static_cast<WPARAM>(high),
                 reinterpret_cast<LPARAM>(lowText.c_str()));
    SendMessageW(Handle(), LB_DELETESTRING, static_cast<WPARAM>(low), 0);
    SendMessageW(Handle(), LB_INSERTSTRING, static_cast<WPARAM>(low),
                 reinterpret_cast<LPARAM>(highText.c_str()));
  }
  // The selection is always set again afterwards; -1 (no selection) stays cleared.
  if (selected == low)
    SetItemIndex(high);
  else if (selected == high)
    SetItemIndex(low);
  else
    SetItemIndex(selected);
}

RECT TListBox::ItemRect(int index) const {
  // r starts zeroed, so a failed query gives an empty rectangle.
  RECT r{};
  SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

int TListBox::TopIndex() const { return static_cast<int>(SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0)); }

int TListBox::ItemAtPos(POINT point) const {
  const int count = Count();
  if (count <= 0) return -1;
  // The items lie stacked from the top one in view: walk from it towards the point
  // rather than through a list that may hold many thousands.
  int i = std::clamp(TopIndex(), 0, count - 1);
  RECT r = ItemRect(i);
  while (point.y < r.top && i > 0) r = ItemRect(--i);
  while (point.y >= r.bottom && i + 1 < count) r = ItemRect(++i);
  return PtInRect(&r, point) ? i : -1;
}

// Redrawing stays off until EndUpdate; the calls are not counted, so one EndUpdate turns it back
// on after any number of BeginUpdate.
void TListBox::BeginUpdate() { SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0); }

void TListBox::EndUpdate() {
  SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  // Rows changed while redrawing was off were never painted, so the whole client area is
  // invalidated.
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TListBox::RedrawItems(const std::function<bool(int index)>& stale) {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int count = Count();
  // The walk stops at the first row starting below the client area, so only rows in view are
  // tested.
  for (int i = std::max(TopIndex(), 0); i < count; ++i) {
    const RECT r = ItemRect(i);
    if (r.top >= client.bottom) break;
    if (stale(i)) InvalidateRect(Handle(), &r, TRUE);
  }
  // UpdateWindow paints the invalidated rows before RedrawItems returns.
  UpdateWindow(Handle());
}

bool TListBox::Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    int height = itemHeight_;
    // Every row is measured with itemHeight_ as the default, which the handler may change for the
    // row given by itemID.
    if (OnMeasureItem) Fire([&] { OnMeasureItem(this, static_cast<int>(item->itemID), height); });
    item->itemHeight = static_cast<UINT>(std::clamp(height, 1, 255));
    result = TRUE;
    return true;
  }
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    HDC dc = item->hDC;
    // Wine's list asks for every item in view on each paint, also where only one row
    // was invalidated; an item wholly outside the area being painted would not show.
    if (!RectVisible(dc, &item->rcItem)) {
      result = TRUE;
      return true;
    }
    // The colours below are set before the handler runs, so text it draws gets the selection
    // colours too.
    const TOwnerDrawState state{(item->itemState & ODS_SELECTED) != 0, (item->itemState & ODS_FOCUS) != 0,
                                (item->itemState & ODS_DISABLED) != 0};
    // The control's font is selected for this item only; the previous one is restored when the
    // message is done.
    TSelectObject font(dc, FontHandle());
    SetBkColor(dc, GetSysColor(state.Selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(state.Selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int index = static_cast<int>(item->itemID);
    // itemID is -1 when the list is empty and only the focus is drawn. canvas_ is set only around
    // the handler, so Canvas() gives nullptr anywhere else.
    if (index >= 0 && OnDrawItem) {
      canvas_ = dc;
      Fire([&] { OnDrawItem(this, index, item->rcItem, state); });
      canvas_ = nullptr;
    } else {
      // Default drawing fills the row and draws its text as one line, 2 pixels in from the left,
      // with & shown as is.
      FillRect(dc, &item->rcItem, GetSysColorBrush(state.Selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      if (index >= 0) {
        const std::wstring text = ItemText(index);
        RECT r = item->rcItem;
        r.left += 2;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
    }
    // The focus rectangle is drawn after the handler as well, so the handler draws none of its
    // own.
    if (state.Focused) DrawFocusRect(dc, &item->rcItem);
    result = TRUE;
    return true;
  }
  // Any selection change fires OnClick, from the keyboard too; every other command goes on to
  // TControl.
  if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) {
    if (OnClick) Fire([&] { OnClick(this); });
    result = 0;
    return true;
  }
  return TControl::Notify(message, wParam, lParam, result);
}

}  // namespace ui
