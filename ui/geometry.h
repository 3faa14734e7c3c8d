#pragma once
// Layout arithmetic of the window toolkit: alignment to a parent's edges, anchors,
// size constraints, pixels-per-inch scaling and up-down positions. No window here, so
// all of it is tested natively.
#include <cstdint>
#include <span>
#include <vector>

namespace ui {

struct TBounds {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Right() const { return Left + Width; }
  std::int32_t Bottom() const { return Top + Height; }
  bool operator==(const TBounds&) const = default;
};

struct TSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool operator==(const TSize&) const = default;
};

// Space a container keeps free along its edges for aligned children (bevels, borders).
struct TInsets {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

struct TAnchors {
  bool Left = true;
  bool Top = true;
  bool Right = false;
  bool Bottom = false;
  bool operator==(const TAnchors&) const = default;
};

// 0 means "no limit" for each of the four.
struct TSizeConstraints {
  std::int32_t MinWidth = 0;
  std::int32_t MinHeight = 0;
  std::int32_t MaxWidth = 0;
  std::int32_t MaxHeight = 0;
  bool operator==(const TSizeConstraints&) const = default;
};

// a * b / c rounded to the nearest integer, halves away from zero; c == 0 gives a.
std::int32_t MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c);

// Scales the edges, so that controls that touch before scaling still touch after it.
TBounds ScaleBounds(const TBounds& bounds, std::int32_t m, std::int32_t d);
TSizeConstraints ScaleConstraints(const TSizeConstraints& c, std::int32_t m, std::int32_t d);

std::int32_t ConstrainWidth(std::int32_t width, const TSizeConstraints& c);
std::int32_t ConstrainHeight(std::int32_t height, const TSizeConstraints& c);

struct TLayoutChild {
  TBounds Design;  // as laid out in the container's design client size
  TAlign Align = TAlign::alNone;
  TAnchors Anchors;
  TSizeConstraints Constraints;
  bool Visible = true;
};

// Places the children of a container whose client area was `design` when the children
// got their Design bounds and is `client` now. Aligned children are stacked along the
// edges in the order top, bottom, left, right, client (each group by its design
// position, the outermost first) inside the client area minus `insets`; invisible ones
// take no space. The others follow their anchors: an edge anchored on both sides
// stretches, one anchored only on the far side moves with it, one anchored on neither
// keeps its centre at the same proportion. Constraints apply last.
std::vector<TBounds> ArrangeChildren(std::span<const TLayoutChild> children, TSize design, TSize client,
                                     TInsets insets = {});

// An up-down position: the low 16 bits of `value` read as a signed number, then
// clamped into [min, max].
std::int16_t UpDownPosition(std::int32_t value, std::int16_t min, std::int16_t max);

}  // namespace ui
