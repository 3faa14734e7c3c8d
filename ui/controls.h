#pragma once
// Every control and component the two programs' window descriptions use, one family to
// a header, and the maker of each by its description class name.
#include "ui/buttons.h"
#include "ui/color_box.h"
#include "ui/containers.h"
#include "ui/edits.h"
#include "ui/factory.h"
#include "ui/image_list.h"
#include "ui/list_box.h"
#include "ui/paint_box.h"
#include "ui/timer.h"
#include "ui/tool_bar.h"
