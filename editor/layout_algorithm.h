#pragma once
// Placement of the display objects of one contact entry inside the preview: the
// contact rectangle, the free area each object is placed in, and the object's
// rectangle inside that area. Everything the placement needs from the editor window
// reaches it as plain values, so it runs and is tested without a window.
//
// Arithmetic follows the preview's 32-bit integer rules with every division
// truncating toward zero. Values from a layout file may be anything a 32-bit field
// holds, so intermediate results are computed exactly in wider integers, and a
// result that has to be stored in a 32-bit rectangle side or size is clamped to the
// 32-bit range (saturation). For every input whose 32-bit computation does not
// overflow this gives the same result bit for bit.
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "layout/display_objects.h"

namespace editor {

// The check-style tool buttons above the preview that switch kinds off while up.
enum class TPreviewToggle : std::uint8_t {
  tbShowAvatar,
  tbBaloonSign,
  tbXstPicSign,
  tbEventSign,
  tbPhoneSign,
  tbClientSign,
  tbSubCounter,
  tbAuthSigns,
  tbAdditionalIconsSigns,
  tbPluginSigns,
};
inline constexpr int kPreviewToggleCount = 10;

// The button that switches a kind off, none for kinds that are always drawn.
std::optional<TPreviewToggle> PreviewToggleOfKind(std::uint8_t kind);

// What the placement reads of the editor window, taken as it stands at the call.
struct TLayoutInputs {
  std::int32_t PaintBoxWidth = 0;  // pbDrawingArea
  std::int32_t PaintBoxHeight = 0;
  const layout::TDisplayObjects* FObjects = nullptr;  // the open configuration, none before New/Open
  std::bitset<kPreviewToggleCount> TogglesUp;         // a set bit: that button is up, its kinds are off

  bool IsToggleUp(TPreviewToggle toggle) const { return TogglesUp[static_cast<std::size_t>(toggle)]; }
  void SetToggleUp(TPreviewToggle toggle, bool up) { TogglesUp[static_cast<std::size_t>(toggle)] = up; }
};

// A rectangle resolved from coordinates, with the width and height it was given.
// They equal Rect's own width and height unless a side had to be clamped.
struct TObjectRect {
  layout::TRect Rect;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// Narrowest strip (of the free area left above or below an earlier object) that an
// object of this kind can use at its full width; text kinds fit into thinner strips.
std::int32_t MinimumStripSize(std::uint8_t kind);

// The area of the sample entry, centred vertically in the paint box; the whole paint
// box while no configuration is open.
layout::TRect GetContactRect(const TLayoutInputs& inputs);

// True while the toggle button of the object's kind is up.
bool IsHiddenKind(const TLayoutInputs& inputs, const layout::TDisplayObject& Obj);

// Visible and not switched off: only such objects are drawn, hit and cut away.
bool IsShownObject(const TLayoutInputs& inputs, const layout::TDisplayObject& Obj);

// The object at Position of the configuration's current view. A position outside
// the view raises layout::ListIndexError.
layout::TDisplayObject& GetObj(layout::TDisplayObjects& Objects, std::int32_t Position);
const layout::TDisplayObject& GetObj(const layout::TDisplayObjects& Objects, std::int32_t Position);

// Coords resolved inside the free area Free (percentages of Free's size).
TObjectRect CalcObjectRect(const layout::TRect& Free, layout::TObjectCoords Coords);

// A push area resolved inside the contact rectangle; a percentage size is taken of
// what is left beside or below the offset.
layout::TRect CalcPushAreaRect(const layout::TRect& Contact, layout::TObjectCoords PushArea);

// The area the object at Position of the current view is placed in: the contact
// rectangle narrowed by the stored Bounds of the shown predecessors that push their
// bounds, or the push area that the nearest shown predecessor hands on.
layout::TRect CalcFreeArea(const TLayoutInputs& inputs, const layout::TDisplayObjects& Objects,
                           std::int32_t Position);

// CalcFreeArea for positions taken in increasing order, as a paint pass takes them:
// the cuts of the positions passed are kept, so a whole view costs time linear in its
// objects. A position's predecessors must not change their Bounds once it is passed.
class TFreeAreaWalk {
 public:
  TFreeAreaWalk(const TLayoutInputs& inputs, const layout::TDisplayObjects& objects);
  layout::TRect FreeArea(std::int32_t Position);

 private:
  struct TCut {
    std::int32_t MinStrip;
    layout::TRect Area;  // the contact rectangle cut by the positions passed
  };
  void Pass(const layout::TDisplayObject& object, TCut& cut) const;
  const TLayoutInputs& inputs_;
  const layout::TDisplayObjects& objects_;
  layout::TRect contact_;
  std::int32_t passed_ = 0;     // positions below it are passed
  std::int32_t lastShown_ = 0;  // the last shown one of positions 1 to passed_ - 1, else 0
  std::vector<TCut> cuts_;      // one for each strip size asked for
};

// A value computed exactly in 64 bits, clamped to the 32-bit range that the fields and
// up-downs of the layout hold.
std::int32_t Saturate(std::int64_t value);

}  // namespace editor
