// The preview's paint pass: background, the entry's gradient and border, every visible
// object, and on request two further entries above and below with delimiter lines;
// composed off-screen and copied to the paint box in one go. Also the handlers of the
// preview's own controls.
#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "editor/kind_picture_ids.h"
#include "editor/main_form.h"
#include "editor/preview_geometry.h"

namespace editor {
namespace {

// Only the lines that fall inside the paint box (Width x Height) are drawn; a line is
// held to one pixel beyond the box on either side, which leaves what shows unchanged.
void DrawGradientLines(HDC Canvas, const layout::TRect& Rect, bool Horizontal,
                       std::span<const TColorValue> Colors, std::int32_t Width, std::int32_t Height) {
  std::vector<TColorValue> stops;
  for (TColorValue c : Colors) stops.push_back(ResolveColor(c));
  const std::int64_t size =
      Horizontal ? std::int64_t{Rect.Right} - Rect.Left : std::int64_t{Rect.Bottom} - Rect.Top;
  const std::int32_t start = Horizontal ? Rect.Left : Rect.Top;
  const TVisibleSpan visible{-std::int64_t{start}, std::int64_t{Horizontal ? Width : Height} - start};
  const std::vector<TGradientLine> lines = GradientLines(Saturate(size), stops, visible);
  if (lines.empty()) return;
  const layout::TRect held = HeldToPaintBox(Rect, Width, Height);
  const std::int32_t from = Horizontal ? held.Top : held.Left, to = Horizontal ? held.Bottom : held.Right;
  const HGDIOBJ previousPen = SelectObject(Canvas, GetStockObject(DC_PEN));
  const COLORREF previousColor = GetDCPenColor(Canvas);
  for (const TGradientLine& line : lines) {
    // Inside the box, so a 32-bit coordinate.
    const auto at = static_cast<std::int32_t>(start + line.Position);
    SetDCPenColor(Canvas, static_cast<COLORREF>(line.Color));
    if (Horizontal) {
      MoveToEx(Canvas, at, from, nullptr);
      LineTo(Canvas, at, to);
    } else {
      MoveToEx(Canvas, from, at, nullptr);
      LineTo(Canvas, to, at);
    }
  }
  SetDCPenColor(Canvas, previousColor);
  SelectObject(Canvas, previousPen);
}

void PaintDelimiter(HDC Canvas, const layout::TRect& Contact, std::int64_t Offset, TColorValue DelimColor,
                    std::int32_t Height) {
  const TDelimiterLine line = DelimiterLine(Contact, Offset);
  if (line.Y < 0 || line.Y >= Height) return;
  SelectObject(Canvas, GetStockObject(DC_PEN));
  SetDCPenColor(Canvas, static_cast<COLORREF>(DelimColor));
  const auto y = static_cast<std::int32_t>(line.Y);
  MoveToEx(Canvas, line.Left, y, nullptr);
  LineTo(Canvas, line.Right, y);
}

}  // namespace

TLayoutInputs TNimbrelEditorForm::PreviewLayoutInputs() const {
  TLayoutInputs inputs;
  inputs.PaintBoxWidth = pbDrawingArea->Width();
  inputs.PaintBoxHeight = pbDrawingArea->Height();
  inputs.FObjects = FObjects.get();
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

void TNimbrelEditorForm::TileBackground(HDC Canvas) {
  // The module's picture as decoded once, blended through its kept premultiplied image.
  const std::optional<ui::TPicture>& picture = SkinPicture(BackgroundPictureId);
  if (!picture || picture->Empty()) return;
  const int w = picture->Width(), h = picture->Height();
  ui::TBitmap32& tile = WorkImage(w, h);
  GdiFlush();
  std::fill_n(tile.Bits(), static_cast<std::size_t>(w) * h, 0xFFFFFFu);  // transparent parts show white
  AlphaImage(*picture).Draw(tile.Canvas(), {0, 0, w, h});
  const int width = pbDrawingArea->Width(), height = pbDrawingArea->Height();
  for (int a = 0; a <= width / w; ++a) {
    for (int b = 0; b <= height / h; ++b) BitBlt(Canvas, a * w, b * h, w, h, tile.Canvas(), 0, 0, SRCCOPY);
  }
}

const ui::TBitmap32* TNimbrelEditorForm::RenderPreview() {
  if (!FGraphModule || !FObjects) return nullptr;
  const int width = pbDrawingArea->Width(), height = pbDrawingArea->Height();
  if (width <= 0 || height <= 0) return nullptr;
  const TColorValue delimColor = BlendColors(FSkinColors.Color(6), RGBValue(255, 255, 255), 50);
  if (!FPreviewBitmap || FPreviewBitmap->Width() != width || FPreviewBitmap->Height() != height) {
    FPreviewBitmap.reset();
    FPreviewBitmap = std::make_unique<ui::TBitmap32>(width, height);
  } else {
    GdiFlush();
    std::fill_n(FPreviewBitmap->Bits(), static_cast<std::size_t>(width) * height, 0xFFFFFFu);
  }
  ui::TBitmap32* bitmap = FPreviewBitmap.get();
  HDC dc = bitmap->Canvas();
  const bool moreContacts = cbShowMoreContact->Checked();
  if (moreContacts && !FSkinColors.Flag(48)) TileBackground(dc);

  // The toggles cannot change during the pass: read once.
  const TLayoutInputs inputs = PreviewLayoutInputs();
  const layout::TRect contact = GetContactRect(inputs);
  const layout::TRect entry{Saturate(std::int64_t{contact.Left} - 1), Saturate(std::int64_t{contact.Top} - 1),
                            Saturate(std::int64_t{contact.Right} + 1),
                            Saturate(std::int64_t{contact.Bottom} + 1)};
  const TColorValue stops[] = {FSkinColors.Color(13), FSkinColors.Color(14)};
  DrawGradientLines(dc, entry, false, stops, width, height);
  SelectObject(dc, GetStockObject(DC_PEN));
  SetDCPenColor(dc, static_cast<COLORREF>(ResolveColor(FSkinColors.Color(15))));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetBkMode(dc, TRANSPARENT);
  const layout::TRect border = HeldToPaintBox(entry, width, height);
  Rectangle(dc, border.Left, border.Top, border.Right, border.Bottom);

  layout::TDisplayObjects& objects = *FObjects;
  const int selected = lbObjects->ItemIndex();
  // A further entry that has no row inside the box would draw nothing there: its
  // objects lie inside its contact rectangle, and their Bounds are those the main
  // entry has just stored. One that reaches the box lies less than 32 bits away.
  auto paintEntry = [&](std::int64_t offset, bool withSelection) {
    if (offset != 0 && !EntryReachesPaintBox(contact, offset, height)) return;
    if (offset != Saturate(offset)) return;
    TFreeAreaWalk walk(inputs, objects);  // linear in the objects, however many
    for (std::int32_t i = 0; i < objects.Count(); ++i) {
      if (GetObj(objects, i).Visible)
        PaintObject(dc, objects, i, withSelection && i == selected, static_cast<std::int32_t>(offset),
                    contact, inputs, walk);
    }
  };
  paintEntry(0, true);
  if (moreContacts) {
    const std::int64_t step = std::int64_t{contact.Bottom} - contact.Top + 2;
    paintEntry(-2 * step, false);
    if (objects.ShowDelimiter) PaintDelimiter(dc, contact, -2 * step, delimColor, height);
    paintEntry(-step, false);
    paintEntry(step, false);
    if (objects.ShowDelimiter) PaintDelimiter(dc, contact, step, delimColor, height);
    paintEntry(2 * step, false);
  }
  return bitmap;
}

void TNimbrelEditorForm::pbDrawingAreaPaint(ui::TObject*) {
  const ui::TBitmap32* bitmap = RenderPreview();
  if (!bitmap) return;
  BitBlt(pbDrawingArea->Canvas(), 0, 0, bitmap->Width(), bitmap->Height(), bitmap->Canvas(), 0, 0, SRCCOPY);
}

void TNimbrelEditorForm::RepaintPreview() { pbDrawingAreaPaint(this); }

void TNimbrelEditorForm::LoadSkinColors(const std::wstring& FileName) {
  TPrivateProfileIni ini(FileName);
  ReadSkinColors(ini, FSkinColors);
  // The paint box's own colour is never painted (a pass covers the box whole), but it
  // is the skin's colour for this area, so the box holds it.
  pbDrawingArea->SetColor(FSkinColors.Color(51));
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
