#pragma once
// The editor's main window: the view switch, the object list and the property panel of
// the selected object at the left; the file tool bar, the preview, the drawing options
// and the preview toggles at the right.
#include <windows.h>
// These need windows.h before them.
#include <shellapi.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "editor/layout_algorithm.h"
#include "editor/layout_document.h"
#include "editor/object_rows.h"
#include "editor/preview_mouse.h"
#include "editor/preview_renderer.h"
#include "layout/display_objects.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/picture.h"

namespace editor {

class TNimbrelEditorForm : public ui::TForm, private TLayoutWindow {
 public:
  // Builds the window from its stored description (chosen by ReadFormResourceHook when
  // the program has set it) at `pixelsPerInch`, then runs FormCreate.
  explicit TNimbrelEditorForm(std::int32_t pixelsPerInch);
  ~TNimbrelEditorForm() override;

  // The window's own life.
  void FormCreate(ui::TObject* Sender);
  void SetMinimumWidths();
  void FormResize(ui::TObject* Sender);
  void FormDestroy(ui::TObject* Sender);

  // The open layout and its file commands, and the preview's renderer with the skin's
  // picture module and colours; tests replace their seams and read their state.
  TLayoutDocument& Document() { return FDocument; }
  TPreviewRenderer& Renderer() { return *FRenderer; }

  // The preview: its paint pass and the handlers of the preview's own controls.
  void RepaintPreview() override;
  // One paint pass of the window as it stands (TPreviewRenderer::Render).
  const ui::TBitmap32* RenderPreview();
  // What the placement reads of the window now: the paint box's size, the open layout
  // and the preview toggles.
  TLayoutInputs PreviewLayoutInputs() const;
  void LoadSkinColors(const std::wstring& FileName) override;
  void pbDrawingAreaPaint(ui::TObject* Sender);
  void btnMagicClick(ui::TObject* Sender);
  void cbShowMoreContactClick(ui::TObject* Sender);
  void cbDrawFrameClick(ui::TObject* Sender);
  void tbBaloonSignClick(ui::TObject* Sender);
  void tbEventSignClick(ui::TObject* Sender);
  void chBlinkClick(ui::TObject* Sender);
  void TimerTimer(ui::TObject* Sender);
  // Whether the event picture shows in the blink (the timer switches it).
  bool BlinkOn() const { return FBlinkOn; }

  // The object list, the property panel, editing and the file commands.
  bool IsCompactView() const;
  void FillObjectList(bool Compact);
  void ShowObjectProps();
  void ApplyObjectProps();
  // Whether the panel is being filled (its controls' events then write nothing).
  bool Updating() const { return FUpdating; }
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
  void FormShow(ui::TObject* Sender);
  void pcConfigsChange(ui::TObject* Sender);
  void cbShowDelimClick(ui::TObject* Sender);
  void tbFullCopyClick(ui::TObject* Sender);
  void ToolButton2Click(ui::TObject* Sender);
  void leContactHeightChange(ui::TObject* Sender);
  void lbObjectsDrawItem(ui::TObject* Control, int Index, RECT Rect, ui::TOwnerDrawState State);
  void lbObjectsMeasureItem(ui::TObject* Control, int Index, int& Height);
  void lbObjectsMouseDown(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift, int X, int Y);
  void lbObjectsMouseMove(ui::TObject* Sender, ui::TShiftState Shift, int X, int Y);
  void lbObjectsKeyDown(ui::TObject* Sender, std::uint16_t& Key, ui::TShiftState Shift);
  void lbObjectsKeyUp(ui::TObject* Sender, std::uint16_t& Key, ui::TShiftState Shift);
  // The list has moved its selection itself (a navigation key, the end of a press).
  void lbObjectsClick(ui::TObject* Sender);
  void tbMoveUpClick(ui::TObject* Sender);
  void tbMoveDownClick(ui::TObject* Sender);
  void chFullFixedClick(ui::TObject* Sender);
  void cbVisibleClick(ui::TObject* Sender);
  void tbNewClick(ui::TObject* Sender);
  void tbOpenClick(ui::TObject* Sender);
  void tbSaveClick(ui::TObject* Sender);
  void tbSaveAsClick(ui::TObject* Sender);
  void WMDropFiles(HDROP Drop);

