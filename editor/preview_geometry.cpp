#include "editor/preview_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/layout_algorithm.h"

namespace editor {
namespace {

constexpr std::uint8_t kSubContactsArea = 13;
constexpr std::uint8_t kPluginsOverlayArea = 14;

using Wide = std::int64_t;

bool CellFits(const layout::TRect& R, Wide x, Wide y, Wide size) {
  return x >= R.Left && x + size <= R.Right && y >= R.Top && y + size <= R.Bottom;
}

Wide Truncated(long double v) { return static_cast<Wide>(std::trunc(v)); }

// Floor division for a positive divisor.
Wide FloorDiv(Wide a, Wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The indexes i in [0, count) whose cell [near + i*size, near + (i+1)*size) overlaps
// [from, to).
TVisibleSpan IndexesOverlapping(Wide near, Wide size, Wide count, Wide from, Wide to) {
  const Wide first = std::max<Wide>(0, FloorDiv(from - near, size));
  const Wide last = std::min(count, FloorDiv(to - near + size - 1, size));
  return {first, std::max(first, last)};
}

// The same for cells counted from the far edge: [far - (i+1)*size, far - i*size).
TVisibleSpan IndexesOverlappingFromFar(Wide far, Wide size, Wide count, Wide from, Wide to) {
  return IndexesOverlapping(-far, size, count, -to, -from);
}

}  // namespace

layout::TRect FitRect(const layout::TRect& Rect, std::int32_t BoxWidth, std::int32_t BoxHeight) {
  const Wide rw = std::abs(Wide{Rect.Right} - Rect.Left), rh = std::abs(Wide{Rect.Bottom} - Rect.Top);
  Wide w = rw, h = rh;
  if (BoxWidth > 0 && BoxHeight > 0) {
    // Stored as a double, then used in extended precision: the rounding of the stored
    // ratio decides whether a whole size survives the truncation.
    const double ratio = static_cast<double>(static_cast<long double>(BoxWidth) / BoxHeight);
    if (BoxWidth > BoxHeight) {
      w = rw;
      h = Truncated(static_cast<long double>(rw) / ratio);
      if (h > rh) {
        h = rh;
        w = Truncated(static_cast<long double>(rh) * ratio);
      }
    } else {
      h = rh;
      w = Truncated(static_cast<long double>(rh) * ratio);
      if (w > rw) {
        w = rw;
        h = Truncated(static_cast<long double>(rw) / ratio);
      }
    }
  }
  const Wide dx = (rw - w) / 2, dy = (rh - h) / 2;
  return {Saturate(Rect.Left + dx), Saturate(Rect.Top + dy), Saturate(Rect.Left + dx + w),
          Saturate(Rect.Top + dy + h)};
}

std::vector<TGradientLine> GradientLines(std::int32_t Size, std::span<const TColorValue> Colors,
                                         TVisibleSpan Visible) {
  std::vector<TGradientLine> lines;
  const auto n = static_cast<Wide>(Colors.size()) - 1;
  if (n < 1) return lines;
  // Halves go to the even neighbour (the default rounding mode).
  const auto seg = static_cast<Wide>(std::nearbyint(static_cast<double>(Size) / static_cast<double>(n)));
  for (Wide j = 0; j < n; ++j) {
    const Wide start = j * seg;
    const Wide count = j == n - 1 ? Size - start - 1 : seg;
    if (count < 0) continue;
    const TColorValue a = Colors[static_cast<std::size_t>(j)], b = Colors[static_cast<std::size_t>(j + 1)];
    const Wide firstShown = std::max<Wide>(0, Visible.From - start);
    const Wide lastShown = std::min(count, Visible.To - 1 - start);
    for (Wide q = firstShown; q <= lastShown; ++q) {
      const double t = static_cast<double>(q) / static_cast<double>(count == 0 ? 1 : count);
      auto channel = [&](int shift) {
        const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        return static_cast<TColorValue>(std::trunc(ca + (cb - ca) * t));
      };
      lines.push_back({start + q, channel(0) | (channel(8) << 8) | (channel(16) << 16)});
    }
  }
  return lines;
}

std::vector<TCell> IconPairCells(const layout::TRect& R, bool LeftFromRight, bool TopFromBottom,
                                 bool MultiLine) {
  std::vector<TCell> cells;
  const Wide x0 = LeftFromRight ? Wide{R.Right} - 16 : R.Left;
  const Wide y0 = TopFromBottom ? Wide{R.Bottom} - 16 : R.Top;
  if (!CellFits(R, x0, y0, 16)) return cells;
  // A cell that fits lies inside R, so its corner is a 32-bit value.
  cells.push_back({static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), 0});
  Wide x1 = LeftFromRight ? x0 - 16 : x0 + 16, y1 = y0;
  const bool passesSide = LeftFromRight ? x1 < R.Left : x1 + 16 > R.Right;
  if (MultiLine && passesSide) {
    x1 = LeftFromRight ? R.Right - 16 : R.Left;
    y1 = TopFromBottom ? y0 - 16 : y0 + 16;
  }
  if (CellFits(R, x1, y1, 16))
    cells.push_back({static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1), 1});
  return cells;
}

