#pragma once
// What a row of the object list shows, worked out without a window: the kind captions,
// the size and position texts, the row icons, the flag cells and their pictures.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "layout/display_objects.h"

namespace editor {

extern const std::array<std::wstring_view, layout::kObjectKindCount> KindCaptions;

// "76% x 16": the width and height, each with "%" when it is a percentage.
std::wstring RowSizeText(const layout::TObjectCoords& coords);
// "-20%, 2": the left and top offsets, negative when counted from the right or bottom
// edge (zero keeps no sign), each with "%" when it is a percentage.
std::wstring RowPositionText(const layout::TObjectCoords& coords);

// A row's kind icon: a picture of the skin's picture module, or one of the window's
// tool bar pictures.
struct TRowIcon {
  bool FromSkin = false;
  int Index = 0;  // the skin picture id, or the tool bar picture index
  bool operator==(const TRowIcon&) const = default;
};
TRowIcon RowIcon(std::uint8_t kind);

// The five flag cells at the right end of every row, each as wide as the row is high:
// Visible, PushBounds, IgnorePushBounds, MultiLine, Locked.
inline constexpr int kFlagCellCount = 5;
inline constexpr int kLockCell = 4;
// The left edge of the cells of a row that ends at `rowRight`.
constexpr int FlagCellsLeft(int rowRight, int rowHeight) { return rowRight - kFlagCellCount * rowHeight; }
// The cell under `x`, or -1 left of the cells.
int FlagCellAt(int x, int rowRight, int rowHeight);
bool FlagOfCell(const layout::TDisplayObject& object, int cell);
// The flag list picture of a cell: the even one for a set flag, the odd one beside it
// for a clear flag.
constexpr int FlagCellPicture(int cell, bool set) { return cell * 2 + (set ? 0 : 1); }
// A plain press on a cell: the four flags change only on an unlocked object, the lock
// always. False for a position that is no cell.
bool PressFlagCell(layout::TDisplayObject& object, int cell);

// Everything a row shows of its object: a row whose look is unchanged need not be
// drawn again.
struct TRowLook {
  std::uint8_t Kind = 0;
  std::wstring Size;      // RowSizeText
  std::wstring Position;  // RowPositionText
  std::array<bool, kFlagCellCount> Flags{};
  bool operator==(const TRowLook&) const = default;
};
TRowLook RowLook(const layout::TDisplayObject& object);

// A row is laid out as one of 16 pixels, every measure scaled to the row's height (rounded),
// so that it keeps its look when the rows grow with their text.
inline constexpr int kRowDesignHeight = 16;
constexpr int RowScaled(int pixels, int rowHeight) {
  return (2 * pixels * rowHeight + kRowDesignHeight) / (2 * kRowDesignHeight);
}

// The flag pictures of a row: their side, and the top of cell `cell`'s picture within the
// row. The eye (cell 0) sits lower than the other four, and every picture within the row.
constexpr int FlagPictureSize(int rowHeight) { return RowScaled(12, rowHeight); }
constexpr int FlagPictureTop(int cell, int rowHeight) {
  const int lowest = rowHeight - FlagPictureSize(rowHeight);
  const int top = RowScaled(cell == 0 ? 4 : 3, rowHeight);
  return top < lowest ? top : lowest;
}

// Where the two number texts of a row end (their right edges), given the cells' left
// edge and the measured width of the size text.
constexpr int SizeTextRight(int cellsLeft, int rowHeight) { return cellsLeft - RowScaled(3, rowHeight); }
constexpr int PositionTextRight(int cellsLeft, int sizeTextWidth, int rowHeight) {
  const int gap = RowScaled(3, rowHeight);
  const int nearest = cellsLeft - RowScaled(75, rowHeight);
  return (cellsLeft - sizeTextWidth - gap < nearest ? cellsLeft - sizeTextWidth - gap : nearest) - gap;
}

// The position the list selects after a refill: that of the last object named `name`
// (compared by `equal`), 0 when none is.
int PositionOfName(const layout::TDisplayObjectsInternal& view, std::wstring_view name,
                   const std::function<bool(std::wstring_view, std::wstring_view)>& equal);

}  // namespace editor
