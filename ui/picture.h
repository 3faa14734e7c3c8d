#pragma once
// PNG pictures decoded with GDI+ and drawn with their transparency, and the 32-bit
// off-screen bitmaps the programs draw into before anything reaches the screen.
#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "ui/handles.h"

namespace ui {

// Starts GDI+ once for the process (the first call does it); later calls do nothing.
void EnsureGdiplus();

class TPicture {
 public:
  TPicture() = default;
  // Throws std::runtime_error when the bytes are no picture GDI+ can read.
  static TPicture FromPng(std::span<const std::uint8_t> bytes);
  static TPicture FromPixels(int width, int height, std::vector<std::uint32_t> argb);

  bool Empty() const { return width_ == 0 || height_ == 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0xAARRGGBB, alpha not premultiplied.
  std::uint32_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

  // A 32-bit top-down DIB section of the picture, alpha not premultiplied (the form
  // image lists take).
  TBitmapHandle CreateDib() const;
  // Draws the picture scaled into `dest`, blended over what is there by its alpha.
  void Draw(HDC dc, const RECT& dest) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// A 32-bit top-down bitmap with its own device context.
class TBitmap32 {
 public:
  TBitmap32(int width, int height, COLORREF fill = RGB(255, 255, 255));
  ~TBitmap32();
  TBitmap32(const TBitmap32&) = delete;
  TBitmap32& operator=(const TBitmap32&) = delete;

  HDC Canvas() const { return dc_.get(); }
  HBITMAP Handle() const { return bitmap_.get(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0x00RRGGBB of one pixel.
  std::uint32_t Pixel(int x, int y) const;
  std::uint32_t* Bits() const { return bits_; }

 private:
  int width_;
  int height_;
  std::uint32_t* bits_ = nullptr;
  TBitmapHandle bitmap_;
  TMemoryDCHandle dc_;
  HGDIOBJ previous_ = nullptr;
};

// A picture made ready for repeated drawing: its pixels premultiplied once into a 32-bit
// bitmap, so that each draw is one AlphaBlend.
class TAlphaImage {
 public:
  // The picture must not be empty.
  explicit TAlphaImage(const TPicture& picture);

  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
  // Scaled into dest (plain pixel stretching), blended over what is there by its alpha.
  void Draw(HDC dc, const RECT& dest) const;

 private:
  TBitmap32 bitmap_;
};

}  // namespace ui
