#include "editor/preview_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace editor {
namespace {

constexpr std::uint8_t kSubContactsArea = 13;
constexpr std::uint8_t kPluginsOverlayArea = 14;

bool CellFits(const layout::TRect& R, std::int32_t x, std::int32_t y, std::int32_t size) {
  return x >= R.Left && x + size <= R.Right && y >= R.Top && y + size <= R.Bottom;
}

std::int32_t Truncated(long double v) { return static_cast<std::int32_t>(std::trunc(v)); }

}  // namespace

layout::TRect FitRect(const layout::TRect& Rect, std::int32_t BoxWidth, std::int32_t BoxHeight) {
  const std::int32_t rw = std::abs(Rect.Right - Rect.Left), rh = std::abs(Rect.Bottom - Rect.Top);
  std::int32_t w = rw, h = rh;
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
  const std::int32_t dx = (rw - w) / 2, dy = (rh - h) / 2;
  return {Rect.Left + dx, Rect.Top + dy, Rect.Left + dx + w, Rect.Top + dy + h};
}

std::vector<TGradientLine> GradientLines(std::int32_t Size, std::span<const TColorValue> Colors) {
  std::vector<TGradientLine> lines;
  const auto n = static_cast<std::int32_t>(Colors.size()) - 1;
  if (n < 1) return lines;
  // Halves go to the even neighbour (the default rounding mode).
  const auto seg = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(Size) / n));
  for (std::int32_t j = 0; j < n; ++j) {
    const std::int32_t count = j == n - 1 ? Size - j * seg - 1 : seg;
    if (count < 0) continue;
    const TColorValue a = Colors[static_cast<std::size_t>(j)], b = Colors[static_cast<std::size_t>(j + 1)];
    for (std::int32_t q = 0; q <= count; ++q) {
      const double t = static_cast<double>(q) / (count == 0 ? 1 : count);
      auto channel = [&](int shift) {
        const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        return static_cast<TColorValue>(std::trunc(ca + (cb - ca) * t));
      };
      lines.push_back({j * seg + q, channel(0) | (channel(8) << 8) | (channel(16) << 16)});
    }
  }
  return lines;
}

std::vector<TCell> IconPairCells(const layout::TRect& R, bool LeftFromRight, bool TopFromBottom,
                                 bool MultiLine) {
  std::vector<TCell> cells;
  const std::int32_t x0 = LeftFromRight ? R.Right - 16 : R.Left;
  const std::int32_t y0 = TopFromBottom ? R.Bottom - 16 : R.Top;
  if (!CellFits(R, x0, y0, 16)) return cells;
  cells.push_back({x0, y0, 0});
  std::int32_t x1 = LeftFromRight ? x0 - 16 : x0 + 16, y1 = y0;
  const bool passesSide = LeftFromRight ? x1 < R.Left : x1 + 16 > R.Right;
  if (MultiLine && passesSide) {
    x1 = LeftFromRight ? R.Right - 16 : R.Left;
    y1 = TopFromBottom ? y0 - 16 : y0 + 16;
  }
  if (CellFits(R, x1, y1, 16)) cells.push_back({x1, y1, 1});
  return cells;
}

std::vector<TCell> CellAreaCells(std::uint8_t Kind, const layout::TRect& R, bool LeftFromRight,
                                 bool TopFromBottom, bool MultiLine) {
  std::vector<TCell> cells;
  if (Kind != kSubContactsArea && Kind != kPluginsOverlayArea) return cells;
  const bool sub = Kind == kSubContactsArea;
  const std::int32_t s = sub ? 18 : 12;
  const std::int32_t w = R.Right - R.Left, h = R.Bottom - R.Top;
  auto cellAt = [&](std::int32_t c, std::int32_t r) {
    const std::int32_t x = LeftFromRight ? R.Right - s - c * s : R.Left + c * s;
    const std::int32_t y = TopFromBottom ? R.Bottom - s - r * s : R.Top + r * s;
    return TCell{x, y, sub ? 14 : c % 2};
  };
  auto placed = [&](const TCell& cell) {
    return sub ? TCell{cell.X + 1, cell.Y + 1, cell.Image} : cell;  // the 16 x 16 image sits 1 in
  };
  if (!MultiLine) {
    const std::int32_t n = sub ? std::min(w / s, 10) : w / s;
    for (std::int32_t c = 0; c < n; ++c) {
      const TCell cell = cellAt(c, 0);
      if (!CellFits(R, cell.X, cell.Y, s)) break;
      cells.push_back(placed(cell));
    }
    return cells;
  }
  for (std::int32_t r = 0; r < h / s; ++r) {
    for (std::int32_t c = 0; c < w / s; ++c) {
      const TCell cell = cellAt(c, r);
      if (!CellFits(R, cell.X, cell.Y, s)) continue;
      cells.push_back(placed(cell));
      if (sub && cells.size() == 10) return cells;
    }
  }
  return cells;
}

std::int32_t MultiLineTextTop(const layout::TRect& R, std::int32_t TextHeight) {
  const std::int32_t rh = R.Bottom - R.Top;
  if (TextHeight < rh) return std::max(R.Top, R.Top + rh / 2 - TextHeight / 2);
  return R.Top;
}

TDelimiterLine DelimiterLine(const layout::TRect& Contact, std::int32_t Offset) {
  return {Contact.Left + 10, Contact.Right - 10, Contact.Bottom + Offset + 1};
}

}  // namespace editor
