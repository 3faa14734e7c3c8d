/*
 * Reads the vertical pixels per inch from the whole screen's device context, or gives 96 without
 * one.
 */
#include <windows.h>

#include "screen_ppi.h"

namespace common {

std::int32_t DisplayPixelsPerInch() {
  HDC dc = GetDC(nullptr);
  if (!dc) return 96;
  const int value = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return value;
}

}  // namespace common