  // The preview mouse: selection, dragging and wheel sizing.
  void FormKeyDown(ui::TObject* Sender, std::uint16_t& Key, ui::TShiftState Shift);
  void FormMouseWheel(ui::TObject* Sender, ui::TShiftState Shift, int WheelDelta, POINT MousePos,
                      bool& Handled);
  void pbDrawingAreaMouseDown(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift, int X,
                              int Y);
  void pbDrawingAreaMouseMove(ui::TObject* Sender, ui::TShiftState Shift, int X, int Y);
  void pbDrawingAreaMouseUp(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift, int X,
                            int Y);
  // The drag with the left button; idle at start.
  TDragState& Drag() { return FDrag; }

 private:
  // Controls, one field per control of the description.
  ui::TPanel* pnProps = nullptr;
  ui::TGroupBox* GroupBox1 = nullptr;
  ui::TRadioButton* rbFull = nullptr;
  ui::TRadioButton* rbCompact = nullptr;
  ui::TCheckBox* cbShowDelim = nullptr;
  ui::TToolBar* tbCfg = nullptr;
  ui::TToolButton* tbCopy = nullptr;
  ui::TToolButton* tbDefault = nullptr;
  ui::TLabeledEdit* leContactHeight = nullptr;
  ui::TUpDown* udContactHeight = nullptr;
  ui::TListBox* lbObjects = nullptr;
  ui::TToolBar* tbObjectIndexes = nullptr;
  ui::TToolButton* tbMoveUp = nullptr;
  ui::TToolButton* tbMoveDown = nullptr;
  ui::TCheckBox* cbFixed = nullptr;
  ui::TPageControl* pcCoords = nullptr;
  ui::TTabSheet* tsCoords = nullptr;
  ui::TLabeledEdit* leLeftOffset = nullptr;
  ui::TUpDown* udLeft = nullptr;
  ui::TCheckBox* cbLeftRelative = nullptr;
  ui::TCheckBox* cbOffsetFromLeft = nullptr;
  ui::TLabeledEdit* leTop = nullptr;
  ui::TUpDown* udTop = nullptr;
  ui::TCheckBox* cbTopRelative = nullptr;
  ui::TCheckBox* cbOffsetFromTop = nullptr;
  ui::TLabeledEdit* leWidth = nullptr;
  ui::TUpDown* udWidth = nullptr;
  ui::TCheckBox* cbWidthRelative = nullptr;
  ui::TLabeledEdit* leHeight = nullptr;
  ui::TUpDown* udHeight = nullptr;
  ui::TCheckBox* cbHeightRelative = nullptr;
  ui::TTabSheet* tsPushBounds = nullptr;
  ui::TLabeledEdit* lePushLeft = nullptr;
  ui::TUpDown* udPushLeft = nullptr;
  ui::TCheckBox* cbPushRelative = nullptr;
  ui::TCheckBox* cbPushOffsetFromLeft = nullptr;
  ui::TLabeledEdit* lePushTop = nullptr;
  ui::TUpDown* udPushTop = nullptr;
  ui::TCheckBox* cbPushTopRelative = nullptr;
  ui::TCheckBox* cbPushOffsetFromTop = nullptr;
  ui::TLabeledEdit* lePushWidth = nullptr;
  ui::TUpDown* udPushWidth = nullptr;
  ui::TCheckBox* cbPushWidthRelative = nullptr;
  ui::TLabeledEdit* lePushHeight = nullptr;
  ui::TUpDown* udPushHeight = nullptr;
  ui::TCheckBox* cbPushHeightRelative = nullptr;
  ui::TGroupBox* gbBools = nullptr;
  ui::TCheckBox* cbVisible = nullptr;
  ui::TCheckBox* cbPushBoundaries = nullptr;
  ui::TCheckBox* cbIgnorePushedBoundaries = nullptr;
  ui::TCheckBox* cbMultLine = nullptr;
  ui::TPanel* pnDrawingBoard = nullptr;
  ui::TToolBar* tbMenu = nullptr;
  ui::TToolButton* tbNew = nullptr;
  ui::TToolButton* tbOpen = nullptr;
  ui::TToolButton* tbSave = nullptr;
  ui::TToolButton* tbSaveAs = nullptr;
  ui::TToolButton* btnMagic = nullptr;
  ui::TCheckBox* cbShowMoreContact = nullptr;
  ui::TPaintBox* pbDrawingArea = nullptr;
  ui::TPanel* panelS = nullptr;
  ui::TCheckBox* cbDrawFrame = nullptr;
  ui::TColorBox* colorFrame = nullptr;
  ui::TCheckBox* chDrawCurrentFree = nullptr;
  ui::TColorBox* colorCurFree = nullptr;
  ui::TCheckBox* chDrawNextFree = nullptr;
  ui::TColorBox* colorNextFree = nullptr;
  ui::TToolBar* tbActions = nullptr;
  ui::TToolButton* tbShowAvatar = nullptr;
  ui::TToolButton* tbAuthSigns = nullptr;
  ui::TToolButton* tbAdditionalIconsSigns = nullptr;
  ui::TToolButton* tbPhoneSign = nullptr;
  ui::TToolButton* tbClientSign = nullptr;
  ui::TToolButton* tbBaloonSign = nullptr;
  ui::TToolButton* tbEventSign = nullptr;
  ui::TCheckBox* chBlink = nullptr;
  ui::TToolButton* tbXstPicSign = nullptr;
  ui::TToolButton* tbSubCounter = nullptr;
  ui::TToolButton* tbPluginSigns = nullptr;
  ui::TTimer* Timer = nullptr;
  ui::TImageList* ilMenuToolbarImages = nullptr;
  ui::TImageList* ilToolBar = nullptr;
  ui::TImageList* ilList = nullptr;
  ui::TImageList* ilPlugImages = nullptr;

