// The preview's paint pass: background, the entry's gradient and border, every visible
// object laid out, its rectangle stored in Bounds, with the selection marks and drawn by
// its kind, and on request two further entries above and below with delimiter lines;
// composed off-screen in one go. Also the skin's picture module the pictures come from.
#include "editor/preview_renderer.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "editor/hatch_fill.h"
#include "editor/kind_picture_ids.h"
#include "editor/preview_geometry.h"
#include "ui/component.h"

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

// The picture resource Id of the module as it stands, without the fallback: none when
// the module lacks it or it cannot be opened, an empty picture when it cannot be decoded
// for whatever reason (bytes that are no PNG, too little memory for its pixels): a
// broken picture must not stop every paint, nor be decoded again on every paint.
std::optional<ui::TPicture> DecodeResource(HMODULE module, HRSRC resource) {
  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  const DWORD size = SizeofResource(module, resource);
  try {
    return ui::TPicture::FromPng({static_cast<const std::uint8_t*>(data), size});
  } catch (...) {
    return ui::TPicture{};
  }
}

}  // namespace

void TPreviewRenderer::PaintObject(HDC Canvas, const TPreviewPass& Pass, std::int32_t I, bool Selected,
                                   std::int32_t Offset, const layout::TRect& Contact, TFreeAreaWalk& walk) {
  const TLayoutInputs& inputs = Pass.Layout;
  layout::TDisplayObjects& Objects = *Pass.Objects;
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
    if (Pass.FrameColor) {
      const layout::TRect frame = held(r);
      SetPenColor(Canvas, ui::ColorToRGB(*Pass.FrameColor));
      Rectangle(Canvas, frame.Left, frame.Top, frame.Right, frame.Bottom);
    }
    if (Pass.CurrentFreeColor) {
      HatchFillExcluding(Canvas, *Pass.CurrentFreeColor, held(Contact), held(free), kHatchBackwardDiagonal);
    }
    if (Pass.NextFreeColor && I < Objects.Count() - 1) {
      const layout::TRect nextFree = walk.FreeArea(I + 1);
      HatchFillExcluding(Canvas, *Pass.NextFreeColor, held(Contact), held(nextFree), kHatchForwardDiagonal);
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
      font.Height = -MulDiv(sample.Points, Pass.PixelsPerInch, 72);
      SelectObject(Canvas, host_.FontHandle(font));
      SetTextColor(Canvas, sample.SkinColor9 ? static_cast<COLORREF>(skinColors_.Color(9)) : RGB(255, 0, 0));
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
        DrawListImage(toolBarImages_, pair[cell.Image], cell.X, cell.Y);
      }
      return;
    }
    case kSubContactsArea:
    case kPluginsOverlayArea: {
      const ui::TImageList& list = obj.Kind == kSubContactsArea ? toolBarImages_ : plugImages_;
      for (const TCell& cell :
           CellAreaCells(obj.Kind, r, coords.LeftFromRight, coords.TopFromBottom, obj.MultiLine,
                         {0, 0, inputs.PaintBoxWidth, inputs.PaintBoxHeight})) {
        DrawListImage(list, cell.Image, cell.X, cell.Y);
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
    picture = &toolBarImages_.Picture(6);
  } else if (obj.Kind == kClientTypeIcon) {
    picture = &toolBarImages_.Picture(3);
  } else if (graphModule_) {
    const std::uint16_t id = obj.Kind == kEvent && !Pass.BlinkOn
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

TPreviewRenderer::TPreviewRenderer(ui::THost& Host, const ui::TImageList& ToolBarImages,
                                   const ui::TImageList& PlugImages)
    : host_(Host), toolBarImages_(ToolBarImages), plugImages_(PlugImages) {}

void TPreviewRenderer::TileBackground(HDC Canvas, int Width, int Height) {
  // The module's picture as decoded once, blended through its kept premultiplied image.
  const std::optional<ui::TPicture>& picture = SkinPicture(BackgroundPictureId);
  if (!picture || picture->Empty()) return;
  const int w = picture->Width(), h = picture->Height();
  ui::TBitmap32& tile = WorkImage(w, h);
  GdiFlush();
  std::fill_n(tile.Bits(), static_cast<std::size_t>(w) * h, 0xFFFFFFu);  // transparent parts show white
  AlphaImage(*picture).Draw(tile.Canvas(), {0, 0, w, h});
  // One tile, then what is laid copied on in blocks that double it: a tiny tile would
  // otherwise cost a copy for each of its hundreds of thousands of places.
  BitBlt(Canvas, 0, 0, w, h, tile.Canvas(), 0, 0, SRCCOPY);
  for (const TTileCopy& copy : BackgroundTileCopies(Width, Height, w, h))
    BitBlt(Canvas, copy.X, copy.Y, copy.Width, copy.Height, Canvas, 0, 0, SRCCOPY);
}

const ui::TBitmap32* TPreviewRenderer::Render(const TPreviewPass& Pass) {
  if (!graphModule_ || !Pass.Objects) return nullptr;
  const int width = Pass.Layout.PaintBoxWidth, height = Pass.Layout.PaintBoxHeight;
  if (width <= 0 || height <= 0) return nullptr;
  const TColorValue delimColor = BlendColors(skinColors_.Color(6), RGBValue(255, 255, 255), 50);
  if (!previewBitmap_ || previewBitmap_->Width() != width || previewBitmap_->Height() != height) {
    previewBitmap_.reset();
    previewBitmap_ = std::make_unique<ui::TBitmap32>(width, height);
  } else {
    GdiFlush();
    std::fill_n(previewBitmap_->Bits(), static_cast<std::size_t>(width) * height, 0xFFFFFFu);
  }
  ui::TBitmap32* bitmap = previewBitmap_.get();
  HDC dc = bitmap->Canvas();
  if (Pass.MoreContacts && !skinColors_.Flag(48)) TileBackground(dc, width, height);

  const layout::TRect contact = GetContactRect(Pass.Layout);
  const layout::TRect entry{Saturate(std::int64_t{contact.Left} - 1), Saturate(std::int64_t{contact.Top} - 1),
                            Saturate(std::int64_t{contact.Right} + 1),
                            Saturate(std::int64_t{contact.Bottom} + 1)};
  const TColorValue stops[] = {skinColors_.Color(13), skinColors_.Color(14)};
  DrawGradientLines(dc, entry, false, stops, width, height);
  SelectObject(dc, GetStockObject(DC_PEN));
  SetDCPenColor(dc, static_cast<COLORREF>(ResolveColor(skinColors_.Color(15))));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetBkMode(dc, TRANSPARENT);
  const layout::TRect border = HeldToPaintBox(entry, width, height);
  Rectangle(dc, border.Left, border.Top, border.Right, border.Bottom);

  layout::TDisplayObjects& objects = *Pass.Objects;
  // A further entry that has no row inside the box would draw nothing there: its
  // objects lie inside its contact rectangle, and their Bounds are those the main
  // entry has just stored. One that reaches the box lies less than 32 bits away.
  auto paintEntry = [&](std::int64_t offset, bool withSelection) {
    if (offset != 0 && !EntryReachesPaintBox(contact, offset, height)) return;
    if (offset != Saturate(offset)) return;
    TFreeAreaWalk walk(Pass.Layout, objects);  // linear in the objects, however many
    for (std::int32_t i = 0; i < objects.Count(); ++i) {
      if (GetObj(objects, i).Visible)
        PaintObject(dc, Pass, i, withSelection && i == Pass.Selected, static_cast<std::int32_t>(offset),
                    contact, walk);
    }
  };
  paintEntry(0, true);
  if (Pass.MoreContacts) {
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

void TPreviewRenderer::LoadSkinColors(const std::wstring& FileName) {
  TPrivateProfileIni ini(FileName);
  ReadSkinColors(ini, skinColors_);
}

ui::TBitmap32& TPreviewRenderer::WorkImage(int Width, int Height) {
  std::unique_ptr<ui::TBitmap32>& image = workImages_[{Width, Height}];
  if (!image) image = std::make_unique<ui::TBitmap32>(Width, Height);
  return *image;
}

const ui::TAlphaImage& TPreviewRenderer::AlphaImage(const ui::TPicture& Picture) {
  std::unique_ptr<ui::TAlphaImage>& image = alphaImages_[&Picture];
  if (!image) image = std::make_unique<ui::TAlphaImage>(Picture);
  return *image;
}

const ui::TAlphaImage* TPreviewRenderer::RowIconImage(const TRowIcon& Icon) {
  const ui::TPicture* picture = nullptr;
  if (!Icon.FromSkin) {
    picture = &toolBarImages_.Picture(Icon.Index);
  } else if (graphModule_) {
    // Without a module the square keeps the row's background.
    if (const std::optional<ui::TPicture>& skin = SkinPicture(static_cast<std::uint16_t>(Icon.Index)))
      picture = &*skin;
  }
  return picture && !picture->Empty() ? &AlphaImage(*picture) : nullptr;
}

void TPreviewRenderer::DropSkinPictures() {
  for (const auto& [id, picture] : skinPictures_) {
    if (picture) alphaImages_.erase(&*picture);
  }
  skinPictures_.clear();
  if (OnSkinPicturesDropped) OnSkinPicturesDropped();
}

void TPreviewRenderer::ReplaceGraphModule(TDataModule Module) {
  DropSkinPictures();
  graphModule_.Reset();
  graphModule_ = std::move(Module);
}

std::int16_t TPreviewRenderer::LoadGraphModule(const std::wstring& FileName) {
  ReplaceGraphModule({});
  TCheckedGraphModule checked = LoadCheckedGraphModule(FileName);
  graphModule_ = std::move(checked.Module);
  return checked.Result;
}

std::int16_t TPreviewRenderer::LoadNewGraphModule(const std::wstring& FileName) {
  TCheckedGraphModule checked = LoadCheckedGraphModule(FileName);
  newGraphModule_ = std::move(checked.Module);
  return checked.Result;
}

void TPreviewRenderer::KeepNewGraphModule() {
  if (newGraphModule_) ReplaceGraphModule(std::move(newGraphModule_));
}

void TPreviewRenderer::DropNewGraphModule() { newGraphModule_.Reset(); }

void TPreviewRenderer::LoadModuleString(std::uint16_t Id, std::wstring& S) {
  S = graphModule_ ? ModuleString(graphModule_.Get(), Id) : std::wstring();
}

const std::optional<ui::TPicture>& TPreviewRenderer::SkinPicture(std::uint16_t Id) {
  if (auto known = skinPictures_.find(Id); known != skinPictures_.end()) return known->second;
  std::optional<ui::TPicture> picture;
  HMODULE module = graphModule_.Get();
  if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(Id), MAKEINTRESOURCEW(10))) {
    picture = DecodeResource(module, resource);
  } else if (Id != FallbackPictureId) {
    picture = SkinPicture(FallbackPictureId);  // the fallback is looked up once, never for itself
  }
  return skinPictures_.emplace(Id, std::move(picture)).first->second;
}

void TPreviewRenderer::LoadSkinPicture(ui::TPicture& Picture, std::uint16_t Id) {
  if (!graphModule_) return;
  if (const std::optional<ui::TPicture>& picture = SkinPicture(Id)) Picture = *picture;
}

}  // namespace editor
