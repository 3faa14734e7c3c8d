#pragma once
// The controls and components the two programs' window descriptions use.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/picture.h"

namespace ui {

class TImageList;
class TToolBar;
class TPageControl;

// Creates the component for a description class name (TPanel, TCheckBoxW, ...), or
// nullptr when the toolkit has no such class.
std::unique_ptr<TComponent> CreateComponent(TForm& owner, const std::wstring& name,
                                            const std::wstring& className);

class TPanel : public TControl {
 public:
  TPanel(TForm& owner, std::wstring name, std::wstring className);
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
  TGroupBox(TForm& owner, std::wstring name, std::wstring className);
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
  TTabSheet(TForm& owner, std::wstring name, std::wstring className);
  const std::wstring& Caption() const { return caption_; }
  TPageControl* PageControl() const;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void CreateHandle(TLoader& loader) override;
  bool IsContainer() const override { return true; }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring caption_;
};

class TPageControl : public TControl {
 public:
  TPageControl(TForm& owner, std::wstring name, std::wstring className);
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

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsSeparator, tbsDivider };

// A button of a tool bar: no window of its own, the tool bar draws it.
class TToolButton : public TComponent {
 public:
  TToolButton(TForm& owner, std::wstring name, std::wstring className);

  TToolBar* ToolBar() const;
  TToolButtonStyle Style() const { return style_; }
  int ImageIndex() const { return imageIndex_; }
  bool Down() const;
  void SetDown(bool down);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  const std::wstring& Hint() const { return hint_; }
  void SetHint(const std::wstring& hint);
  // The button's place inside its tool bar, as the tool bar lays it out.
  TBounds BoundsRect() const;
  // Runs the button's click handler, as a press of it does.
  void Click();

  TNotifyEvent OnClick;

 protected:
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  friend class TToolBar;
  int CommandIndex() const;
  TBounds designRaw_;
  TToolButtonStyle style_ = TToolButtonStyle::tbsButton;
  int imageIndex_ = -1;
  bool down_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool wrap_ = false;
  std::wstring hint_;
  std::optional<bool> showHint_;
};

class TToolBar : public TControl {
 public:
  TToolBar(TForm& owner, std::wstring name, std::wstring className);
  const std::vector<TToolButton*>& Buttons() const { return buttons_; }
  TImageList* Images() const { return images_; }
  int ButtonWidth() const { return buttonWidth_; }
  int ButtonHeight() const { return buttonHeight_; }

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool CanHold(const TComponent& child) const override;
  bool IsContainer() const override { return true; }
  void Loaded(TLoader& loader) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class TToolButton;
  std::vector<TToolButton*> buttons_;
  TImageList* images_ = nullptr;
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
  int indent_ = 0;
  bool flat_ = false;
  bool transparent_ = false;
  bool wrapable_ = true;
};

class TCheckBox : public TControl {
 public:
  TCheckBox(TForm& owner, std::wstring name, std::wstring className, bool unicode);
  bool Checked() const { return checked_; }
  // Raises OnClick when the state changes, as a click does.
  void SetChecked(bool checked);
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& caption);

  TNotifyEvent OnClick;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  std::wstring caption_;
  bool checked_ = false;
  bool wordWrap_ = false;
  bool leftText_ = false;
};

class TRadioButton : public TControl {
 public:
  TRadioButton(TForm& owner, std::wstring name, std::wstring className, bool unicode);
  bool Checked() const { return checked_; }
  // Checking unchecks the other radio buttons of the same parent and raises OnClick;
  // unchecking raises nothing.
  void SetChecked(bool checked);
  const std::wstring& Caption() const { return caption_; }

  TNotifyEvent OnClick;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  std::wstring caption_;
  bool checked_ = false;
  bool wordWrap_ = false;
};

class TButton : public TControl {
 public:
  TButton(TForm& owner, std::wstring name, std::wstring className, bool unicode);
  const std::wstring& Caption() const { return caption_; }
  bool Default() const { return default_; }
  void Click();

  TNotifyEvent OnClick;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  std::wstring caption_;
  bool default_ = false;
};

// An edit with its label at the left (or above, below, right).
class TLabeledEdit : public TControl {
 public:
  TLabeledEdit(TForm& owner, std::wstring name, std::wstring className);
  std::wstring Text() const;
  // Raises OnChange when the text changes, as typing does.
  void SetText(const std::wstring& text);
  const std::wstring& LabelCaption() const { return labelCaption_; }
  void SetLabelCaption(const std::wstring& caption);
  HWND LabelHandle() const { return label_; }
  // The label's place in the parent's client coordinates.
  TBounds LabelBounds() const { return labelBounds_; }

