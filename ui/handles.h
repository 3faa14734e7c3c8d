#pragma once
// Owners for the Win32 handles the toolkit creates: each is released exactly once.
#include <windows.h>
// These need windows.h before them.
#include <commctrl.h>

#include <utility>

namespace ui {

template <class H, class Release>
class TUniqueHandle {
 public:
  TUniqueHandle() = default;
  explicit TUniqueHandle(H handle) : handle_(handle) {}
  ~TUniqueHandle() { reset(); }
  TUniqueHandle(TUniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, H{})) {}
  TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, H{});
    }
    return *this;
  }
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;

  H get() const { return handle_; }
  explicit operator bool() const { return handle_ != H{}; }
  H release() { return std::exchange(handle_, H{}); }
  void reset(H handle = H{}) {
    if (handle_) Release{}(handle_);
    handle_ = handle;
  }

 private:
  H handle_{};
};

struct TDeleteGdiObject {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct TDestroyImageList {
  void operator()(HIMAGELIST h) const { ImageList_Destroy(h); }
};
struct TDestroyWindow {
  void operator()(HWND h) const { DestroyWindow(h); }
};
struct TDeleteDC {
  void operator()(HDC h) const { DeleteDC(h); }
};
struct TDestroyIcon {
  void operator()(HICON h) const { DestroyIcon(h); }
};

using TFontHandle = TUniqueHandle<HFONT, TDeleteGdiObject>;
using TBrushHandle = TUniqueHandle<HBRUSH, TDeleteGdiObject>;
using TBitmapHandle = TUniqueHandle<HBITMAP, TDeleteGdiObject>;
using TImageListHandle = TUniqueHandle<HIMAGELIST, TDestroyImageList>;
using TWindowHandle = TUniqueHandle<HWND, TDestroyWindow>;
using TMemoryDCHandle = TUniqueHandle<HDC, TDeleteDC>;

// A device context of a window (or of the screen for nullptr), released on scope exit.
class TWindowDC {
 public:
  explicit TWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~TWindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The whole window's device context, frame included (GetWindowDC).
class TFrameDC {
 public:
  explicit TFrameDC(HWND window) : window_(window), dc_(GetWindowDC(window)) {}
  ~TFrameDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  TFrameDC(const TFrameDC&) = delete;
  TFrameDC& operator=(const TFrameDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// BeginPaint on construction, EndPaint on scope exit.
class TPaintScope {
 public:
  explicit TPaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~TPaintScope() { EndPaint(window_, &paint_); }
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// Selects an object into a device context and puts the previous one back on scope exit.
class TSelectObject {
 public:
  TSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~TSelectObject() {
    if (previous_) SelectObject(dc_, previous_);
  }
  TSelectObject(const TSelectObject&) = delete;
  TSelectObject& operator=(const TSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace ui
