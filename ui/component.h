#pragma once
// The base of everything a window description creates: components (named parts of a
// form) and controls (components with a window).
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/colors.h"
#include "ui/events.h"
#include "ui/form_text.h"
#include "ui/geometry.h"
#include "ui/host.h"

namespace ui {

class TLoader;

struct TFontSpec {
  std::wstring Name = L"Tahoma";
  std::int32_t Height = -11;
  TColor Color = clWindowText;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::int32_t Charset = DEFAULT_CHARSET;
  bool operator==(const TFontSpec&) const = default;
};

// A colour value as the system draws it: system colours resolved.
COLORREF ColorToRGB(TColor color);

// The shift state of a mouse message's key flags, and of the keyboard now.
TShiftState MouseShiftState(WPARAM keys);
TShiftState KeyShiftState();

// A window class of the toolkit's own (plain window procedure, arrow cursor, no
// background brush), registered on first use.
const wchar_t* OwnWindowClass(const wchar_t* name, UINT style);

enum class TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TComponent : public TObject {
 public:
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::wstring& Name() const { return name_; }
  // The class named in the description (TCheckBox or TCheckBoxW for a check box).
  const std::wstring& ClassName() const { return className_; }
  // The window the component belongs to, as far as a component may reach it.
  THost& Host() const { return host_; }
  // The component this one is nested in within the description; nullptr for the form.
  TComponent* ParentComponent() const { return parentComponent_; }
  // The form-wide number of the component: its window's control id, its tool button
  // command, its timer id.
  int Id() const { return id_; }

 protected:
  TComponent(THost& host, std::wstring name, std::wstring className);

  friend class TForm;
  friend class TLoader;
  friend class TControl;

  // Applies one description property; false when this class has no such property.
  virtual bool ReadProperty(const TFormProperty& property, TLoader& loader);
  // All properties are read: create the window or resource. Children follow.
  virtual void CreateHandle(TLoader&) {}
  // The whole description is read and every reference between components resolved.
  virtual void Loaded(TLoader&) {}
  // Whether the description may nest `child` inside this component.
  virtual bool CanHold(const TComponent& child) const;
  // Whether any container may hold this component; false for the parts that only their
  // own kind of parent holds (a tool bar's buttons, a page control's pages).
  virtual bool FitsAnyContainer() const { return true; }
  // A notification (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_TIMER, ...) that a window
  // passed on to the component it concerns. True when handled; `result` is returned.
  virtual bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Runs an event handler: only while the form is loaded; an exception goes to the
  // application's handler instead of through the window procedure.
  template <class Fn>
  void Fire(Fn&& fn) const {
    if (!EventsLive()) return;
    try {
      fn();
    } catch (...) {
      ReportException();
    }
  }
  bool EventsLive() const;
  static void ReportException();

 private:
  THost& host_;
  std::wstring name_;
  std::wstring className_;
  TComponent* parentComponent_ = nullptr;
  int id_ = 0;
};

// A component with a window, placed in its parent by alignment or anchors.
class TControl : public TComponent {
 public:
  ~TControl() override;

  HWND Handle() const { return handle_; }
  TControl* Parent() const { return parent_; }
  const std::vector<TControl*>& Controls() const { return controls_; }

  // The place given by the last layout, in the parent's client coordinates.
  TBounds BoundsRect() const { return bounds_; }
  TSize ClientSize() const;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  const std::wstring& Hint() const { return hint_; }
  void SetHint(const std::wstring& hint);
  // Whether the control shows its hint: its own ShowHint, or its parent's.
  bool ShowHint() const;
  // Shows the hint now, at the mouse cursor, through the form's hint window.
  void ActivateHint();
  void CancelHint();

  TAlign Align() const { return align_; }
  TAnchors Anchors() const { return anchors_; }
  const TSizeConstraints& Constraints() const { return constraints_; }
  void SetConstraints(const TSizeConstraints& constraints);
  const TFontSpec& Font() const;
  TColor Color() const;
  // Its own colour from now on (no longer its parent's); repainted where it shows.
  void SetColor(TColor color);
  // The position among its siblings when Tab moves the focus; -1 when not given.
  int TabOrder() const { return tabOrder_; }