std::vector<TCell> CellAreaCells(std::uint8_t Kind, const layout::TRect& R, bool LeftFromRight,
                                 bool TopFromBottom, bool MultiLine, const layout::TRect& Visible) {
  std::vector<TCell> cells;
  if (Kind != kSubContactsArea && Kind != kPluginsOverlayArea) return cells;
  const bool sub = Kind == kSubContactsArea;
  const Wide s = sub ? 18 : 12;
  const Wide columns = (Wide{R.Right} - R.Left) / s;
  const Wide fullRows = (Wide{R.Bottom} - R.Top) / s;
  const Wide rows = MultiLine ? fullRows : std::min<Wide>(fullRows, 1);
  if (columns <= 0 || rows <= 0) return cells;
  // Every cell counted within the columns and rows lies inside R. The ten of a
  // sub-contact area are the first ten in row order, wherever they are drawn; plugin
  // cells have no limit, so only those that can be seen are made.
  TVisibleSpan shownColumns{0, sub ? std::min<Wide>(columns, 10) : columns};
  TVisibleSpan shownRows{0, sub ? std::min<Wide>(rows, 10) : rows};
  if (!sub) {
    shownColumns = LeftFromRight ? IndexesOverlappingFromFar(R.Right, s, columns, Visible.Left, Visible.Right)
                                 : IndexesOverlapping(R.Left, s, columns, Visible.Left, Visible.Right);
    shownRows = TopFromBottom ? IndexesOverlappingFromFar(R.Bottom, s, rows, Visible.Top, Visible.Bottom)
                              : IndexesOverlapping(R.Top, s, rows, Visible.Top, Visible.Bottom);
  }
  const Wide inset = sub ? 1 : 0;  // the 16 x 16 image sits 1 in from its cell
  for (Wide r = shownRows.From; r < shownRows.To; ++r) {
    for (Wide c = shownColumns.From; c < shownColumns.To; ++c) {
      const Wide x = (LeftFromRight ? R.Right - s - c * s : R.Left + c * s) + inset;
      const Wide y = (TopFromBottom ? R.Bottom - s - r * s : R.Top + r * s) + inset;
      cells.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                       sub ? 14 : static_cast<std::int32_t>(c % 2)});
      if (sub && cells.size() == 10) return cells;
    }
  }
  return cells;
}

std::int32_t MultiLineTextTop(const layout::TRect& R, std::int32_t TextHeight) {
  const Wide rh = Wide{R.Bottom} - R.Top;
  if (TextHeight < rh) return Saturate(std::max<Wide>(R.Top, R.Top + rh / 2 - TextHeight / 2));
  return R.Top;
}

TDelimiterLine DelimiterLine(const layout::TRect& Contact, std::int64_t Offset) {
  return {Saturate(Wide{Contact.Left} + 10), Saturate(Wide{Contact.Right} - 10),
          Wide{Contact.Bottom} + Offset + 1};
}

bool EntryReachesPaintBox(const layout::TRect& Contact, std::int64_t Offset, std::int32_t BoxHeight) {
  const Wide top = std::max<Wide>(Wide{Contact.Top} + Offset, 0);
  const Wide bottom = std::min<Wide>(Wide{Contact.Bottom} + Offset, BoxHeight);
  return top < bottom;
}

std::vector<TTileCopy> BackgroundTileCopies(std::int32_t Width, std::int32_t Height, std::int32_t TileWidth,
                                            std::int32_t TileHeight) {
  std::vector<TTileCopy> copies;
  if (Width <= 0 || Height <= 0 || TileWidth <= 0 || TileHeight <= 0) return copies;
  // A whole number of tiles is laid at each step, so what is copied on starts where a
  // tile would.
  const std::int32_t rowHeight = std::min(TileHeight, Height);
  for (std::int32_t laid = TileWidth; laid < Width; laid += copies.back().Width)
    copies.push_back({laid, 0, std::min(laid, Width - laid), rowHeight});
  for (std::int32_t laid = TileHeight; laid < Height; laid += copies.back().Height)
    copies.push_back({0, laid, Width, std::min(laid, Height - laid)});
  return copies;
}

layout::TRect HeldToPaintBox(const layout::TRect& R, std::int32_t Width, std::int32_t Height) {
  const auto held = [](std::int32_t v, std::int32_t extent) {
    return std::clamp<Wide>(v, -1, Wide{extent} + 1);
  };
  return {Saturate(held(R.Left, Width)), Saturate(held(R.Top, Height)), Saturate(held(R.Right, Width)),
          Saturate(held(R.Bottom, Height))};
}

}  // namespace editor
