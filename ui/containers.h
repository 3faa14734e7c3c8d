#pragma once
// Panels, group boxes, and page controls with their pages: the controls that hold others.
//
// What a window description may set on them, besides what every control takes
// (place, anchors, alignment, size limits, font, colour, tab order, hint, mouse and key
// events; see TControl::ReadProperty):
//   TPanel: Caption, BevelOuter, BevelInner, BevelWidth, BorderWidth, Alignment, FullRepaint
//   TGroupBox: Caption
//   TTabSheet and TPageControl: Caption, ImageIndex, PageIndex, TabVisible, ActivePage, OnChange, OnChanging,
//   TabIndex
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/picture.h"

namespace ui {

class TPageControl;
class TTabSheet;

class TPanel : public TControl {
 public:
  TPanel(THost& host, std::wstring name, std::wstring className);
  const std::wstring& Caption() const { return caption_; }

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  bool IsContainer() const override { return true; }
  TInsets AlignInsets() const override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);
  std::wstring caption_;
  TBevelCut outer_ = TBevelCut::bvRaised;
  TBevelCut inner_ = TBevelCut::bvNone;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
};

class TGroupBox : public TControl {
 public:
  TGroupBox(THost& host, std::wstring name, std::wstring className);
  const std::wstring& Caption() const { return caption_; }

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  bool IsContainer() const override { return true; }
  TInsets AlignInsets() const override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);
  std::wstring caption_;
};

// A page of a page control; the page control gives it its place.
class TTabSheet : public TControl {
 public:
  TTabSheet(THost& host, std::wstring name, std::wstring className);
  const std::wstring& Caption() const { return caption_; }
  TPageControl* PageControl() const;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void CreateHandle(TLoader& loader) override;
  bool FitsAnyContainer() const override { return false; }
  bool IsContainer() const override { return true; }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring caption_;
};

class TPageControl : public TControl {
 public:
  TPageControl(THost& host, std::wstring name, std::wstring className);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
  TTabSheet* ActivePage() const { return active_; }
  // Shows the page without raising OnChange, as a program change does not.
  void SetActivePage(TTabSheet* page);

  TNotifyEvent OnChange;
  TChangingEvent OnChanging;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  bool CanHold(const TComponent& child) const override;
  bool IsContainer() const override { return true; }
  void Loaded(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void ArrangeChildren() override;

 private:
  friend class TTabSheet;
  void AddPage(TTabSheet* page);
  TBounds DisplayRect() const;
  TTabSheet* active_ = nullptr;
  std::vector<TTabSheet*> pages_;
};

}  // namespace ui