  bool Focused() const;
  void SetFocus();
  void Invalidate();
  // Paints the control now, before returning.
  void Repaint();
  // Places the children again from their design places and the current size.
  void Realign();

  // Toolkit internals for the containers that place their children themselves.
  // Moves the window (and whatever belongs to it) to `bounds`.
  virtual void ApplyBounds(const TBounds& bounds);
  // The place in the description, scaled; layout starts from it.
  const TBounds& DesignBounds() const { return design_; }

  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;

 protected:
  // Every control keeps its texts as UTF-16, whatever the system's ANSI code page: the
  // "W" classes of the descriptions are the same controls as the plain ones.
  TControl(THost& host, std::wstring name, std::wstring className);

  struct TWindowParams {
    const wchar_t* WindowClass = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    std::wstring Text;
  };
  virtual TWindowParams WindowParams() = 0;
  // The window exists (its children not yet).
  virtual void AfterCreate(TLoader&) {}
  // The place the window is created at: the description's, scaled.
  virtual TBounds ScaledDesign(TLoader& loader) const;

  bool ReadProperty(const TFormProperty& property, TLoader& loader) override;
  void CreateHandle(TLoader& loader) override;
  bool CanHold(const TComponent& child) const override;
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  virtual bool IsContainer() const { return false; }
  // Whether the window itself paints with its Color, so that a new colour must be drawn.
  virtual bool ShowsOwnColor() const { return true; }
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  // A key press or wheel turn that neither the form nor the control's own handlers
  // took, before the window's own handling sees it; true when it is used up here.
  virtual bool UnclaimedInput(UINT, WPARAM, LPARAM) { return false; }

  virtual void ArrangeChildren();
  virtual TInsets AlignInsets() const { return {}; }
  // Whether a child takes part in ArrangeChildren.
  virtual bool ArrangesChild(const TControl&) const { return true; }

  void SetDesignBounds(const TBounds& bounds) { design_ = bounds; }
  TSize DesignClientSize() const { return designClient_; }
  void SetDesignClientSize(TSize size) { designClient_ = size; }
  void SetHandle(HWND handle);
  // Records the place a control's own ApplyBounds gave its window.
  void RecordBounds(const TBounds& bounds) { bounds_ = bounds; }

  std::wstring WindowText() const;
  void SetWindowString(const std::wstring& text);
  HFONT FontHandle() const;
  // Background brush of the area the control sits on (its parent's colour).
  HBRUSH ParentBrush() const;
  // Fills the whole client area with the brush.
  void FillClient(HDC dc, HBRUSH brush) const;
  COLORREF ParentColorRef() const;
  // Answers WM_CTLCOLOR* for a control drawn on its parent's background.
  LRESULT ColorOnParent(HDC dc) const;
  TBevelKind bevelKind_ = TBevelKind::bkNone;
  TBevelCut bevelInner_ = TBevelCut::bvRaised;
  TBevelCut bevelOuter_ = TBevelCut::bvLowered;
  std::optional<bool> tabStop_;
  int tabOrder_ = -1;

 private:
  friend class TForm;
  // The toolkit's window procedure, put in front of the window's own one.
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Hands a mouse message to the hint window, which decides when to show the hint.
  void RelayToHint(UINT message, WPARAM wParam, LPARAM lParam);
  bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  LRESULT MouseButton(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Key(UINT message, WPARAM wParam, LPARAM lParam);
  int BevelWidth() const;
  void PaintBevel();

  HWND handle_ = nullptr;
  bool hintTool_ = false;
  TControl* parent_ = nullptr;
  std::vector<TControl*> controls_;
  TBounds designRaw_;
  TBounds design_;
  TBounds bounds_;
  TSize designClient_;
  std::optional<TSize> designSizeRaw_;
  TAlign align_ = TAlign::alNone;
  TAnchors anchors_;
  TSizeConstraints constraints_;
  bool visible_ = true;
  bool enabled_ = true;
  std::wstring hint_;
  std::optional<bool> showHint_;
  std::optional<TFontSpec> font_;
  std::optional<TColor> color_;
};

}  // namespace ui
