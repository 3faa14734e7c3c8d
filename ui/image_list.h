#pragma once
// Image lists of PNG pictures.
//
// What a window description may set on them, besides what every control takes
// (place, anchors, alignment, size limits, font, colour, tab order, hint, mouse and key
// events; see TControl::ReadProperty):
//   TImageList: Width, Height, Pictures, ColorDepth, Left, Top
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/picture.h"

namespace ui {

class TImageList;

// An image list of PNG pictures with transparency, each a resource of type "PNG" named
// after the picture in upper case.
class TImageList : public TComponent {
 public:
  TImageList(TForm& owner, std::wstring name, std::wstring className);
  HIMAGELIST Handle() const { return handle_.get(); }
  int Count() const { return static_cast<int>(pictures_.size()); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const TPicture& Picture(int index) const { return pictures_.at(static_cast<std::size_t>(index)); }
  // Draws picture `index` with its transparency at (x, y) at the list's size.
  void Draw(HDC dc, int x, int y, int index) const;

 protected:
  bool ReadProperty(const TFormProperty& p, TLoader& loader) override;
  void CreateHandle(TLoader& loader) override;

 private:
  int width_ = 16;
  int height_ = 16;
  std::vector<std::wstring> names_;
  std::vector<int> nameLines_;
  std::vector<TPicture> pictures_;
  TImageListHandle handle_;
};

}  // namespace ui