  TNotifyEvent OnChange;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void ApplyBounds(const TBounds& bounds) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PlaceLabel();
  enum class TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
  std::wstring text_;
  std::wstring labelCaption_;
  TLabelPosition labelPosition_ = TLabelPosition::lpAbove;
  int labelSpacing_ = 3;
  bool border_ = true;
  bool readOnly_ = false;
  int maxLength_ = 0;
  int labelId_ = 0;
  HWND label_ = nullptr;
  TBounds labelBounds_;
};

class TMemo : public TControl {
 public:
  TMemo(TForm& owner, std::wstring name, std::wstring className, bool unicode);
  int LineCount() const;
  std::wstring Line(int index) const;
  void AddLine(const std::wstring& line);
  std::wstring Text() const;
  void SetText(const std::wstring& text);
  void Clear() { SetText(L""); }

  TNotifyEvent OnChange;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  std::vector<std::wstring> lines_;
  int scrollBars_ = 0;  // bit 1 horizontal, bit 2 vertical
  bool wordWrap_ = true;
  bool readOnly_ = false;
  bool wantReturns_ = true;
  bool border_ = true;
};

// An up-down holding a signed 16-bit position inside its range; setting the position
// writes it into the associated edit as decimal text.
class TUpDown : public TControl {
 public:
  TUpDown(TForm& owner, std::wstring name, std::wstring className);
  // The position: the associated edit's text when it is a whole number (clamped into
  // the range), else the last position set.
  std::int16_t Position() const;
  // Takes the low 16 bits of `value` as a signed number and clamps it into the range.
  void SetPosition(std::int32_t value);
  std::int16_t Min() const { return min_; }
  std::int16_t Max() const { return max_; }
  TLabeledEdit* Associate() const { return associate_; }

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void Loaded(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  std::int16_t min_ = 0;
  std::int16_t max_ = 100;
  mutable std::int16_t position_ = 0;
  int increment_ = 1;
  bool wrap_ = false;
  bool arrowKeys_ = true;
  bool horizontal_ = false;
  TLabeledEdit* associate_ = nullptr;
};

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

class TListBox : public TControl {
 public:
  TListBox(TForm& owner, std::wstring name, std::wstring className);
  int Count() const;
  void AddItem(const std::wstring& text);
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
  TListBoxStyle style_ = TListBoxStyle::lbStandard;
  int itemHeight_ = 16;
  bool border_ = true;
  bool integralHeight_ = false;
  std::vector<std::wstring> items_;
  HDC canvas_ = nullptr;
};

// A drop-down list of colours, each shown with a swatch and its name.
class TColorBox : public TControl {
 public:
  TColorBox(TForm& owner, std::wstring name, std::wstring className);
  TColor Selected() const;
  void SetSelected(TColor color);
  int ItemCount() const;
  TColor Colors(int index) const;

  TNotifyEvent OnClick;
  TNotifyEvent OnChange;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void AfterCreate(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void ApplyBounds(const TBounds& bounds) override;

 private:
  struct TEntry {
    TColor Value;
    std::wstring Name;
  };
  void DrawEntry(const DRAWITEMSTRUCT& item);
  std::vector<TEntry> entries_;
  TColor selected_ = clBlack;
  bool standard_ = true, extended_ = true, system_ = true, includeNone_ = false, includeDefault_ = false,
       prettyNames_ = false;
  int dropDownCount_ = 8;
};

// A window for drawing of one's own: OnPaint draws on Canvas().
class TPaintBox : public TControl {
 public:
  TPaintBox(TForm& owner, std::wstring name, std::wstring className);
  // The paint box's device context; valid inside and outside OnPaint.
  HDC Canvas() const;
  int Width() const { return BoundsRect().Width; }
  int Height() const { return BoundsRect().Height; }

  TNotifyEvent OnPaint;

 protected:
  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class TTimer : public TComponent {
 public:
  TTimer(TForm& owner, std::wstring name, std::wstring className);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned milliseconds);

  TNotifyEvent OnTimer;

 protected:
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void Loaded(TLoader& loader) override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void Update();
  bool enabled_ = true;
  bool running_ = false;
  bool loaded_ = false;
  unsigned interval_ = 1000;
};

// An image list of PNG pictures with transparency, each a resource of type "PNG" named
// after the picture in upper case.
class TImageList : public TComponent {
 public:
  TImageList(TForm& owner, std::wstring name, std::wstring className);
  HIMAGELIST Handle() const { return handle_.get(); }
  int Count() const { return static_cast<int>(pictures_.size()); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const TPicture& Picture(int index) const { return pictures_.at(static_cast<std::size_t>(index)); }
  // Draws picture `index` with its transparency at (x, y) at the list's size.
  void Draw(HDC dc, int x, int y, int index) const;

 protected:
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void CreateHandle(TLoader& loader) override;

 private:
  int width_ = 16;
  int height_ = 16;
  std::vector<std::wstring> names_;
  std::vector<int> nameLines_;
  std::vector<TPicture> pictures_;
  TImageListHandle handle_;
};

}  // namespace ui
