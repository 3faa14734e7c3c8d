#pragma once
// List boxes, plain or drawn by their owner.
//
// What a window description may set on them, besides what every control takes
// (place, anchors, alignment, size limits, font, colour, tab order, hint, mouse and key
// events; see TControl::ReadProperty):
//   TListBox: Style, ItemHeight, Items.Strings, BorderStyle, IntegralHeight, OnDrawItem, OnMeasureItem,
//   OnClick
// Rows of one height (lbOwnerDrawFixed, lbVirtualOwnerDraw) take the height that OnMeasureItem
// gives the first row, asked once when the program first adds rows, else ItemHeight. The rows of
// lbVirtualOwnerDraw hold nothing: the owner draws each from its own data, and SetCount makes any number of
// them at once, where adding rows one by one to a long list gets slower with every row.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/picture.h"

namespace ui {

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtualOwnerDraw };

class TListBox : public TControl {
 public:
  TListBox(THost& host, std::wstring name, std::wstring className);
  int Count() const;
  void AddItem(const std::wstring& text);
  // Makes the list hold `count` rows; new rows are empty.
  void SetCount(int count);
  void Clear();
  int ItemIndex() const;
  void SetItemIndex(int index);
  // Swaps two items; the selection moves with the item it was on.
  void ExchangeItems(int index1, int index2);
  RECT ItemRect(int index) const;
  // The item under a point of the client area, or -1 (existing items only).
  int ItemAtPos(POINT point) const;
  // Suspends repainting while items are added; EndUpdate repaints.
  void BeginUpdate();
  void EndUpdate();
  // Draws again, before returning, the items in view for which `stale` holds.
  void RedrawItems(const std::function<bool(int index)>& stale);
  // The device context of the row being drawn, inside OnDrawItem only.
  HDC Canvas() const { return canvas_; }
  int ItemHeight() const { return itemHeight_; }

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  TNotifyEvent OnClick;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  int TopIndex() const;
  bool Virtual() const { return style_ == TListBoxStyle::lbVirtualOwnerDraw; }
  std::wstring ItemText(int index) const;
  void MeasureRowsOnce();
  TListBoxStyle style_ = TListBoxStyle::lbStandard;
  int itemHeight_ = 16;
  bool border_ = true;
  bool integralHeight_ = false;
  bool rowsMeasured_ = false;
  std::vector<std::wstring> items_;
  HDC canvas_ = nullptr;
};

}  // namespace ui
