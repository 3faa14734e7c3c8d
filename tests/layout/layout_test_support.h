/*
 * Turns layout coordinates, display objects and whole views into text, so tests can compare views
 * as strings and a mismatch shows the differing line. Describing a view writes a header with its
 * name and height, then one indented line per object. Each object line ends with its coordinates.
 * DescribeDefaults builds a view by name, loads its defaults and describes that view.
 */
#pragma once
// Readable one-line-per-object dumps of views, so that a failing comparison shows what
// differs.
#include <sstream>
#include <string>

#include "common/text_codec.h"
#include "layout/display_objects.h"

namespace layout::testing {

// "-2%" is 2 per cent from the right or bottom edge; sizes have no edge.
inline std::string Describe(const TObjectCoords& c) {
  std::ostringstream s;
  // Each value gets a % when it is a percentage. For example, Left 5 percent from the right, Top
  // 10, Width 30 percent and Height 20 print as "-5% 10 30% 20".
  s << (c.LeftFromRight ? "-" : "") << c.Left << (c.LeftPercent ? "%" : "") << " "
    << (c.TopFromBottom ? "-" : "") << c.Top << (c.TopPercent ? "%" : "") << " " << c.Width
    << (c.WidthPercent ? "%" : "") << " " << c.Height << (c.HeightPercent ? "%" : "");
  return s.str();
}

inline std::string Describe(const TDisplayObject& o) {
  std::ostringstream s;
  s << common::WideToUtf8(o.Name) << " kind " << int(o.Kind) << " index " << o.Index
    << (o.Visible ? " visible" : "") << (o.PushBounds ? " push-bounds" : "")
    << (o.IgnorePushBounds ? " ignore-push-bounds" : "") << (o.MultiLine ? " multi-line" : "") << " at "
    << Describe(o.Coords);
  // The push area and bounds appear only when they differ from value-initialized ones, which keeps
  // plain objects short. Bounds print as a bare word with no values.
  if (o.PushArea != TObjectCoords{}) s << " push-area " << Describe(o.PushArea);
  if (o.Bounds != TRect{}) s << " bounds";
  if (o.Locked) s << " locked";
  return s.str();
}

inline std::string Describe(const TDisplayObjectsInternal& view) {
  std::string s = common::WideToUtf8(view.Name) + " height " + std::to_string(view.Height) + "\n";
  for (const auto& o : view.Items) s += "  " + Describe(*o) + "\n";
  return s;
}

inline std::string DescribeDefaults(std::wstring viewName) {
  TDisplayObjectsInternal view(std::move(viewName));
  view.LoadDefaults();
  return Describe(view);
}

}  // namespace layout::testing
