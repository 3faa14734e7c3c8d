#pragma once
// The editor's main window: the view switch, the object list and the property panel of
// the selected object at the left; the file tool bar, the preview, the drawing options
// and the preview toggles at the right.
#include <windows.h>
// These need windows.h before them.
#include <shellapi.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/layout_algorithm.h"
#include "editor/object_rows.h"
#include "editor/preview_mouse.h"
#include "editor/skin_colors.h"
#include "editor/skin_module.h"
#include "layout/display_objects.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/picture.h"

namespace editor {

class TNimbrelEditorForm : public ui::TForm {
 public:
  // Builds the window from its stored description (chosen by ReadFormResourceHook when
  // the program has set it) at `pixelsPerInch`, then runs FormCreate.
  explicit TNimbrelEditorForm(std::int32_t pixelsPerInch);
  ~TNimbrelEditorForm() override;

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

  // The window's own life.
  void FormCreate(ui::TObject* Sender);
  void SetMinimumWidths();
  void FormResize(ui::TObject* Sender);
  void FormDestroy(ui::TObject* Sender);

  // The preview: its paint pass, the skin's picture module and colours, and the
  // handlers of the preview's own controls.
  void RepaintPreview();
  // kGraphModuleLoaded, kGraphModuleMissing or kGraphModulePathTooLong (skin_module.h).
  std::int16_t LoadGraphModule(const std::wstring& FileName);
  // LoadGraphModule for the file commands: the module is loaded beside the one the
  // preview draws with, and takes its place only through KeepNewGraphModule, once the
  // layout it belongs to is open; DropNewGraphModule releases it.
  std::int16_t LoadNewGraphModule(const std::wstring& FileName);
  void KeepNewGraphModule();
  void DropNewGraphModule();
  void LoadSkinColors(const std::wstring& FileName);
  // Fills Picture with the module's picture Id (or the fallback picture); leaves it as it
  // was when no module is loaded.
  void LoadSkinPicture(ui::TPicture& Picture, std::uint16_t Id);
  // String Id of the module (cut to 4095 characters); empty without a module.
  void LoadModuleString(std::uint16_t Id, std::wstring& S);
  void pbDrawingAreaPaint(ui::TObject* Sender);
  void btnMagicClick(ui::TObject* Sender);
  void cbShowMoreContactClick(ui::TObject* Sender);
  void cbDrawFrameClick(ui::TObject* Sender);
  void tbBaloonSignClick(ui::TObject* Sender);
  void tbEventSignClick(ui::TObject* Sender);
  void chBlinkClick(ui::TObject* Sender);
  void TimerTimer(ui::TObject* Sender);
  // One paint pass into the off-screen bitmap of the paint box's size, every drawn
  // object's Bounds stored; nullptr while no picture module is loaded or no layout is
  // open. The bitmap stays valid until the next pass.
  const ui::TBitmap32* RenderPreview();
  // What the placement reads of the window now: the paint box's size, the open layout
  // and the preview toggles.
  TLayoutInputs PreviewLayoutInputs() const;
  // Lays out object I of the current view, stores its Bounds and draws it moved down
  // by Offset, with the selection marks when Selected; Contact is the pass's contact
  // rectangle, Walk gives the free areas of the entry's objects in list order.
  void PaintObject(HDC Canvas, layout::TDisplayObjects& Objects, std::int32_t I, bool Selected,
                   std::int32_t Offset, const layout::TRect& Contact, const TLayoutInputs& Inputs,
                   TFreeAreaWalk& Walk);
  void TileBackground(HDC Canvas);
  // Forgets the decoded pictures of the loaded module (they are decoded again on use),
  // and so which rows of the object list are known to show them.
  void DropSkinPictures();

  TSkinColors FSkinColors;

