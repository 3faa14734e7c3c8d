#pragma once
// The built-in default layout's two views, and a pass that places every drawn object
// the way the preview paint does.
#include <memory>

#include "editor/layout_algorithm.h"
#include "layout/display_objects.h"

namespace editor::testing {

// A configuration whose compact (entry height 36) and full (52) views hold the
// default objects in the default order; the compact view is current.
std::unique_ptr<layout::TDisplayObjects> MakeDefaultLayout();

// Coordinates written as in a layout file: "-1" is 1 from the right or bottom edge,
// "76%" a percentage.
layout::TObjectCoords MakeCoords(const char* left, const char* top, const char* width, const char* height);

// Places every shown object of the current view in list order and stores each
// rectangle in its Bounds, as the preview's paint pass does.
void LayOutCurrentView(const TLayoutInputs& inputs, layout::TDisplayObjects& objects);

}  // namespace editor::testing
