#include "editor/skin_colors.h"

namespace editor {

// The classic Windows scheme, so defaults and mixes come out the same on every run.
TColorValue SystemColorValue(int index) {
  switch (index) {
    case 5:   // window
    case 20:  // button highlight
      return RGBValue(255, 255, 255);
    case 15:  // button face
      return RGBValue(212, 208, 200);
    case 16:  // button shadow
      return RGBValue(128, 128, 128);
    case 21:  // 3-D dark shadow
      return RGBValue(64, 64, 64);
    case 24:  // tooltip background
      return RGBValue(255, 255, 225);
    default:
      return RGBValue(0, 0, 0);
  }
}

}  // namespace editor
