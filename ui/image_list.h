#pragma once
// Image lists of PNG pictures.
//
// What a window description may set on them, besides what every control takes
// (place, anchors, alignment, size limits, font, colour, tab order, hint, mouse and key
// events; see TControl::ReadProperty):
//   TImageList: Width, Height, Pictures, ColorDepth, Left, Top
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/handles.h"
#include "ui/picture.h"

namespace ui {

class TImageList;

// An image list of PNG pictures with transparency, each a resource of type "PNG" named
// after the picture in upper case.
// Pictures are decoded when first asked for (a decode costs about a millisecond and a
// half under Wine, and some lists are drawn only once a layout is open); the system
// image list, which tool bars draw from, is made with all of them when first asked for.
class TImageList : public TComponent {
 public:
  TImageList(THost& host, std::wstring name, std::wstring className);
  HIMAGELIST Handle() const;
  int Count() const { return static_cast<int>(resources_.size()); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Throws std::runtime_error when the picture's resource is no PNG of the list's size.
  const TPicture& Picture(int index) const;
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
  std::vector<std::wstring> resources_;
  mutable std::vector<std::optional<TPicture>> pictures_;  // by index, once decoded
  mutable TImageListHandle handle_;
};

}  // namespace ui
