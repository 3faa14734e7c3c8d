#pragma once
// The arithmetic of the preview's drawing, kept apart from the drawing itself so that it
// is tested without a window: the aspect fit of pictures, the gradient's lines, the
// cells of icon pairs and cell areas, where a multi-line text starts, and the delimiter
// line between further entries. 32-bit integer arithmetic, divisions truncating.
//
// An entry may be as high as a 32-bit height allows, so sums are taken in 64 bits, and
// whatever is made one item per line or per cell is made only for the part that can be
// seen: the work follows the paint box, never the entry.
#include <cstdint>
#include <span>
#include <vector>

#include "editor/skin_colors.h"
#include "layout/display_objects.h"

namespace editor {

// A BoxWidth : BoxHeight box fitted into Rect and centred in it. A box side of 0 or less
// gives Rect's own size at its Left and Top. The sizes are truncated from an extended
// precision quotient of the double ratio, so a whole size may come out one less.
layout::TRect FitRect(const layout::TRect& Rect, std::int32_t BoxWidth, std::int32_t BoxHeight);

// Positions From up to, not including, To: the part of a row of lines or cells that
// lies inside the paint box.
struct TVisibleSpan {
  std::int64_t From, To;
};

// One line of a gradient: Position lines from the rectangle's start, in Color.
struct TGradientLine {
  std::int64_t Position;
  TColorValue Color;
  bool operator==(const TGradientLine&) const = default;
};
// The lines of a gradient of Size lines through the colours (resolved plain RGB
// values) in order, those at positions within Visible; nothing with fewer than two
// colours. A segment's last line is the next segment's first, drawn twice.
std::vector<TGradientLine> GradientLines(std::int32_t Size, std::span<const TColorValue> Colors,
                                         TVisibleSpan Visible);

struct TCell {
  std::int32_t X, Y;
  std::int32_t Image;  // index into the image list the kind draws from
  bool operator==(const TCell&) const = default;
};
// The two 16 x 16 icons of an icon pair inside R, the first always at index 0 and the
// second at index 1 (none when the first does not fit).
std::vector<TCell> IconPairCells(const layout::TRect& R, bool LeftFromRight, bool TopFromBottom,
                                 bool MultiLine);
// The cells of a cell area: SubContactsArea (18 x 18 cells, image 14 drawn 1 in, at most
// ten) or PluginsOverlayArea (12 x 12, images 0 and 1 by column, no limit). Of the
// plugin cells only those overlapping Visible are given.
std::vector<TCell> CellAreaCells(std::uint8_t Kind, const layout::TRect& R, bool LeftFromRight,
                                 bool TopFromBottom, bool MultiLine, const layout::TRect& Visible);

// Where a wrapped text of height TextHeight starts in R: centred when it is lower than
// R, else at R's top.
std::int32_t MultiLineTextTop(const layout::TRect& R, std::int32_t TextHeight);

// The delimiter line below the entry at Offset: row Y from column Left up to, not
// including, Right.
struct TDelimiterLine {
  std::int32_t Left, Right;
  std::int64_t Y;
  bool operator==(const TDelimiterLine&) const = default;
};
TDelimiterLine DelimiterLine(const layout::TRect& Contact, std::int64_t Offset);

// Whether the entry at Offset from the main one has any row of its contact rectangle
// inside a paint box BoxHeight high: an entry that has none draws nothing there.
bool EntryReachesPaintBox(const layout::TRect& Contact, std::int64_t Offset, std::int32_t BoxHeight);

// The background's copies once one tile of TileWidth x TileHeight lies at the box's top
// left: each copies the block of its size at the top left to its place, in order, and
// together they lay the tile edge to edge over the whole Width x Height box, as one copy
// per tile would. Each copy doubles what is laid, so there are about log2 of the number
// of tiles, and their pixels together are at most twice the box's.
struct TTileCopy {
  std::int32_t X, Y, Width, Height;
  bool operator==(const TTileCopy&) const = default;
};
std::vector<TTileCopy> BackgroundTileCopies(std::int32_t Width, std::int32_t Height, std::int32_t TileWidth,
                                            std::int32_t TileHeight);

// R with every side held within one pixel outside the paint box: what GDI draws of it
// inside the box is unchanged, and no coordinate reaches the extremes that the
// system's drawing arithmetic cannot take.
layout::TRect HeldToPaintBox(const layout::TRect& R, std::int32_t Width, std::int32_t Height);

}  // namespace editor
