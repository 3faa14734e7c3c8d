/*
 * Works out what each row of the object list shows and what a press on its flag cells does.
 * RowLook gathers a row's kind, its size and position texts and its five flags, so that rows can
 * compare looks and skip redrawing. FlagCellAt turns a pixel x into a cell index, which FlagOfCell
 * reads and PressFlagCell toggles. Cell 4 is the lock, and it guards the other four.
 * PositionOfName picks the row the list selects after a refill.
 */
#include "editor/object_rows.h"

#include "editor/kind_picture_ids.h"

namespace editor {

// Indexed by object kind: entry n is the caption of kind n, so the order must follow the kind
// numbering.
const std::array<std::wstring_view, layout::kObjectKindCount> KindCaptions = {L"Avatar",
                                                                              L"Birthday Baloon",
                                                                              L"XStatus picture",
                                                                              L"Status text",
                                                                              L"Status picture",
                                                                              L"Event",
                                                                              L"NickName",
                                                                              L"Phone call icon",
                                                                              L"Client type icon",
                                                                              L"SubContact counter",
                                                                              L"Autorization icon",
                                                                              L"Vis/Invis/Ignore icons",
                                                                              L"Additional icons",
                                                                              L"SubContacts area",
                                                                              L"Plugins area",
                                                                              L"Video call icon"};

namespace {

std::wstring Number(std::int32_t value, bool percent) {
  std::wstring text = std::to_wstring(value);
  if (percent) text += L'%';
  return text;
}

// A signed offset: the magnitude negated when it counts from the far edge.
std::int32_t Signed(std::int32_t magnitude, bool fromFarEdge) {
  // The negation is done in uint32_t so it wraps instead of overflowing signed arithmetic. For
  // example, magnitude 20 from the far edge gives 0u - 20 = 4294967276, which converts back to
  // -20. A zero magnitude stays 0, so it shows no sign.
  return fromFarEdge ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(magnitude)) : magnitude;
}

}  // namespace

std::wstring RowSizeText(const layout::TObjectCoords& c) {
  // Width 76 as a percentage and height 16 in pixels give "76% x 16".
  return Number(c.Width, c.WidthPercent) + L" x " + Number(c.Height, c.HeightPercent);
}

std::wstring RowPositionText(const layout::TObjectCoords& c) {
  return Number(Signed(c.Left, c.LeftFromRight), c.LeftPercent) + L", " +
         Number(Signed(c.Top, c.TopFromBottom), c.TopPercent);
}

TRowIcon RowIcon(std::uint8_t kind) {
  // The avatar, status text and nickname rows show the fallback picture, not the
  // picture the preview draws them with.
  static constexpr std::array<TRowIcon, layout::kObjectKindCount> kIcons = {{
      {true, FallbackPictureId},
      {true, KindPictureIds[1]},
      {false, 6},
      {true, FallbackPictureId},
      {true, KindPictureIds[4]},
      {true, KindPictureIds[5]},
      {true, FallbackPictureId},
      {true, KindPictureIds[7]},
      {false, 3},
      {false, 7},
      {true, KindPictureIds[10]},
      {false, 10},
      {false, 11},
      {false, 14},
      {false, 8},
      {true, KindPictureIds[15]},
  }};
  // at() throws std::out_of_range for a kind at or beyond kObjectKindCount instead of reading past
  // the table.
  return kIcons.at(kind);
}

int FlagCellAt(int x, int rowRight, int rowHeight) {
  const int left = FlagCellsLeft(rowRight, rowHeight);
  // The rowHeight check keeps the division below from dividing by zero. For example, rowRight 200
  // and rowHeight 16 put the cells' left edge at 120, so x = 150 gives (150 - 120) / 16 = 1, the
  // PushBounds cell.
  if (x < left || rowHeight <= 0) return -1;
  return (x - left) / rowHeight;
}

bool FlagOfCell(const layout::TDisplayObject& o, int cell) {
  switch (cell) {
    case 0:
      return o.Visible;
    case 1:
      return o.PushBounds;
    case 2:
      return o.IgnorePushBounds;
    case 3:
      return o.MultiLine;
    case kLockCell:
      return o.Locked;
    default:
      return false;
  }
}

TRowLook RowLook(const layout::TDisplayObject& object) {
  // Flags starts all false and is filled from FlagOfCell by the loop.
  TRowLook look{object.Kind, RowSizeText(object.Coords), RowPositionText(object.Coords), {}};
  for (int cell = 0; cell < kFlagCellCount; ++cell)
    look.Flags[static_cast<std::size_t>(cell)] = FlagOfCell(object, cell);
  return look;
}

bool PressFlagCell(layout::TDisplayObject& o, int cell) {
  // The -1 that FlagCellAt returns left of the cells changes nothing here.
  if (cell < 0) return false;
  if (cell == kLockCell) {
    // The lock toggles whatever its state, while the other four flags change only when the object
    // is unlocked.
    o.Locked = !o.Locked;
  } else if (!o.Locked) {
    switch (cell) {
      case 0:
        o.Visible = !o.Visible;
        break;
      case 1:
        o.PushBounds = !o.PushBounds;
        break;
      case 2:
        o.IgnorePushBounds = !o.IgnorePushBounds;
        break;
      case 3:
        o.MultiLine = !o.MultiLine;
        break;
      default:
        break;
    }
  }
  return true;
}

int PositionOfName(const layout::TDisplayObjectsInternal& view, std::wstring_view name,
                   const std::function<bool(std::wstring_view, std::wstring_view)>& equal) {
  int found = 0;
  for (int i = 0; i < view.Count(); ++i) {
    // A later match overwrites an earlier one, so the last match wins. With no match, or an empty
    // view, the result stays 0.
    if (equal(view.GetItem(i).Name, name)) found = i;
  }
  return found;
}

}  // namespace editor
