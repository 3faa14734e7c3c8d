#pragma once
// A picture made ready for repeated drawing: its pixels premultiplied once into a 32-bit
// bitmap held in its own memory device context, so that each draw is one AlphaBlend.
#include <windows.h>

#include "ui/handles.h"
#include "ui/picture.h"

namespace editor {

class TAlphaImage {
 public:
  // The picture must not be empty.
  explicit TAlphaImage(const ui::TPicture& picture);
  TAlphaImage(const TAlphaImage&) = delete;
  TAlphaImage& operator=(const TAlphaImage&) = delete;
  ~TAlphaImage();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Scaled into dest (plain pixel stretching), blended over what is there by its alpha.
  void Draw(HDC dc, const RECT& dest) const;

 private:
  int width_, height_;
  ui::TBitmapHandle bitmap_;
  ui::TMemoryDCHandle dc_;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace editor
