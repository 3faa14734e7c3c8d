/*
 * Turns coordinates written as in a layout file into TObjectCoords, builds a configuration whose
 * two views hold the default objects, and places the shown objects of the current view. ParseValue
 * feeds MakeCoords, and LayOutCurrentView passes the whole list and each object's index to
 * CalcFreeArea, storing the rectangle in that object's Bounds.
 */
#include "tests/editor/default_views_fixture.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace editor::testing {
namespace {

using layout::TDisplayObject;
using layout::TObjectCoords;

// One value as the tables write it: a sign for the far edge, "%" for a percentage.
struct Value {
  std::int32_t Magnitude;
  bool FromFarEdge;
  bool Percent;
};

// A leading '-' marks the far edge and a '%' anywhere marks a percentage; atol stops at the '%',
// so "76%" gives 76 and "-1" gives 1 from the far edge, while text without leading digits gives 0.
Value ParseValue(const char* text) {
  const bool percent = std::strchr(text, '%') != nullptr;
  const bool farEdge = text[0] == '-';
  return {static_cast<std::int32_t>(std::abs(std::atol(text))), farEdge, percent};
}

}  // namespace

// Only left and top keep a far-edge flag; for width and height the sign is dropped along with its
// flag.
TObjectCoords MakeCoords(const char* left, const char* top, const char* width, const char* height) {
  const Value l = ParseValue(left), t = ParseValue(top), w = ParseValue(width), h = ParseValue(height);
  TObjectCoords c;
  c.Left = l.Magnitude;
  c.LeftFromRight = l.FromFarEdge;
  c.LeftPercent = l.Percent;
  c.Top = t.Magnitude;
  c.TopFromBottom = t.FromFarEdge;
  c.TopPercent = t.Percent;
  c.Width = w.Magnitude;
  c.WidthPercent = w.Percent;
  c.Height = h.Magnitude;
  c.HeightPercent = h.Percent;
  return c;
}

std::unique_ptr<layout::TDisplayObjects> MakeDefaultLayout() {
  auto objects = std::make_unique<layout::TDisplayObjects>();
  objects->FCompactViewProps->LoadDefaults();
  objects->FFullViewProps->LoadDefaults();
  return objects;
}

void LayOutCurrentView(const TLayoutInputs& inputs, layout::TDisplayObjects& objects) {
  for (std::int32_t i = 0; i < objects.Count(); ++i) {
    TDisplayObject& o = GetObj(objects, i);
    // A hidden object is skipped and keeps whatever Bounds it had.
    if (!IsShownObject(inputs, o)) continue;
    o.Bounds = CalcObjectRect(CalcFreeArea(inputs, objects, i), o.Coords).Rect;
  }
}

}  // namespace editor::testing