 private:
  // Decoded pictures of the loaded module by id: none for "leave the picture as it
  // was" (neither the id nor the fallback), an empty picture for bytes that are no PNG.
  std::map<std::uint16_t, std::optional<ui::TPicture>> FSkinPictures;
  const std::optional<ui::TPicture>& SkinPicture(std::uint16_t Id);
  // Bitmaps reused from pass to pass: a new bitmap costs far more under Wine than
  // clearing an old one. Nothing drawn depends on what they held before.
  std::unique_ptr<ui::TBitmap32> FPreviewBitmap;
  std::map<std::pair<int, int>, std::unique_ptr<ui::TBitmap32>> FWorkImages;
  ui::TBitmap32& WorkImage(int Width, int Height);
  // Each picture drawn so far (decoded skin pictures and image-list pictures, which live
  // as long as the window or the module), ready to blend.
  std::map<const ui::TPicture*, std::unique_ptr<ui::TAlphaImage>> FAlphaImages;
  const ui::TAlphaImage& AlphaImage(const ui::TPicture& Picture);
  // What each row of the object list showed when it was last drawn, by position; a
  // row is drawn again only when its object no longer looks so.
  std::map<int, TRowLook> FDrawnRows;
  // The picture of a row's kind icon ready to blend, or none (the square keeps the
  // row's background).
  const ui::TAlphaImage* RowIconImage(const TRowIcon& Icon);
  // Draws again, at once, the rows in view whose objects changed since they were drawn.
  void RepaintChangedRows();

 public:
  // The object list, the property panel, editing and the file commands.
  bool IsCompactView() const;
  void FillObjectList(bool Compact);
  void ShowObjectProps();
  void ApplyObjectProps();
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
  // False when the user cancelled the question about unsaved changes, or answered Yes and
  // the layout was not saved after all.
  bool TestSaveFile();
  // True when the file became the open layout.
  bool OpenFile(const std::wstring& FileName);

  // What the list, the editing handlers and the file commands ask the user, and the skin
  // module they load: the window's own dialogs and loader unless a test replaces them.
  // A question owned by the window, captioned "Nimbrel Editor"; `buttons` as for
  // MessageBoxW (MB_YESNO, MB_YESNOCANCEL); the answer IDYES, IDNO or IDCANCEL.
  std::function<int(const std::wstring& text, UINT buttons)> AskUser =
      [this](const std::wstring& text, UINT buttons) { return ShowQuestion(text, buttons); };
  // A plain message with the application title as caption and an OK button.
  std::function<void(const std::wstring& text)> TellUser = [](const std::wstring& text) { ShowPlain(text); };
  // The "Confirm" dialog with Yes and No.
  std::function<int(const std::wstring& text)> ConfirmUser = [](const std::wstring& text) {
    return ShowConfirmation(text);
  };
  // The open (save = false) or save dialog for layout files; nothing when cancelled.
  std::function<std::optional<std::wstring>(bool save)> ChooseFileName = [this](bool save) {
    return ShowFileDialog(save);
  };
  // LoadNewGraphModule: kGraphModuleLoaded (0) when the module is loaded and signed.
  std::function<std::int16_t(const std::wstring& fileName)> OpenGraphModule =
      [this](const std::wstring& fileName) { return LoadNewGraphModule(fileName); };
  // The defaults of the seams above.
  int ShowQuestion(const std::wstring& text, UINT buttons);
  static void ShowPlain(const std::wstring& text);
  static int ShowConfirmation(const std::wstring& text);
  std::optional<std::wstring> ShowFileDialog(bool save);

  // The preview mouse: selection, dragging and wheel sizing.
  void FormKeyDown(ui::TObject* Sender, std::uint16_t& Key, ui::TShiftState Shift);
  void FormMouseWheel(ui::TObject* Sender, ui::TShiftState Shift, int WheelDelta, POINT MousePos,
                      bool& Handled);
  void pbDrawingAreaMouseDown(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift, int X,
                              int Y);
  void pbDrawingAreaMouseMove(ui::TObject* Sender, ui::TShiftState Shift, int X, int Y);
  void pbDrawingAreaMouseUp(ui::TObject* Sender, ui::TMouseButton Button, ui::TShiftState Shift, int X,
                            int Y);
  // Dragging, DragStartCursor, DragLastCursor and DragStartOffset of the drag with the
  // left button; idle at start.
  TDragState FDrag;

  // The window's own fields.
  std::unique_ptr<layout::TDisplayObjects> FObjects;  // the open layout, or none
  std::wstring FFileName;
  bool FUpdating = false;
  HMODULE FGraphModule = nullptr;
  bool FBlinkOn = false;

 private:
  TDataModule FNewGraphModule;  // loaded by a file command, not yet kept
  void BindControls();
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
