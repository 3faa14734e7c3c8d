/*
 * Integer geometry for controls: rounded scaling of coordinates by a ratio m/d, clamping to size
 * constraints, and placement of children within a parent's client area. ArrangeChildren first
 * moves each unaligned child by its anchors and clamps all children to their constraints, then
 * gives each alignment group a slice of the remaining rectangle in a fixed order. UpDownPosition
 * reduces a 32-bit value to a clamped 16-bit position.
 */
#include "ui/geometry.h"

#include <algorithm>

namespace ui {

std::int32_t MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c) {
  // A zero divisor returns a unchanged instead of dividing.
  if (c == 0) return a;
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = (c < 0 ? -static_cast<std::int64_t>(c) : c) / 2;
  const bool negative = (p < 0) != (c < 0);
  // Rounds half away from zero on magnitudes: MulDivRound(5, 3, 2) is 15/2 = 7.5, giving 8, and
  // MulDivRound(-5, 3, 2) gives -8.
  const std::int64_t magnitude = ((p < 0 ? -p : p) + half) / (c < 0 ? -static_cast<std::int64_t>(c) : c);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

TBounds ScaleBounds(const TBounds& b, std::int32_t m, std::int32_t d) {
  const std::int32_t left = MulDivRound(b.Left, m, d);
  const std::int32_t top = MulDivRound(b.Top, m, d);
  // Edges are scaled, not the width: with Left 1, Width 1 and ratio 3/2, left becomes 2 and right
  // 3, giving width 1 so the right edge meets a neighbour starting at 3; scaling the width alone
  // would give 2.
  return {left, top, MulDivRound(b.Right(), m, d) - left, MulDivRound(b.Bottom(), m, d) - top};
}

TSizeConstraints ScaleConstraints(const TSizeConstraints& c, std::int32_t m, std::int32_t d) {
  return {MulDivRound(c.MinWidth, m, d), MulDivRound(c.MinHeight, m, d), MulDivRound(c.MaxWidth, m, d),
          MulDivRound(c.MaxHeight, m, d)};
}

std::int32_t ConstrainWidth(std::int32_t width, const TSizeConstraints& c) {
  if (c.MaxWidth > 0 && width > c.MaxWidth) width = c.MaxWidth;
  // A zero or negative limit means no limit; the minimum is applied last, so it wins when it
  // exceeds the maximum.
  if (c.MinWidth > 0 && width < c.MinWidth) width = c.MinWidth;
  return width;
}

std::int32_t ConstrainHeight(std::int32_t height, const TSizeConstraints& c) {
  if (c.MaxHeight > 0 && height > c.MaxHeight) height = c.MaxHeight;
  if (c.MinHeight > 0 && height < c.MinHeight) height = c.MinHeight;
  return height;
}

namespace {

// One axis of an anchored child: position and extent in the new parent extent.
void AnchorAxis(std::int32_t& pos, std::int32_t& extent, bool nearSide, bool farSide, std::int32_t design,
                std::int32_t client) {
  const std::int32_t delta = client - design;
  if (nearSide && farSide) {
    extent += delta;
  } else if (farSide) {
    pos += delta;
  } else if (!nearSide && design != 0) {
    // With neither side anchored the centre keeps its proportion: design 200, client 300, pos 40
    // and extent 20 put the centre 50 at 75, so pos becomes 65.
    pos = MulDivRound(pos + extent / 2, client, design) - extent / 2;
  }
  if (extent < 0) extent = 0;
}

}  // namespace

std::vector<TBounds> ArrangeChildren(std::span<const TLayoutChild> children, TSize design, TSize client,
                                     TInsets insets) {
  std::vector<TBounds> result(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    const TLayoutChild& c = children[i];
    TBounds b = c.Design;
    // Aligned children skip anchoring; their constrained design bounds stay only if they are
    // invisible, since the groups below overwrite visible ones.
    if (c.Align == TAlign::alNone) {
      AnchorAxis(b.Left, b.Width, c.Anchors.Left, c.Anchors.Right, design.Width, client.Width);
      AnchorAxis(b.Top, b.Height, c.Anchors.Top, c.Anchors.Bottom, design.Height, client.Height);
    }
    b.Width = ConstrainWidth(b.Width, c.Constraints);
    b.Height = ConstrainHeight(b.Height, c.Constraints);
    result[i] = b;
  }

  // Remaining area for aligned children.
  std::int32_t left = insets.Left, top = insets.Top;
  std::int32_t right = client.Width - insets.Right, bottom = client.Height - insets.Bottom;

  auto placeGroup = [&](TAlign align, auto outermostFirst) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i].Align == align && children[i].Visible) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return outermostFirst(children[a].Design, children[b].Design);
    });
    for (const std::size_t i : order) {
      const TSizeConstraints& k = children[i].Constraints;
      TBounds& b = result[i];
      // Once the remaining area is used up, width and height become 0 before the child's
      // constraints apply.
      const std::int32_t width = std::max(0, right - left), height = std::max(0, bottom - top);
      switch (align) {
        case TAlign::alTop:
          b = {left, top, ConstrainWidth(width, k), ConstrainHeight(children[i].Design.Height, k)};
          top += b.Height;
          break;
        case TAlign::alBottom:
          b.Height = ConstrainHeight(children[i].Design.Height, k);
          b = {left, bottom - b.Height, ConstrainWidth(width, k), b.Height};
          bottom -= b.Height;
          break;
        case TAlign::alLeft:
          b = {left, top, ConstrainWidth(children[i].Design.Width, k), ConstrainHeight(height, k)};
          left += b.Width;
          break;
        case TAlign::alRight:
          b.Width = ConstrainWidth(children[i].Design.Width, k);
          b = {right - b.Width, top, b.Width, ConstrainHeight(height, k)};
          right -= b.Width;
          break;
        case TAlign::alClient:
          // alClient does not shrink the remaining area, so several client-aligned children all
          // receive the same rectangle.
          b = {left, top, ConstrainWidth(width, k), ConstrainHeight(height, k)};
          break;
        case TAlign::alNone:
          break;
      }
    }
  };
  // The order of groups matters: in a 300x200 client with no insets, a 30-high top child gets
  // {0,0,300,30}, a 20-high bottom child {0,180,300,20}, a 50-wide left child {0,30,50,150} and a
  // client child {50,30,250,150}.
  placeGroup(TAlign::alTop, [](const TBounds& a, const TBounds& b) { return a.Top < b.Top; });
  placeGroup(TAlign::alBottom, [](const TBounds& a, const TBounds& b) { return a.Bottom() > b.Bottom(); });
  placeGroup(TAlign::alLeft, [](const TBounds& a, const TBounds& b) { return a.Left < b.Left; });
  placeGroup(TAlign::alRight, [](const TBounds& a, const TBounds& b) { return a.Right() > b.Right(); });
  placeGroup(TAlign::alClient, [](const TBounds&, const TBounds&) { return false; });
  return result;
}

std::int16_t UpDownPosition(std::int32_t value, std::int16_t min, std::int16_t max) {
  // Only the low 16 bits count, read as signed: 0x0001FFFF becomes -1 before clamping.
  const auto low =
      static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
  // The bounds may be given in either order; both are sorted before std::clamp, which needs lo not
  // above hi.
  const std::int16_t lo = std::min(min, max), hi = std::max(min, max);
  return std::clamp(low, lo, hi);
}

}  // namespace ui
