#pragma once
// A top-level window built from a stored window description. A form class derives from
// TForm, offers its handlers through a table, reads its description, binds its control
// fields by name and then runs its creation handler:
//
//   TMyForm::TMyForm(int ppi) : TForm(L"TMyForm", ppi) {
//     SetHandlers(BindHandlers(*this, Handlers()));
//     InitFromResource();
//     Bind(L"btnOk", btnOk);
//     DoCreate();
//   }
//   TMyForm::~TMyForm() { DestroyHandle(); }
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/host.h"

namespace ui {

enum class TFormPosition {
  poDesigned,
  poDefault,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};

class TForm : public TControl, public THost {
 public:
  // `className`: the class the description's root object must name.
  TForm(std::wstring className, std::int32_t pixelsPerInch);
  ~TForm() override;

  // Builds the window from the stored description of the form's class
  // (ReadComponentResource); throws when there is none or it is malformed.
  void InitFromResource(HMODULE module = nullptr);
  // Builds the window from a parsed description. Throws FormTextError.
  void ReadDescription(const TFormObject& root);

  TComponent* FindComponent(std::wstring_view name) const;
  // Sets `field` to the component of that name and class; throws when there is none.
  template <class T>
  void Bind(std::wstring_view name, T*& field) {
    field = dynamic_cast<T*>(FindComponent(name));
    if (!field)
      throw std::runtime_error("the window description lacks a suitable component " + MessageText(name));
  }
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }

  void Show();
  // Asks OnClose; unless it answers caNone, ends the application (main form) or hides.
  void Close();
  // Runs OnDestroy (once loaded) and destroys the window; the form object stays.
  void DestroyHandle();
  // Whether events reach the handlers: from DoCreate until DestroyHandle.
  bool IsLoaded() const override { return loaded_; }

  std::wstring Caption() const { return caption_; }
  void SetCaption(const std::wstring& caption);
  std::int32_t PixelsPerInch() const { return pixelsPerInch_; }
  HMODULE ResourceModule() const override { return module_; }
  bool KeyPreview() const { return keyPreview_; }

  // Keys the form handles for its controls, as a dialog does: Tab and Shift+Tab move the
  // focus in tab order, Enter presses the default button. True when the key was used.
  bool DialogKey(const MSG& message);

  // Handlers for window messages the toolkit does not handle itself (WM_DROPFILES).
  void SetMessageHandler(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler);
  // Registers the window as a target for files dropped from the shell.
  void AcceptDroppedFiles(bool accept);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnResize;
  TCloseEvent OnClose;
  TMouseWheelEvent OnMouseWheel;

  // What the components of this form reach of it (see THost).
  int Register(TComponent* component) override;
  TComponent* ComponentById(int id) const override;
  HFONT FontHandle(const TFontSpec& font) override;
  HBRUSH Brush(TColor color) override;
  HWND Window() const override { return Handle(); }
  HWND HintWindow() override;
  void AddHintTool(HWND control, const std::wstring& text) override;
  void UpdateHintTool(HWND control, const std::wstring& text) override;
  void RemoveHintTool(HWND control);
  // Hands the key to OnKeyDown or OnKeyUp when KeyPreview is set.
  bool PreviewKey(const TControl& control, bool down, std::uint16_t& key, TShiftState shift) override;
  // Hands the turn to OnMouseWheel.
  bool PreviewMouseWheel(WPARAM wParam, LPARAM lParam) override;
  bool InMouseWheel() const override { return inWheel_; }
  void SetInMouseWheel(bool inWheel) override { inWheel_ = inWheel; }

 protected:
  void SetHandlers(THandlerBindings handlers) { handlers_ = std::move(handlers); }
  // The value the description is scaled with, when it was not known at construction;
  // only before the window is built.
  void SetPixelsPerInch(std::int32_t pixelsPerInch);
  // The description is read and the fields are bound: events start to reach the
  // handlers, beginning with OnCreate.
  void DoCreate();

  TWindowParams WindowParams() override;
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void CreateHandle(TLoader& loader) override;
  bool IsContainer() const override { return true; }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadChildren(const TFormObject& object, TComponent& parent, TLoader& loader,
                    std::vector<TComponent*>& loadOrder);
  int MeasureTextHeight(const TFontSpec& font);
  void ApplyMinMax(MINMAXINFO& info) const;
  DWORD WindowStyle() const;

  std::wstring className_;
  std::int32_t pixelsPerInch_;
  HMODULE module_ = nullptr;
  THandlerBindings handlers_;
  std::vector<std::unique_ptr<TComponent>> components_;
  std::unordered_map<int, TComponent*> byId_;
  int nextId_ = 1000;
  std::vector<std::pair<TFontSpec, TFontHandle>> fonts_;
  std::vector<std::pair<COLORREF, TBrushHandle>> brushes_;
  std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> messageHandlers_;
  TWindowHandle hintWindow_;

  // Properties of the description's root object.
  std::wstring caption_;
  std::optional<TSize> clientSizeRaw_;
  TFormPosition position_ = TFormPosition::poDefault;
  int borderStyle_ = 2;  // bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin
  bool keyPreview_ = false;
  bool scaledProperty_ = true;
  int textHeight_ = 13;
  bool maximized_ = false;

  bool loaded_ = false;
  bool shown_ = false;
  bool inWheel_ = false;
};

}  // namespace ui
