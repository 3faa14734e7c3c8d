/*
 * Builds the editor's main window. The constructor first registers the event handlers by the names
 * the stored description uses and reads that description. It then binds each control field by
 * name, creates the preview renderer over two of the image lists, and routes the document's
 * questions, file dialogs and picture-module calls to the window's dialogs and the renderer.
 * DoCreate runs last. The global NimbrelEditorForm points at the window from the start of
 * construction until it is destroyed or its construction fails.
 */
#include "editor/main_form.h"

namespace editor {

TNimbrelEditorForm* NimbrelEditorForm = nullptr;

namespace {

using F = TNimbrelEditorForm;

// The names are the event names the stored description refers to. The table is built once, on the
// first call, and shared by every window built afterwards.
const std::vector<ui::THandlerEntry<F>>& Handlers() {
  static const std::vector<ui::THandlerEntry<F>> table = {
      ui::Handler(L"FormCreate", &F::FormCreate),
      ui::Handler(L"FormResize", &F::FormResize),
      ui::Handler(L"FormDestroy", &F::FormDestroy),
      ui::Handler(L"FormClose", &F::FormClose),
      ui::Handler(L"FormShow", &F::FormShow),
      ui::Handler(L"FormKeyDown", &F::FormKeyDown),
      ui::Handler(L"FormMouseWheel", &F::FormMouseWheel),
      ui::Handler(L"pcConfigsChange", &F::pcConfigsChange),
      ui::Handler(L"cbShowDelimClick", &F::cbShowDelimClick),
      ui::Handler(L"tbFullCopyClick", &F::tbFullCopyClick),
      ui::Handler(L"ToolButton2Click", &F::ToolButton2Click),
      ui::Handler(L"leContactHeightChange", &F::leContactHeightChange),
      ui::Handler(L"lbObjectsDrawItem", &F::lbObjectsDrawItem),
      ui::Handler(L"lbObjectsMeasureItem", &F::lbObjectsMeasureItem),
      ui::Handler(L"lbObjectsMouseDown", &F::lbObjectsMouseDown),
      ui::Handler(L"lbObjectsMouseMove", &F::lbObjectsMouseMove),
      ui::Handler(L"lbObjectsKeyDown", &F::lbObjectsKeyDown),
      ui::Handler(L"lbObjectsKeyUp", &F::lbObjectsKeyUp),
      ui::Handler(L"tbMoveUpClick", &F::tbMoveUpClick),
      ui::Handler(L"tbMoveDownClick", &F::tbMoveDownClick),
      ui::Handler(L"chFullFixedClick", &F::chFullFixedClick),
      ui::Handler(L"cbVisibleClick", &F::cbVisibleClick),
      ui::Handler(L"tbNewClick", &F::tbNewClick),
      ui::Handler(L"tbOpenClick", &F::tbOpenClick),
      ui::Handler(L"tbSaveClick", &F::tbSaveClick),
      ui::Handler(L"tbSaveAsClick", &F::tbSaveAsClick),
      ui::Handler(L"btnMagicClick", &F::btnMagicClick),
      ui::Handler(L"cbShowMoreContactClick", &F::cbShowMoreContactClick),
      ui::Handler(L"pbDrawingAreaPaint", &F::pbDrawingAreaPaint),
      ui::Handler(L"pbDrawingAreaMouseDown", &F::pbDrawingAreaMouseDown),
      ui::Handler(L"pbDrawingAreaMouseMove", &F::pbDrawingAreaMouseMove),
      ui::Handler(L"pbDrawingAreaMouseUp", &F::pbDrawingAreaMouseUp),
      ui::Handler(L"cbDrawFrameClick", &F::cbDrawFrameClick),
      ui::Handler(L"tbBaloonSignClick", &F::tbBaloonSignClick),
      ui::Handler(L"tbEventSignClick", &F::tbEventSignClick),
      ui::Handler(L"chBlinkClick", &F::chBlinkClick),
      ui::Handler(L"TimerTimer", &F::TimerTimer),
  };
  return table;
}

}  // namespace

TNimbrelEditorForm::TNimbrelEditorForm(std::int32_t pixelsPerInch)
    : ui::TForm(L"TNimbrelEditorForm", pixelsPerInch) {
  NimbrelEditorForm = this;  // the handlers may reach the window through it from FormCreate on
  try {
    // The handler table is in place before the description is read. The control fields are bound
    // only after it, once the controls it describes exist.
    SetHandlers(ui::BindHandlers(*this, Handlers()));
    InitFromResource();
    BindControls();
    // This must follow BindControls: the renderer is handed ilToolBar and ilPlugImages, which are
    // null until bound.
    FRenderer = std::make_unique<TPreviewRenderer>(*this, *ilToolBar, *ilPlugImages);
    // The rows' kind icons came from the module.
    FRenderer->OnSkinPicturesDropped = [this] { FDrawnRows.clear(); };
    // The document asks and tells the user through the window's own dialogs. Its module seams go
    // to the renderer, which loads a file command's module beside the one it draws with and then
    // keeps or drops it.
    FDocument.AskUser = [this](const std::wstring& text, UINT buttons) {
      return ShowQuestion(text, buttons);
    };
    FDocument.TellUser = &ShowPlain;
    FDocument.ConfirmUser = &ShowConfirmation;
    FDocument.ChooseFileName = [this](bool save) { return ShowFileDialog(save); };
    FDocument.OpenGraphModule = [this](const std::wstring& fileName) {
      return FRenderer->LoadNewGraphModule(fileName);
    };
    FDocument.KeepGraphModule = [this] { FRenderer->KeepNewGraphModule(); };
    FDocument.DropGraphModule = [this] { FRenderer->DropNewGraphModule(); };
    // The click handler is set here, not through the table, and receives the list itself as its
    // sender.
    lbObjects->OnClick = [this](ui::TObject* list) { lbObjectsClick(list); };
    // For WM_DROPFILES the WPARAM is the drop handle; the message is answered with 0. Drops arrive
    // only after FormCreate turns on AcceptDroppedFiles.
    SetMessageHandler(WM_DROPFILES, [this](WPARAM drop, LPARAM) {
      WMDropFiles(reinterpret_cast<HDROP>(drop));
      return LRESULT{0};
    });
    // This runs FormCreate, which touches controls, the document and the renderer, so it comes
    // only after all of them are set up.
    DoCreate();
  } catch (...) {
    // On any failure the global is cleared before the exception travels on, so it never points at
    // a window that was not fully built.
    NimbrelEditorForm = nullptr;
    throw;
  }
}

TNimbrelEditorForm::~TNimbrelEditorForm() {
  // The handle is destroyed here, while every member the handlers use is still alive.
  DestroyHandle();
  // The global is cleared only if it still names this window.
  if (NimbrelEditorForm == this) NimbrelEditorForm = nullptr;
}

void TNimbrelEditorForm::BindControls() {
  // Each field is looked up by its control's name in the description just read.
  Bind(L"pnProps", pnProps);
  Bind(L"GroupBox1", GroupBox1);
  Bind(L"rbFull", rbFull);
  Bind(L"rbCompact", rbCompact);
  Bind(L"cbShowDelim", cbShowDelim);
  Bind(L"tbCfg", tbCfg);
  Bind(L"tbCopy", tbCopy);
  Bind(L"tbDefault", tbDefault);
  Bind(L"leContactHeight", leContactHeight);
  Bind(L"udContactHeight", udContactHeight);
  Bind(L"lbObjects", lbObjects);
  Bind(L"tbObjectIndexes", tbObjectIndexes);
  Bind(L"tbMoveUp", tbMoveUp);
  Bind(L"tbMoveDown", tbMoveDown);
  Bind(L"cbFixed", cbFixed);
  Bind(L"pcCoords", pcCoords);
  Bind(L"tsCoords", tsCoords);
  Bind(L"leLeftOffset", leLeftOffset);
  Bind(L"udLeft", udLeft);
  Bind(L"cbLeftRelative", cbLeftRelative);
  Bind(L"cbOffsetFromLeft", cbOffsetFromLeft);
  Bind(L"leTop", leTop);
  Bind(L"udTop", udTop);
  Bind(L"cbTopRelative", cbTopRelative);
  Bind(L"cbOffsetFromTop", cbOffsetFromTop);
  Bind(L"leWidth", leWidth);
  Bind(L"udWidth", udWidth);
  Bind(L"cbWidthRelative", cbWidthRelative);
  Bind(L"leHeight", leHeight);
  Bind(L"udHeight", udHeight);
  Bind(L"cbHeightRelative", cbHeightRelative);
  Bind(L"tsPushBounds", tsPushBounds);
  Bind(L"lePushLeft", lePushLeft);
  Bind(L"udPushLeft", udPushLeft);
  Bind(L"cbPushRelative", cbPushRelative);
  Bind(L"cbPushOffsetFromLeft", cbPushOffsetFromLeft);
  Bind(L"lePushTop", lePushTop);
  Bind(L"udPushTop", udPushTop);
  Bind(L"cbPushTopRelative", cbPushTopRelative);
  Bind(L"cbPushOffsetFromTop", cbPushOffsetFromTop);
  Bind(L"lePushWidth", lePushWidth);
  Bind(L"udPushWidth", udPushWidth);
  Bind(L"cbPushWidthRelative", cbPushWidthRelative);
  Bind(L"lePushHeight", lePushHeight);
  Bind(L"udPushHeight", udPushHeight);
  Bind(L"cbPushHeightRelative", cbPushHeightRelative);
  Bind(L"gbBools", gbBools);
  Bind(L"cbVisible", cbVisible);
  Bind(L"cbPushBoundaries", cbPushBoundaries);
  Bind(L"cbIgnorePushedBoundaries", cbIgnorePushedBoundaries);
  Bind(L"cbMultLine", cbMultLine);
  Bind(L"pnDrawingBoard", pnDrawingBoard);
  Bind(L"tbMenu", tbMenu);
  Bind(L"tbNew", tbNew);
  Bind(L"tbOpen", tbOpen);
  Bind(L"tbSave", tbSave);
  Bind(L"tbSaveAs", tbSaveAs);
  Bind(L"btnMagic", btnMagic);
  Bind(L"cbShowMoreContact", cbShowMoreContact);
  Bind(L"pbDrawingArea", pbDrawingArea);
  Bind(L"panelS", panelS);
  Bind(L"cbDrawFrame", cbDrawFrame);
  Bind(L"colorFrame", colorFrame);
  Bind(L"chDrawCurrentFree", chDrawCurrentFree);
  Bind(L"colorCurFree", colorCurFree);
  Bind(L"chDrawNextFree", chDrawNextFree);
  Bind(L"colorNextFree", colorNextFree);
  Bind(L"tbActions", tbActions);
  Bind(L"tbShowAvatar", tbShowAvatar);
  Bind(L"tbAuthSigns", tbAuthSigns);
  Bind(L"tbAdditionalIconsSigns", tbAdditionalIconsSigns);
  Bind(L"tbPhoneSign", tbPhoneSign);
  Bind(L"tbClientSign", tbClientSign);
  Bind(L"tbBaloonSign", tbBaloonSign);
  Bind(L"tbEventSign", tbEventSign);
  Bind(L"chBlink", chBlink);
  Bind(L"tbXstPicSign", tbXstPicSign);
  Bind(L"tbSubCounter", tbSubCounter);
  Bind(L"tbPluginSigns", tbPluginSigns);
  Bind(L"Timer", Timer);
  Bind(L"ilMenuToolbarImages", ilMenuToolbarImages);
  Bind(L"ilToolBar", ilToolBar);
  Bind(L"ilList", ilList);
  Bind(L"ilPlugImages", ilPlugImages);
}

void TNimbrelEditorForm::FormCreate(ui::TObject*) {
  btnMagic->SetVisible(false);
  // The window starts out not updating, with no layout open and the document unmodified.
  FUpdating = false;
  FDocument.Close();
  FDocument.SetModified(false);
  tbPluginSigns->SetDown(false);  // the plugin area starts switched off in the preview
  FBlinkOn = false;
  SetMinimumWidths();
  // From here on, files dropped on the window reach WMDropFiles.
  AcceptDroppedFiles(true);
  // Runs the frame box's handler once, as if the box were clicked, to apply the state it was
  // loaded with.
  cbDrawFrameClick(this);
}

void TNimbrelEditorForm::SetMinimumWidths() {
  const int scrollBar = GetSystemMetrics(SM_CXVSCROLL);
  const int frame = GetSystemMetrics(SM_CXFRAME);
  // The window cannot shrink below its two frames plus the property panel plus a preview at least
  // rest pixels wide. With a 17-pixel scroll bar and 4-pixel frames, rest is 136 − 17 − 8 = 111,
  // and a 300-pixel panel gives a minimum window width of 8 + 300 + 111 = 419.
  const int rest = 136 - scrollBar - 2 * frame;
  ui::TSizeConstraints window = Constraints();
  // The panel's width is read as it stands now, after the description has been read.
  window.MinWidth = 2 * frame + pnProps->BoundsRect().Width + rest;
  SetConstraints(window);
  ui::TSizeConstraints preview = pbDrawingArea->Constraints();
  // The preview keeps the same rest pixels when the window is at its minimum.
  preview.MinWidth = rest;
  pbDrawingArea->SetConstraints(preview);
}

void TNimbrelEditorForm::FormResize(ui::TObject*) {
  // The rows place their flag cells from the row's right edge.
  lbObjects->Repaint();
}

// The open layout is dropped along with the window; nothing asks about unsaved changes at this
// point.
void TNimbrelEditorForm::FormDestroy(ui::TObject*) { FDocument.Close(); }

}  // namespace editor
