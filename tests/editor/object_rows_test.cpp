// What a row of the object list shows and how a press on its flag cells changes an
// object, and the file names and texts of the file commands.
#include "editor/object_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "common/text_codec.h"
#include "editor/file_names.h"

namespace editor {
namespace {

// The arguments follow the struct's fields in order: the left offset with its far-edge and percent
// flags, the top with the same two, then width and height, each with a percent flag.
layout::TObjectCoords Coords(std::int32_t left, bool fromRight, bool leftPercent, std::int32_t top,
                             bool fromBottom, bool topPercent, std::int32_t width, bool widthPercent,
                             std::int32_t height, bool heightPercent) {
  layout::TObjectCoords c;
  c.Left = left;
  c.LeftFromRight = fromRight;
  c.LeftPercent = leftPercent;
  c.Top = top;
  c.TopFromBottom = fromBottom;
  c.TopPercent = topPercent;
  c.Width = width;
  c.WidthPercent = widthPercent;
  c.Height = height;
  c.HeightPercent = heightPercent;
  return c;
}

// Size shows as "W x H" and position as "left, top". A percent flag appends "%" and a far-edge
// flag prefixes "-", so a left of 20 from the right in percent gives "-20%". A zero from the far
// edge shows no sign, as the second case's "0, 0" shows.
TEST(RowTexts, SizeAndPositionShowPercentAndTheFarEdgeAsASign) {
  const struct {
    layout::TObjectCoords coords;
    const wchar_t* size;
    const wchar_t* position;
  } cases[] = {
      {Coords(1, true, false, 1, false, false, 32, false, 32, false), L"32 x 32", L"-1, 1"},
      {Coords(0, true, false, 0, true, false, 16, false, 16, false), L"16 x 16", L"0, 0"},
      {Coords(3, false, false, 2, false, false, 76, true, 16, false), L"76% x 16", L"3, 2"},
      {Coords(20, true, true, 2, false, false, 20, true, 100, true), L"20% x 100%", L"-20%, 2"},
      {Coords(5, false, true, 7, true, true, 0, false, 0, false), L"0 x 0", L"5%, -7%"},
      // A number the file held beyond 32 bits' positive range keeps its wrapped value.
      {Coords(2147483647, true, false, 0, false, false, 1000, false, 1, false), L"1000 x 1",
       L"-2147483647, 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RowSizeText(c.coords), c.size);
    EXPECT_EQ(RowPositionText(c.coords), c.position);
  }
}

// A row's look holds only what the row draws. Width, offset side, kind, lock and multi-line change
// it, while bounds, name and push area leave it equal.
TEST(RowTexts, ARowsLookChangesWithWhatItShowsOnly) {
  layout::TDisplayObject shown;
  shown.Kind = 6;
  shown.Visible = true;
  shown.Coords = Coords(3, false, false, 2, false, false, 76, true, 16, false);
  const TRowLook look = RowLook(shown);
  EXPECT_EQ(look.Size, L"76% x 16");
  EXPECT_EQ(look.Position, L"3, 2");
  const struct {
    const char* what;
    std::function<void(layout::TDisplayObject&)> change;
    bool shows;
  } cases[] = {
      {"width", [](layout::TDisplayObject& o) { o.Coords.Width = 75; }, true},
      {"offset side", [](layout::TDisplayObject& o) { o.Coords.TopFromBottom = true; }, true},
      {"kind", [](layout::TDisplayObject& o) { o.Kind = 3; }, true},
      {"lock", [](layout::TDisplayObject& o) { o.Locked = true; }, true},
      {"multi-line", [](layout::TDisplayObject& o) { o.MultiLine = true; }, true},
      {"bounds",
       [](layout::TDisplayObject& o) {
         o.Bounds = {1, 2, 3, 4};
       },
       false},
      {"name", [](layout::TDisplayObject& o) { o.Name = L"Other"; }, false},
      {"push area", [](layout::TDisplayObject& o) { o.PushArea.Width = 9; }, false},
  };
  for (const auto& c : cases) {
    layout::TDisplayObject changed = shown;
    c.change(changed);
    EXPECT_EQ(RowLook(changed) != look, c.shows) << c.what;
  }
}

TEST(RowTexts, CaptionsAndIconsFollowTheKinds) {
  EXPECT_EQ(KindCaptions[0], L"Avatar");
  EXPECT_EQ(KindCaptions[2], L"XStatus picture");
  EXPECT_EQ(KindCaptions[10], L"Autorization icon");
  EXPECT_EQ(KindCaptions[11], L"Vis/Invis/Ignore icons");
  EXPECT_EQ(KindCaptions[15], L"Video call icon");
  // One entry per object kind, in kind order, each compared whole below.
  const TRowIcon expected[layout::kObjectKindCount] = {
      {true, 86}, {true, 83}, {false, 6}, {true, 86},  {true, 185}, {true, 90},  {true, 86}, {true, 175},
      {false, 3}, {false, 7}, {true, 79}, {false, 10}, {false, 11}, {false, 14}, {false, 8}, {true, 234}};
  for (int kind = 0; kind < layout::kObjectKindCount; ++kind) {
    EXPECT_EQ(RowIcon(static_cast<std::uint8_t>(kind)), expected[kind]) << kind;
  }
}

// For a 429-pixel row of 16 the cells begin at 429 - 80 = 349, and the size text ends 3 before
// them.
TEST(RowTexts, TextsEndBeforeTheCells) {
  // Rows of 16 pixels: the cells take the last 80 pixels.
  EXPECT_EQ(FlagCellsLeft(429, 16), 349);
  EXPECT_EQ(SizeTextRight(349, 16), 349 - 3);
  // The position text ends 78 pixels before the cells, or 3 before a wide size text.
  EXPECT_EQ(PositionTextRight(349, 40, 16), 349 - 78);
  EXPECT_EQ(PositionTextRight(349, 72, 16), 349 - 78);
  // The position text ends at the smaller of cells - 78 and cells - size width - 6. A size text 72
  // wide gives 271 either way; one 73 wide gives 349 - 79 = 270.
  EXPECT_EQ(PositionTextRight(349, 73, 16), 349 - 73 - 3 - 3);
  // Taller rows keep those measures in proportion: twice as high, twice as far.
  EXPECT_EQ(FlagCellsLeft(858, 32), 858 - 160);
  EXPECT_EQ(SizeTextRight(698, 32), 698 - 6);
  EXPECT_EQ(PositionTextRight(698, 80, 32), 698 - 156);
  EXPECT_EQ(PositionTextRight(698, 145, 32), 698 - 145 - 6 - 6);
  // RowScaled rounds pixels * rowHeight / 16 to the nearest whole number: 3 * 24 / 16 = 4.5 gives
  // 5, 12 * 33 / 16 = 24.75 gives 25, and 75 * 33 / 16 = 154.7 gives 155.
  const struct {
    int pixels, rowHeight, scaled;
  } cases[] = {{1, 16, 1}, {20, 16, 20}, {12, 24, 18}, {3, 24, 5}, {1, 33, 2}, {12, 33, 25}, {75, 33, 155}};
  for (const auto& c : cases)
    EXPECT_EQ(RowScaled(c.pixels, c.rowHeight), c.scaled) << c.pixels << " " << c.rowHeight;
}

TEST(FlagCells, PicturesLieInsideTheirCellsAtEveryRowHeight) {
  // Rows of 16 pixels: 12 x 12 pictures, the eye at 4, the others at 3; in taller rows
  // the pictures grow with the row and stay inside it.
  EXPECT_EQ(FlagPictureSize(16), 12);
  EXPECT_EQ(FlagPictureTop(0, 16), 4);
  for (int cell = 1; cell < kFlagCellCount; ++cell) EXPECT_EQ(FlagPictureTop(cell, 16), 3);
  // Every row height from 4 to 255 is tried; each picture must start at or below the row's top and
  // end within it.
  for (int h = 4; h <= 255; ++h) {
    const int size = FlagPictureSize(h);
    EXPECT_LE(size, h) << h;
    for (int cell = 0; cell < kFlagCellCount; ++cell) {
      EXPECT_GE(FlagPictureTop(cell, h), 0) << h;
      EXPECT_LE(FlagPictureTop(cell, h) + size, h) << "cell " << cell << " of a row " << h << " high";
    }
    // Rows of 16 pixels and more, the scaled ones, have room for the eye's step down.
    if (h >= kRowDesignHeight) {
      EXPECT_GT(FlagPictureTop(0, h), FlagPictureTop(1, h)) << h;
    }
  }
}

TEST(FlagCells, CellsFromTheRowsRightEdge) {
  const struct {
    int x;
    int cell;
  } cases[] = {{0, -1}, {348, -1}, {349, 0}, {364, 0}, {365, 1}, {397, 3}, {413, 4}, {428, 4}};
  // Cells are 16 pixels wide from 349. So 365 starts cell 1, 397 = 349 + 48 falls in cell 3, and
  // 413 and the row's last pixel, 428, fall in cell 4. Any x left of 349 gives -1.
  for (const auto& c : cases) EXPECT_EQ(FlagCellAt(c.x, 429, 16), c.cell) << c.x;
  layout::TDisplayObject o;
  o.PushBounds = true;
  o.Locked = true;
  // With only PushBounds and Locked set, cells 1 and 4 read true and cell 0 reads false.
  EXPECT_FALSE(FlagOfCell(o, 0));
  EXPECT_TRUE(FlagOfCell(o, 1));
  EXPECT_TRUE(FlagOfCell(o, 4));
  EXPECT_EQ(FlagCellPicture(0, true), 0);
  EXPECT_EQ(FlagCellPicture(0, false), 1);
  EXPECT_EQ(FlagCellPicture(4, false), 9);
}

TEST(FlagCells, APressFlipsOneFlagUnlessTheObjectIsLocked) {
  layout::TDisplayObject o;
  // A fresh object has cells 0 to 3 clear, so each press sets its flag and reports a change.
  for (int cell = 0; cell < 4; ++cell) {
    EXPECT_TRUE(PressFlagCell(o, cell));
    EXPECT_TRUE(FlagOfCell(o, cell)) << cell;
  }
  EXPECT_TRUE(PressFlagCell(o, kLockCell));
  EXPECT_TRUE(o.Locked);
  const layout::TDisplayObject locked = o;
  // While the object is locked, presses on cells 0 to 3 leave every flag as it was, yet still
  // return true.
  for (int cell = 0; cell < 4; ++cell) {
    EXPECT_TRUE(PressFlagCell(o, cell));  // still counts as a change
    EXPECT_EQ(FlagOfCell(o, cell), FlagOfCell(locked, cell)) << cell;
  }
  EXPECT_TRUE(PressFlagCell(o, kLockCell));
  EXPECT_FALSE(o.Locked);
  // A position outside the cells changes nothing and returns false.
  EXPECT_FALSE(PressFlagCell(o, -1));
}

TEST(Selection, ALaterEqualNameWinsAndNoneGivesTheFirstRow) {
  // The view is built from "FullView", with a second "NickName" placed at 9, and the later one is
  // found. A name with other letter case under the exact comparison, and the empty name, both find
  // nothing and give row 0.
  layout::TDisplayObjectsInternal view(L"FullView");
  view.GetItem(9).Name = L"NickName";  // a second object of that name
  auto exact = [](std::wstring_view a, std::wstring_view b) { return a == b; };
  EXPECT_EQ(PositionOfName(view, L"NickName", exact), 9);
  EXPECT_EQ(PositionOfName(view, L"Status", exact), 3);
  EXPECT_EQ(PositionOfName(view, L"nickname", exact), 0);
  EXPECT_EQ(PositionOfName(view, L"", exact), 0);
}

TEST(FileNames, FolderAndExtensionStopAtTheLastSeparatorOrColon) {
  // The folder keeps its trailing separator or drive colon, and a bare name has an empty folder.
  // The extension is taken from the last dot of the name only, with its case kept.
  EXPECT_EQ(LayoutFolder(L"C:\\skins\\a.cfg"), L"C:\\skins\\");
  EXPECT_EQ(LayoutFolder(L"C:a.cfg"), L"C:");
  EXPECT_EQ(LayoutFolder(L"a.cfg"), L"");
  EXPECT_EQ(ExtensionOf(L"C:\\x.y\\name"), L"");
  EXPECT_EQ(ExtensionOf(L"C:\\x\\name.tar.CFG"), L".CFG");
  // ".cfg" is added unless the name already ends in exactly ".cfg". So ".CFG" gets another, and a
  // ".cfg" in the folder does not count.
  const struct {
    const wchar_t* chosen;
    const wchar_t* saved;
  } cases[] = {
      {L"C:\\s\\layout", L"C:\\s\\layout.cfg"},
      {L"C:\\s\\layout.cfg", L"C:\\s\\layout.cfg"},
      {L"C:\\s\\layout.CFG", L"C:\\s\\layout.CFG.cfg"},
      {L"C:\\s.cfg\\layout", L"C:\\s.cfg\\layout.cfg"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithLayoutExtension(c.chosen), c.saved);
}

TEST(FileNames, QuestionAndCaptionTexts) {
  // The question puts a CR LF before the quoted name; the caption joins the program name and the
  // file with " - ".
  EXPECT_EQ(SaveChangesQuestion(L"C:\\s\\a.cfg"), L"Save changes in \r\n\"C:\\s\\a.cfg\" ?");
  EXPECT_EQ(WindowCaption(L"Nimbrel Editor", L"C:\\s\\a.cfg"), L"Nimbrel Editor - C:\\s\\a.cfg");
}

TEST(FileNames, StartupFileIsTheFirstArgumentWhenItIsAFile) {
  const std::wstring program = L"C:\\prog\\";
  // Builds an isFile predicate that is true only for the listed names.
  auto files = [](std::initializer_list<const wchar_t*> names) {
    std::vector<std::wstring> list(names.begin(), names.end());
    return
        [list](const std::wstring& name) { return std::find(list.begin(), list.end(), name) != list.end(); };
  };
  // Without a first argument that is a file, the result is "_skin\\extended.cfg" under the program
  // folder.
  const struct {
    std::vector<std::wstring> args;
    std::function<bool(const std::wstring&)> isFile;
    const wchar_t* expected;
  } cases[] = {
      {{}, files({}), L"C:\\prog\\_skin\\extended.cfg"},
      {{L"/ru"}, files({}), L"C:\\prog\\_skin\\extended.cfg"},
      {{L"D:\\s\\a.cfg", L"/en"}, files({L"D:\\s\\a.cfg"}), L"D:\\s\\a.cfg"},
      // Only the first argument counts.
      {{L"/en", L"D:\\s\\a.cfg"}, files({L"D:\\s\\a.cfg"}), L"C:\\prog\\_skin\\extended.cfg"},
      // A relative name found in the working folder is taken from the program's folder
      // when that holds it too.
      {{L"a.cfg"}, files({L"a.cfg", L"C:\\prog\\a.cfg"}), L"C:\\prog\\a.cfg"},
      {{L"a.cfg"}, files({L"a.cfg"}), L"a.cfg"},
      {{L"D:a.cfg"}, files({L"D:a.cfg", L"C:\\prog\\D:a.cfg"}), L"D:a.cfg"},
      {{L"missing.cfg"}, files({L"C:\\prog\\missing.cfg"}), L"C:\\prog\\_skin\\extended.cfg"},
  };
  // A relative name is taken from the program folder only when it also exists in the working
  // folder. "missing.cfg" therefore gives the default, and a name with a drive such as "D:a.cfg"
  // is kept as given.
  for (const auto& c : cases) {
    EXPECT_EQ(StartupFileName(c.args, program, c.isFile), c.expected)
        << common::WideToUtf8(c.args.empty() ? L"" : c.args.front());
  }
}

}  // namespace
}  // namespace editor
