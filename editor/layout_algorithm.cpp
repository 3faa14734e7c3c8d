#include "editor/layout_algorithm.h"

#include <algorithm>
#include <limits>

namespace editor {
namespace {

using layout::TDisplayObject;
using layout::TDisplayObjects;
using layout::TObjectCoords;
using layout::TRect;

// Wide enough for every intermediate value: operands are 32-bit, sums hold a few of
// them, and a product multiplies one such sum by a percentage of at most 100.
using Wide = std::int64_t;

TRect MakeRect(Wide left, Wide top, Wide right, Wide bottom) {
  return {Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)};
}

Wide WidthOf(const TRect& r) { return Wide{r.Right} - r.Left; }
Wide HeightOf(const TRect& r) { return Wide{r.Bottom} - r.Top; }
bool IsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

TRect Intersection(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

// A percentage above 100 acts as 100. Stored values are magnitudes; one below -100
// (never written by the editor or the file reader) acts as -100 so that the product
// stays exact. The quotient truncates toward zero.
Wide PercentOf(std::int32_t percent, Wide base) { return Wide{std::clamp(percent, -100, 100)} * base / 100; }

enum class PercentSizeBase { WholeArea, BesideOffset };

// One axis of a placement: the offset from the near (or far) edge and the size,
// both held to the area's extent, then the position held inside the area; the
// near-edge clamp comes last and wins when the size exceeds the area.
struct Span {
  Wide Start;
  Wide Size;
};

Span ResolveAxis(std::int32_t areaStart, std::int32_t areaEnd, std::int32_t offset, bool offsetPercent,
                 bool fromFarEdge, std::int32_t size, bool sizePercent, PercentSizeBase base) {
  const Wide extent = Wide{areaEnd} - areaStart;
  const Wide o = std::min(offsetPercent ? PercentOf(offset, extent) : Wide{offset}, extent);
  Wide s = size;
  if (sizePercent) s = PercentOf(size, base == PercentSizeBase::WholeArea ? extent : extent - o);
  s = std::min(s, extent);

  Wide start = fromFarEdge ? areaEnd - o - s : areaStart + o;
  if (start + s > areaEnd) start = areaEnd - s;
  if (start < areaStart) start = areaStart;
  return {start, s};
}

struct Resolved {
  Span X, Y;
};

Resolved ResolveCoords(const TRect& area, const TObjectCoords& c, PercentSizeBase base) {
  return {ResolveAxis(area.Left, area.Right, c.Left, c.LeftPercent, c.LeftFromRight, c.Width, c.WidthPercent,
                      base),
          ResolveAxis(area.Top, area.Bottom, c.Top, c.TopPercent, c.TopFromBottom, c.Height, c.HeightPercent,
                      base)};
}

TRect ToRect(const Resolved& r) {
  return MakeRect(r.X.Start, r.Y.Start, r.X.Start + r.X.Size, r.Y.Start + r.Y.Size);
}

// R keeps the largest of the four strips that T leaves around it. Areas are compared
// exactly: T lies inside R, so every side is at most 2^32 - 1 and a product fits in
// 64 unsigned bits. A strip above or below narrower than minStrip counts as one
// pixel wide; equal areas go to the strip earlier in the order left, right, top,
// bottom.
void CutToLargestStrip(TRect& R, const TRect& T, std::int32_t minStrip) {
  using Area = std::uint64_t;
  const Wide width = WidthOf(R);
  const Wide height = HeightOf(R);
  const Wide acrossWidth = width < minStrip ? 1 : width;
  const Area areas[4] = {
      Area(Wide{T.Left} - R.Left) * Area(height),
      Area(Wide{R.Right} - T.Right) * Area(height),
      Area(acrossWidth) * Area(Wide{T.Top} - R.Top),
      Area(acrossWidth) * Area(Wide{R.Bottom} - T.Bottom),
  };
  int best = 0;
  for (int i = 1; i < 4; ++i)
    if (areas[i] > areas[best]) best = i;
  switch (best) {
    case 0:
      R.Right = T.Left;
      break;
    case 1:
      R.Left = T.Right;
      break;
    case 2:
      R.Bottom = T.Top;
      break;
    default:
      R.Top = T.Bottom;
      break;
  }
}

}  // namespace

std::optional<TPreviewToggle> PreviewToggleOfKind(std::uint8_t kind) {
  switch (kind) {
    case 0:
      return TPreviewToggle::tbShowAvatar;
    case 1:
      return TPreviewToggle::tbBaloonSign;
    case 2:  // the status text goes with the x-status picture
    case 3:
      return TPreviewToggle::tbXstPicSign;
    case 5:
      return TPreviewToggle::tbEventSign;
    case 7:
      return TPreviewToggle::tbPhoneSign;  // the video call has no button of its own
    case 8:
      return TPreviewToggle::tbClientSign;
    case 9:
      return TPreviewToggle::tbSubCounter;
    case 10:  // the list icons go with the authorization icon
    case 11:
      return TPreviewToggle::tbAuthSigns;
    case 12:
      return TPreviewToggle::tbAdditionalIconsSigns;
    case 14:
      return TPreviewToggle::tbPluginSigns;
    default:
      return std::nullopt;
  }
}

std::int32_t MinimumStripSize(std::uint8_t kind) {
  switch (kind) {
    case 3:   // Status
    case 6:   // NickName
    case 15:  // VideoCall
      return 8;
    default:
      return 16;
  }
}

TRect GetContactRect(const TLayoutInputs& inputs) {
  const Wide W = inputs.PaintBoxWidth;
  const Wide H = inputs.PaintBoxHeight;
  if (inputs.FObjects == nullptr) return MakeRect(0, 0, W, H);
  // The entry frame is E pixels high from T0 + 1; the contact area lies inside its
  // border and a one-pixel margin.
  const Wide E = inputs.FObjects->CurrentView->Height;
  const Wide T0 = H / 2 - (E + 2) / 2;
  return MakeRect(3, T0 + 2, W - 3, T0 + E);
}

bool IsHiddenKind(const TLayoutInputs& inputs, const TDisplayObject& Obj) {
  const auto toggle = PreviewToggleOfKind(Obj.Kind);
  return toggle && inputs.IsToggleUp(*toggle);
}

bool IsShownObject(const TLayoutInputs& inputs, const TDisplayObject& Obj) {
  return Obj.Visible && !IsHiddenKind(inputs, Obj);
}

TDisplayObject& GetObj(TDisplayObjects& Objects, std::int32_t Position) { return Objects.GetItem(Position); }

const TDisplayObject& GetObj(const TDisplayObjects& Objects, std::int32_t Position) {
  return Objects.CurrentView->GetItem(Position);
}

TObjectRect CalcObjectRect(const TRect& Free, TObjectCoords Coords) {
  const Resolved r = ResolveCoords(Free, Coords, PercentSizeBase::WholeArea);
  return {ToRect(r), Saturate(r.X.Size), Saturate(r.Y.Size)};
}

TRect CalcPushAreaRect(const TRect& Contact, TObjectCoords PushArea) {
  return ToRect(ResolveCoords(Contact, PushArea, PercentSizeBase::BesideOffset));
}

TRect CalcFreeArea(const TLayoutInputs& inputs, const TDisplayObjects& Objects, std::int32_t Position) {
  return TFreeAreaWalk(inputs, Objects).FreeArea(Position);
}

TFreeAreaWalk::TFreeAreaWalk(const TLayoutInputs& inputs, const TDisplayObjects& objects)
    : inputs_(inputs), objects_(objects), contact_(GetContactRect(inputs)) {}

void TFreeAreaWalk::Pass(const TDisplayObject& earlier, TCut& cut) const {
  if (!earlier.PushBounds || !IsShownObject(inputs_, earlier)) return;
  const TRect T = Intersection(earlier.Bounds, cut.Area);
  if (!IsEmpty(T)) CutToLargestStrip(cut.Area, T, cut.MinStrip);
}

TRect TFreeAreaWalk::FreeArea(std::int32_t Position) {
  if (Position < 1) return contact_;
  if (Position < passed_) return TFreeAreaWalk(inputs_, objects_).FreeArea(Position);  // taken out of order
  const TDisplayObject& O = GetObj(objects_, Position);
  if (O.IgnorePushBounds) return contact_;
  for (; passed_ < Position; ++passed_) {
    const TDisplayObject& earlier = GetObj(objects_, passed_);
    if (passed_ > 0 && IsShownObject(inputs_, earlier)) lastShown_ = passed_;
    for (TCut& cut : cuts_) Pass(earlier, cut);
  }

  // The nearest shown predecessor hands its push area on. When none of positions 1
  // to Position - 1 is shown the first object is that predecessor if it is shown
  // itself, exactly as for the object right after it.
  const TDisplayObject& P = GetObj(objects_, lastShown_);
  if (IsShownObject(inputs_, P) && P.PushBounds && layout::IsPushAreaPresent(P.PushArea))
    return CalcPushAreaRect(contact_, P.PushArea);

  const std::int32_t minStrip = MinimumStripSize(O.Kind);
  auto cut = std::find_if(cuts_.begin(), cuts_.end(), [&](const TCut& c) { return c.MinStrip == minStrip; });
  if (cut == cuts_.end()) {
    // A strip size not asked for before: its cuts start from the first position.
    TCut fresh{minStrip, contact_};
    for (std::int32_t j = 0; j < Position; ++j) Pass(GetObj(objects_, j), fresh);
    cut = cuts_.insert(cuts_.end(), fresh);
  }
  return cut->Area;
}

std::int32_t Saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace editor