  // What the document's commands show of the layout they open or create.
  void LayoutReplaced(bool Opened) override;
  void FileNameChanged() override;
  void ModifiedChanged(bool Modified) override;
  // The defaults of the document's seams: the window's own dialogs.
  int ShowQuestion(const std::wstring& text, UINT buttons);
  static void ShowPlain(const std::wstring& text);
  static int ShowConfirmation(const std::wstring& text);
  std::optional<std::wstring> ShowFileDialog(bool save);
  void BindControls();
  // The pass as the window's controls ask for it now.
  TPreviewPass PreviewPass();

  layout::TDisplayObjects* Objects() const { return FDocument.Objects(); }
  TLayoutDocument FDocument{*this};
  std::unique_ptr<TPreviewRenderer> FRenderer;  // made once the image lists are bound
  bool FUpdating = false;
  bool FBlinkOn = false;
  TDragState FDrag;
  // What each row of the object list showed when it was last drawn, by position; a
  // row is drawn again only when its object no longer looks so.
  std::map<int, TRowLook> FDrawnRows;
  // Draws again, at once, the rows in view whose objects changed since they were drawn.
  void RepaintChangedRows();
  // The object at the list's selection, or none when nothing is selected or the view
  // no longer holds that position.
  layout::TDisplayObject* SelectedObject();
  // The object the property panel shows, set whenever the panel is filled. The panel is
  // written only into this object: one it was not filled from keeps its values.
  const layout::TDisplayObject* FShownObject = nullptr;
  // Writes the panel into O, the object it shows (for a locked O only the view's entry
  // height, and the panel shows O's stored values again).
  void WritePanel(layout::TDisplayObject& O);
  // Moves the selected object By positions within its view, the selection with it.
  void MoveSelectedObject(int By);
};

// The one main window while it exists.
extern TNimbrelEditorForm* NimbrelEditorForm;

}  // namespace editor
