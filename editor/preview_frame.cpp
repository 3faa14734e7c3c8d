// The window's side of the preview: what a paint pass reads of the controls, the pass
// copied to the paint box, and the handlers of the preview's own controls.
#include <array>

#include "editor/main_form.h"

namespace editor {

TLayoutInputs TNimbrelEditorForm::PreviewLayoutInputs() const {
  TLayoutInputs inputs;
  inputs.PaintBoxWidth = pbDrawingArea->Width();
  inputs.PaintBoxHeight = pbDrawingArea->Height();
  inputs.FObjects = Objects();
  const std::array<std::pair<TPreviewToggle, ui::TToolButton*>, kPreviewToggleCount> buttons = {{
      {TPreviewToggle::tbShowAvatar, tbShowAvatar},
      {TPreviewToggle::tbBaloonSign, tbBaloonSign},
      {TPreviewToggle::tbXstPicSign, tbXstPicSign},
      {TPreviewToggle::tbEventSign, tbEventSign},
      {TPreviewToggle::tbPhoneSign, tbPhoneSign},
      {TPreviewToggle::tbClientSign, tbClientSign},
      {TPreviewToggle::tbSubCounter, tbSubCounter},
      {TPreviewToggle::tbAuthSigns, tbAuthSigns},
      {TPreviewToggle::tbAdditionalIconsSigns, tbAdditionalIconsSigns},
      {TPreviewToggle::tbPluginSigns, tbPluginSigns},
  }};
  for (const auto& [toggle, button] : buttons) inputs.SetToggleUp(toggle, !button->Down());
  return inputs;
}

TPreviewPass TNimbrelEditorForm::PreviewPass() {
  TPreviewPass pass;
  // The toggles cannot change during the pass: read once.
  pass.Layout = PreviewLayoutInputs();
  pass.Objects = Objects();
  pass.Selected = lbObjects->ItemIndex();
  pass.MoreContacts = cbShowMoreContact->Checked();
  pass.BlinkOn = FBlinkOn;
  if (cbDrawFrame->Checked()) pass.FrameColor = colorFrame->Selected();
  if (chDrawCurrentFree->Checked()) pass.CurrentFreeColor = colorCurFree->Selected();
  if (chDrawNextFree->Checked()) pass.NextFreeColor = colorNextFree->Selected();
  pass.PixelsPerInch = PixelsPerInch();
  return pass;
}

const ui::TBitmap32* TNimbrelEditorForm::RenderPreview() {
  // Without a module or a layout nothing is drawn, and the window is not read.
  if (!FRenderer->HasGraphModule() || !Objects()) return nullptr;
  return FRenderer->Render(PreviewPass());
}

void TNimbrelEditorForm::pbDrawingAreaPaint(ui::TObject*) {
  const ui::TBitmap32* bitmap = RenderPreview();
  if (!bitmap) return;
  BitBlt(pbDrawingArea->Canvas(), 0, 0, bitmap->Width(), bitmap->Height(), bitmap->Canvas(), 0, 0, SRCCOPY);
}

void TNimbrelEditorForm::RepaintPreview() { pbDrawingAreaPaint(this); }

void TNimbrelEditorForm::LoadSkinColors(const std::wstring& FileName) {
  FRenderer->LoadSkinColors(FileName);
  // The paint box's own colour is never painted (a pass covers the box whole), but it
  // is the skin's colour for this area, so the box holds it.
  pbDrawingArea->SetColor(FRenderer->SkinColors().Color(51));
}

void TNimbrelEditorForm::btnMagicClick(ui::TObject*) {}

void TNimbrelEditorForm::cbShowMoreContactClick(ui::TObject*) { RepaintPreview(); }

void TNimbrelEditorForm::cbDrawFrameClick(ui::TObject*) {
  colorFrame->SetEnabled(cbDrawFrame->Checked());
  colorCurFree->SetEnabled(chDrawCurrentFree->Checked());
  colorNextFree->SetEnabled(chDrawNextFree->Checked());
  RepaintPreview();
}

void TNimbrelEditorForm::tbBaloonSignClick(ui::TObject*) { RepaintPreview(); }

void TNimbrelEditorForm::tbEventSignClick(ui::TObject*) { chBlinkClick(this); }

void TNimbrelEditorForm::chBlinkClick(ui::TObject*) {
  Timer->SetEnabled(tbEventSign->Down() && chBlink->Checked());
  FBlinkOn = tbEventSign->Down();
  RepaintPreview();
}

void TNimbrelEditorForm::TimerTimer(ui::TObject*) {
  FBlinkOn = !FBlinkOn;
  RepaintPreview();
}

}  // namespace editor
