#include "screen_ppi.h"

namespace common {

// No display on the native side: the value the forms are laid out at.
std::int32_t DisplayPixelsPerInch() { return 96; }

}  // namespace common
