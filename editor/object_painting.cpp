// One display object of the preview: laid out, its rectangle stored in Bounds, the
// selection marks, then the object drawn by its kind.
#include <algorithm>
#include <string>

#include "editor/hatch_fill.h"
#include "editor/kind_picture_ids.h"
#include "editor/main_form.h"
#include "editor/preview_geometry.h"

namespace editor {
namespace {

enum TKind : std::uint8_t {
  kAvatar = 0,
  kBirthdayBaloon = 1,
  kXStatusPic = 2,
  kStatus = 3,
  kStatusPic = 4,
  kEvent = 5,
  kNickName = 6,
  kPhoneCall = 7,
  kClientTypeIcon = 8,
  kSubContactCounter = 9,
  kAutorizIcon = 10,
  kVisInvisIgnoreListIcons = 11,
  kAdditionalIcons = 12,
  kSubContactsArea = 13,
  kPluginsOverlayArea = 14,
  kVideoCall = 15,
};

constexpr UINT kTextBase = DT_EXPANDTABS | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;  // 0x48840
constexpr UINT kTextMultiLine = kTextBase | DT_WORDBREAK;
constexpr UINT kTextMeasure = kTextMultiLine | DT_CALCRECT;
constexpr UINT kTextSingleLine = kTextBase | DT_VCENTER | DT_SINGLELINE;
static_assert(kTextBase == 0x48840 && kTextMeasure == 0x48C50 && kTextSingleLine == 0x48840 + 0x24);

struct TSampleText {
  const wchar_t* Text;
  bool SkinColor9;  // else red
  int Points;
};

TSampleText SampleText(std::uint8_t kind) {
  switch (kind) {
    case kStatus:
      return {L"its a beautiful life", false, 7};
    case kNickName:
      return {L"Very very very long nickname.\r\nAnd you wond believe it - it is multiline!", true, 8};
    default:
      return {L"(10|10)", true, 6};
  }
}

std::wstring WithoutLineBreaks(std::wstring text) {
  for (std::size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;) text.erase(at, 2);
  return text;
}

RECT ToRECT(const layout::TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// The pen the pass draws outlines with: width 1, solid, of one colour.
void SetPenColor(HDC dc, COLORREF color) {
  SelectObject(dc, GetStockObject(DC_PEN));
  SetDCPenColor(dc, color);
}

}  // namespace

ui::TBitmap32& TNimbrelEditorForm::WorkImage(int Width, int Height) {
  std::unique_ptr<ui::TBitmap32>& image = FWorkImages[{Width, Height}];
  if (!image) image = std::make_unique<ui::TBitmap32>(Width, Height);
  return *image;
}

const ui::TAlphaImage& TNimbrelEditorForm::AlphaImage(const ui::TPicture& Picture) {
  std::unique_ptr<ui::TAlphaImage>& image = FAlphaImages[&Picture];
  if (!image) image = std::make_unique<ui::TAlphaImage>(Picture);
  return *image;
}

void TNimbrelEditorForm::PaintObject(HDC Canvas, layout::TDisplayObjects& Objects, std::int32_t I,
                                     bool Selected, std::int32_t Offset, const layout::TRect& Contact,
                                     const TLayoutInputs& inputs, TFreeAreaWalk& walk) {
  layout::TDisplayObject& obj = GetObj(Objects, I);
  if (IsHiddenKind(inputs, obj)) return;
  const layout::TRect free = walk.FreeArea(I);
  const TObjectRect placed = CalcObjectRect(free, obj.Coords);
  obj.Bounds = placed.Rect;
  layout::TRect r = placed.Rect;
  r.Top = Saturate(std::int64_t{r.Top} + Offset);
  r.Bottom = Saturate(std::int64_t{r.Bottom} + Offset);

  // Outlines and shading keep to the paint box, whatever the entry's height.
  const auto held = [&](const layout::TRect& area) {
    return HeldToPaintBox(area, inputs.PaintBoxWidth, inputs.PaintBoxHeight);
  };
  if (Selected) {
    if (cbDrawFrame->Checked()) {
      const layout::TRect frame = held(r);
      SetPenColor(Canvas, ui::ColorToRGB(colorFrame->Selected()));
      Rectangle(Canvas, frame.Left, frame.Top, frame.Right, frame.Bottom);
    }
    if (chDrawCurrentFree->Checked()) {
      HatchFillExcluding(Canvas, colorCurFree->Selected(), held(Contact), held(free), kHatchBackwardDiagonal);
    }
    if (chDrawNextFree->Checked() && I < Objects.Count() - 1) {
      const layout::TRect nextFree = walk.FreeArea(I + 1);
      HatchFillExcluding(Canvas, colorNextFree->Selected(), held(Contact), held(nextFree),
                         kHatchForwardDiagonal);
    }
  }
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  // Everything an object draws lies inside its rectangle (text and cells are clipped to
  // it, a picture is scaled into it): one wholly outside the paint box draws nothing.
  if (r.Right <= 0 || r.Bottom <= 0 || r.Left >= inputs.PaintBoxWidth || r.Top >= inputs.PaintBoxHeight)
    return;

  const auto& coords = obj.Coords;
  auto DrawListImage = [&](const ui::TImageList& list, int index, int x, int y) {
    if (index < 0 || index >= list.Count() || list.Picture(index).Empty()) return;
    AlphaImage(list.Picture(index)).Draw(Canvas, {x, y, x + list.Width(), y + list.Height()});
  };
  switch (obj.Kind) {
    case kStatus:
    case kNickName:
    case kSubContactCounter: {
      const TSampleText sample = SampleText(obj.Kind);
      ui::TFontSpec font;
      font.Height = -MulDiv(sample.Points, PixelsPerInch(), 72);
      SelectObject(Canvas, FontHandle(font));
      SetTextColor(Canvas, sample.SkinColor9 ? static_cast<COLORREF>(FSkinColors.Color(9)) : RGB(255, 0, 0));
      SetBkMode(Canvas, TRANSPARENT);
      std::wstring text = sample.Text;
      RECT box = ToRECT(r);
      if (obj.MultiLine) {
        RECT measured = box;
        DrawTextW(Canvas, text.c_str(), static_cast<int>(text.size()), &measured, kTextMeasure);
        box.top = MultiLineTextTop(r, measured.bottom - measured.top);
        DrawTextW(Canvas, text.c_str(), static_cast<int>(text.size()), &box, kTextMultiLine);
      } else {
        text = WithoutLineBreaks(std::move(text));
        DrawTextW(Canvas, text.c_str(), static_cast<int>(text.size()), &box, kTextSingleLine);
      }
      return;
    }
    case kVisInvisIgnoreListIcons:
    case kAdditionalIcons: {
      const int images[2][2] = {{0, 10}, {1, 11}};
      const auto& pair = images[obj.Kind == kAdditionalIcons ? 1 : 0];
      for (const TCell& cell : IconPairCells(r, coords.LeftFromRight, coords.TopFromBottom, obj.MultiLine)) {
        DrawListImage(*ilToolBar, pair[cell.Image], cell.X, cell.Y);
      }
      return;
    }
    case kSubContactsArea:
    case kPluginsOverlayArea: {
      const ui::TImageList* list = obj.Kind == kSubContactsArea ? ilToolBar : ilPlugImages;
      for (const TCell& cell :
           CellAreaCells(obj.Kind, r, coords.LeftFromRight, coords.TopFromBottom, obj.MultiLine,
                         {0, 0, inputs.PaintBoxWidth, inputs.PaintBoxHeight})) {
        DrawListImage(*list, cell.Image, cell.X, cell.Y);
      }
      return;
    }
    default:
      break;
  }
  if (obj.Kind > kVideoCall) return;

  // The module's pictures are decoded once per module (SkinPicture), and those of the
  // image lists once per window; what is drawn is the same as decoding anew each time.
  const ui::TPicture* picture = nullptr;
  if (obj.Kind == kXStatusPic) {
    picture = &ilToolBar->Picture(6);
  } else if (obj.Kind == kClientTypeIcon) {
    picture = &ilToolBar->Picture(3);
  } else if (FGraphModule) {
    const std::uint16_t id = obj.Kind == kEvent && !FBlinkOn
                                 ? FallbackPictureId
                                 : static_cast<std::uint16_t>(KindPictureIds[obj.Kind] & 0xFFFF);
    if (const std::optional<ui::TPicture>& p = SkinPicture(id)) picture = &*p;
  }
  if (!picture || picture->Empty()) return;

  // The picture fills the object rectangle whatever its proportions, blended over what
  // lies beneath: the area under it goes into a working image of the picture's size,
  // the picture is drawn over that, and the result is scaled back.
  const int pw = picture->Width(), ph = picture->Height();
  const int w = r.Right - r.Left, h = r.Bottom - r.Top;
  ui::TBitmap32& work = WorkImage(pw, ph);  // opaque: wholly covered by the copy below
  SetStretchBltMode(work.Canvas(), COLORONCOLOR);
  StretchBlt(work.Canvas(), 0, 0, pw, ph, Canvas, r.Left, r.Top, w, h, SRCCOPY);
  AlphaImage(*picture).Draw(work.Canvas(), ToRECT(FitRect({0, 0, pw, ph}, pw, ph)));
  SetStretchBltMode(Canvas, COLORONCOLOR);
  StretchBlt(Canvas, r.Left, r.Top, w, h, work.Canvas(), 0, 0, pw, ph, SRCCOPY);
}

}  // namespace editor
