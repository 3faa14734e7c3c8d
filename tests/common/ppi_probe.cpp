// Prints the pixels per inch this process would use, so ctest can check the
// command-line override with real arguments on both sides.
#include <cstdio>

#include "common/screen_ppi.h"

int main() {
  std::printf("ppi=%d display=%d\n", static_cast<int>(common::GetScreenPixelsPerInch()),
              static_cast<int>(common::DisplayPixelsPerInch()));
  return 0;
}
