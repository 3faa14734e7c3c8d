#pragma once
// The preview's paint pass and what it draws with: the skin's picture module, its
// decoded pictures and their blend-ready images, the skin's colours and the bitmaps
// reused from pass to pass. It reads nothing of the window: each pass is given the
// layout, the toggles and the drawing options as they stand.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "editor/layout_algorithm.h"
#include "editor/object_rows.h"
#include "editor/skin_colors.h"
#include "editor/skin_module.h"
#include "layout/display_objects.h"
#include "ui/colors.h"
#include "ui/host.h"
#include "ui/image_list.h"
#include "ui/picture.h"

namespace editor {

// What one paint pass reads of the window.
struct TPreviewPass {
  TLayoutInputs Layout;  // the paint box's size, the open layout and the toggles
  // The layout that Layout reads, written by the pass: it stores where each object is drawn.
  layout::TDisplayObjects* Objects = nullptr;
  std::int32_t Selected = -1;  // the list's selection, drawn with the marks
  bool MoreContacts = false;   // two further entries above and below
  bool BlinkOn = false;        // the event picture shows, else the fallback picture
  // The selection marks that are switched on, in their colours.
  std::optional<ui::TColor> FrameColor;
  std::optional<ui::TColor> CurrentFreeColor;
  std::optional<ui::TColor> NextFreeColor;
  std::int32_t PixelsPerInch = 96;  // of the sample texts
};

class TPreviewRenderer {
 public:
  // The image lists hold the pictures that the skin does not give; they, like the host
  // (whose fonts the sample texts use), outlive the renderer.
  TPreviewRenderer(ui::THost& Host, const ui::TImageList& ToolBarImages, const ui::TImageList& PlugImages);
  TPreviewRenderer(const TPreviewRenderer&) = delete;
  TPreviewRenderer& operator=(const TPreviewRenderer&) = delete;

  // kGraphModuleLoaded, kGraphModuleMissing or kGraphModulePathTooLong (skin_module.h);
  // the module drawn with until now is released first.
  std::int16_t LoadGraphModule(const std::wstring& FileName);
  // LoadGraphModule for the file commands: the module is loaded beside the one the
  // preview draws with, and takes its place only through KeepNewGraphModule, once the
  // layout it belongs to is open; DropNewGraphModule releases it.
  std::int16_t LoadNewGraphModule(const std::wstring& FileName);
  void KeepNewGraphModule();
  void DropNewGraphModule();
  bool HasGraphModule() const { return static_cast<bool>(graphModule_); }

  // Fills Picture with the module's picture Id (or the fallback picture); leaves it as it
  // was when no module is loaded.
  void LoadSkinPicture(ui::TPicture& Picture, std::uint16_t Id);
  // String Id of the module (cut to 4095 characters); empty without a module.
  void LoadModuleString(std::uint16_t Id, std::wstring& S);
  // Forgets the decoded pictures of the loaded module (they are decoded again on use).
  void DropSkinPictures();
  // Told whenever the decoded pictures are forgotten: what was drawn with them is stale.
  std::function<void()> OnSkinPicturesDropped;

  void LoadSkinColors(const std::wstring& FileName);
  const TSkinColors& SkinColors() const { return skinColors_; }

  // One paint pass into the off-screen bitmap of the paint box's size, every drawn
  // object's Bounds stored; nullptr while no picture module is loaded or no layout is
  // open. The bitmap stays valid until the next pass.
  const ui::TBitmap32* Render(const TPreviewPass& Pass);

  // For the object list's rows, which draw with the same pictures.
  // A picture that lives as long as the window or the module, ready to blend.
  const ui::TAlphaImage& AlphaImage(const ui::TPicture& Picture);
  // A bitmap of that size kept from use to use; what it held before is undefined.
  ui::TBitmap32& WorkImage(int Width, int Height);
  // The picture of a row's kind icon ready to blend, or none (the square keeps the
  // row's background).
  const ui::TAlphaImage* RowIconImage(const TRowIcon& Icon);

 private:
  // Lays out object I of the current view, stores its Bounds and draws it moved down
  // by Offset, with the selection marks when Selected; Contact is the pass's contact
  // rectangle, Walk gives the free areas of the entry's objects in list order.
  void PaintObject(HDC Canvas, const TPreviewPass& Pass, std::int32_t I, bool Selected, std::int32_t Offset,
                   const layout::TRect& Contact, TFreeAreaWalk& Walk);
  void TileBackground(HDC Canvas, int Width, int Height);
  // Decoded pictures of the loaded module by id: none for "leave the picture as it
  // was" (neither the id nor the fallback), an empty picture for bytes that are no PNG.
  const std::optional<ui::TPicture>& SkinPicture(std::uint16_t Id);
  void ReplaceGraphModule(TDataModule Module);

  ui::THost& host_;
  const ui::TImageList& toolBarImages_;
  const ui::TImageList& plugImages_;
  TDataModule graphModule_;
  TDataModule newGraphModule_;  // loaded by a file command, not yet kept
  TSkinColors skinColors_;
  std::map<std::uint16_t, std::optional<ui::TPicture>> skinPictures_;
  // Each picture drawn so far (decoded skin pictures and image-list pictures, which live
  // as long as the window or the module), ready to blend.
  std::map<const ui::TPicture*, std::unique_ptr<ui::TAlphaImage>> alphaImages_;
  // Bitmaps reused from pass to pass: a new bitmap costs far more under Wine than
  // clearing an old one. Nothing drawn depends on what they held before.
  std::unique_ptr<ui::TBitmap32> previewBitmap_;
  std::map<std::pair<int, int>, std::unique_ptr<ui::TBitmap32>> workImages_;
};

}  // namespace editor
