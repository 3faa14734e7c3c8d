// The preview under Wine: the skin's picture module and colour file, and the paint pass
// rendered into an off-screen bitmap, checked pixel by pixel at known points.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/text_codec.h"
#include "editor/kind_picture_ids.h"
#include "editor/main_form.h"
#include "editor/preview_geometry.h"
#include "tests/support/deep_folders.h"
#include "tests/support/form_controls.h"
#include "tests/support/window_test_support.h"
#include "ui/application.h"

// Allocations of this many bytes or more fail with std::bad_alloc while it is below its
// largest value: the test process's own stand-in for a system that runs out of memory
// while a picture is decoded. Every allocation of the test process passes through here.
namespace {
std::atomic<std::size_t> g_refusedFrom{SIZE_MAX};
std::atomic<int> g_refusals{0};
}  // namespace

void* operator new(std::size_t size) {
  if (size >= g_refusedFrom.load()) {
    ++g_refusals;
    throw std::bad_alloc();
  }
  if (void* p = HeapAlloc(GetProcessHeap(), 0, size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p) HeapFree(GetProcessHeap(), 0, p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace editor {
namespace {

using testsupport::Control;

// Refuses allocations from `bytes` on for its lifetime.
class TRefusedAllocations {
 public:
  explicit TRefusedAllocations(std::size_t bytes) { g_refusedFrom = bytes; }
  ~TRefusedAllocations() { g_refusedFrom = SIZE_MAX; }
  TRefusedAllocations(const TRefusedAllocations&) = delete;
  TRefusedAllocations& operator=(const TRefusedAllocations&) = delete;
};

std::wstring Skin(const wchar_t* name) { return std::wstring(TEST_SKINS_DIR) + L"/" + name + L"/graph.dll"; }

// 0x00RRGGBB, as TBitmap32::Pixel gives it.
constexpr std::uint32_t Rgb(int r, int g, int b) { return (r << 16) | (g << 8) | b; }
std::uint32_t FromColorValue(TColorValue c) { return Rgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Each channel within `tolerance`.
testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 1) {
  for (int shift : {0, 8, 16}) {
    const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    if (std::abs(a - e) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "%06X, expected %06X", actual, expected);
      return testing::AssertionFailure() << text;
    }
  }
  return testing::AssertionSuccess();
}

// A pixel of a hatch over `under`: `color` blended in at no more than 0x60 of 0xFF
// (GDI+ may soften the pattern's edges), the same share in every channel.
testing::AssertionResult IsHatchOver(std::uint32_t p, std::uint32_t under, std::uint32_t color) {
  double share = -1;
  for (int shift : {0, 8, 16}) {
    const int u = (under >> shift) & 0xFF, c = (color >> shift) & 0xFF, v = (p >> shift) & 0xFF;
    if (std::abs(c - u) < 40) continue;
    const double s = static_cast<double>(v - u) / (c - u);
    if (s < 0.02 || s > 0x60 / 255.0 + 0.02 || (share >= 0 && std::abs(s - share) > 0.03)) {
      char text[80];
      std::snprintf(text, sizeof text, "%06X is no hatch of %06X over %06X", p, color, under);
      return testing::AssertionFailure() << text;
    }
    share = s;
  }
  return testing::AssertionSuccess();
}

// A scratch folder of the test's own.
std::filesystem::path ScratchFolder(const std::string& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  auto dir = std::filesystem::path(temp) / ("nimbrel_preview_" + name);
  testsupport::RemoveTree(dir.wstring());
  std::filesystem::create_directories(dir);
  return dir;
}

// The colours the pixel tests look for.
constexpr TColorValue kDelimiterBase = RGBValue(0, 100, 200);  // key 6
constexpr TColorValue kTop = RGBValue(10, 40, 90);             // key 13
constexpr TColorValue kBottom = RGBValue(240, 250, 200);       // key 14
constexpr TColorValue kBorder = RGBValue(200, 0, 0);           // key 15

void WriteColorFile(const std::filesystem::path& file, bool noTiles = false) {
  const struct {
    const wchar_t* key;
    const wchar_t* value;
  } values[] = {{L"6", L"0064C8"},
                {L"13", L"0A285A"},
                {L"14", L"F0FAC8"},
                {L"15", L"C80000"},
                {L"48", noTiles ? L"1" : L"0"}};
  for (const auto& v : values) {
    WritePrivateProfileStringW(L"VelmoraColors", v.key, v.value, file.wstring().c_str());
  }
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.wstring().c_str());  // flush
}

// A compact view of entry height 36 in which only the objects a test turns on are drawn.
std::unique_ptr<layout::TDisplayObjects> EmptyLayout() {
  auto objects = std::make_unique<layout::TDisplayObjects>();
  objects->SetCurrentView(objects->FCompactViewProps.get());
  objects->CurrentView->Height = 36;
  for (auto& o : objects->CurrentView->Items) o->Visible = false;
  objects->ShowDelimiter = true;
  return objects;
}

layout::TDisplayObject& Show(layout::TDisplayObjects& objects, std::uint8_t kind,
                             layout::TObjectCoords coords) {
  layout::TDisplayObject& o = objects.GetItem(kind);  // a new view holds the kinds in kind order
  o.Visible = true;
  o.Coords = coords;
  return o;
}

layout::TObjectCoords At(int left, int top, int width, int height) {
  layout::TObjectCoords c;
  c.Left = left;
  c.Top = top;
  c.Width = width;
  c.Height = height;
  return c;
}

// The editor window at its first size (paint box 325 x 450) with a module and colours.
class Preview : public testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TNimbrelEditorForm>(96);
    ASSERT_NE(form_->Handle(), nullptr);
    ASSERT_EQ(Control<ui::TPaintBox>(*form_, L"pbDrawingArea")->Width(), 325);
    ASSERT_EQ(Control<ui::TPaintBox>(*form_, L"pbDrawingArea")->Height(), 450);
    folder_ = ScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void Load(const wchar_t* skin, bool noTiles = false) {
    ASSERT_EQ(form_->Renderer().LoadGraphModule(Skin(skin)), 0);
    WriteColorFile(folder_ / "tincala.ini", noTiles);
    form_->LoadSkinColors((folder_ / "tincala.ini").wstring());
  }
  // Selects position `index` of the object list (filled with one row per object).
  void Select(int index) {
    Control<ui::TListBox>(*form_, L"lbObjects")->Clear();
    for (int i = 0; i < form_->Document().Objects()->Count(); ++i)
      Control<ui::TListBox>(*form_, L"lbObjects")->AddItem(L"row");
    Control<ui::TListBox>(*form_, L"lbObjects")->SetItemIndex(index);
  }
  // The pass's bitmap, valid until the next pass.
  const ui::TBitmap32* Render() {
    const ui::TBitmap32* bitmap = form_->RenderPreview();
    EXPECT_NE(bitmap, nullptr);
    return bitmap;
  }
  std::uint32_t Gradient(int row) const {
    // Rows 207 to 242 of the entry: row 207 + k at t = k / 35.
    const TColorValue stops[] = {kTop, kBottom};
    return FromColorValue(GradientLines(36, stops, {0, 36}).at(static_cast<std::size_t>(row - 207)).Color);
  }

  std::unique_ptr<TNimbrelEditorForm> form_;
  std::filesystem::path folder_;
};

TEST(SkinModule, SignatureInAnyLetterCaseAndNothingElse) {
  TNimbrelEditorForm form(96);
  const struct {
    const wchar_t* skin;
    std::int16_t expected;
  } cases[] = {{L"full", 0},
               {L"sig_lower", 0},
               {L"sig_mixed", 0},
               {L"sig_leading_blank", 11},
               {L"sig_trailing_blank", 11},
               {L"sig_more_text", 11},
               {L"sig_empty", 11},
               {L"sig_none", 11},
               {L"no_such_skin", 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(common::WideToUtf8(c.skin));
    EXPECT_EQ(form.Renderer().LoadGraphModule(Skin(c.skin)), c.expected);
    EXPECT_EQ(form.Renderer().HasGraphModule(), c.expected == 0);
    std::wstring s;
    form.Renderer().LoadModuleString(1, s);
    EXPECT_EQ(s.empty(), c.expected != 0);
  }
}

TEST(SkinModule, ATextFileNamedGraphDllIsRefusedQuietly) {
  const auto dir = ScratchFolder("text_module");
  std::ofstream(dir / "graph.dll") << "not a module at all\r\n";
  TNimbrelEditorForm form(96);
  const UINT modeBefore = GetErrorMode();
  EXPECT_EQ(form.Renderer().LoadGraphModule((dir / "graph.dll").wstring()), 11);
  EXPECT_FALSE(form.Renderer().HasGraphModule());
  EXPECT_EQ(GetErrorMode(), modeBefore);  // restored after the load
}

TEST(SkinModule, PicturesFallBackTo86OnceAndAreDroppedWithTheirModule) {
  TNimbrelEditorForm form(96);
  auto pixelOf = [&](std::uint16_t id) -> std::uint32_t {
    ui::TPicture p = ui::TPicture::FromPixels(1, 1, {0x12345678});  // "as it was"
    form.Renderer().LoadSkinPicture(p, id);
    return p.Empty() ? 0xFFFFFFFF : p.Pixel(0, 0);
  };
  EXPECT_EQ(pixelOf(90), 0x12345678u);  // no module: left as it was

  ASSERT_EQ(form.Renderer().LoadGraphModule(Skin(L"full")), 0);
  EXPECT_EQ(pixelOf(90), 0xFFFAFA00u);
  EXPECT_EQ(pixelOf(149), 0x800000FFu);
  EXPECT_EQ(pixelOf(1000), 0xFF804000u);  // missing: picture 86

  ASSERT_EQ(form.Renderer().LoadGraphModule(Skin(L"fallback_only")), 0);
  EXPECT_EQ(pixelOf(90), 0xFF804000u);  // the first module's 90 is gone
  EXPECT_EQ(pixelOf(125), 0xFF804000u);

  ASSERT_EQ(form.Renderer().LoadGraphModule(Skin(L"no_fallback")), 0);
  EXPECT_EQ(pixelOf(149), 0x12345678u);  // neither 149 nor 86
  EXPECT_EQ(pixelOf(86), 0x12345678u);
  EXPECT_EQ(pixelOf(125) & 0xFFFFFF, 0u);  // the tile's black corner

  // A rejected module releases the loaded one: nothing is found afterwards.
  EXPECT_EQ(form.Renderer().LoadGraphModule(Skin(L"sig_none")), 11);
  EXPECT_EQ(pixelOf(125), 0x12345678u);
}

TEST(SkinModule, AResourceThatIsNoPngGivesAnEmptyPicture) {
  TNimbrelEditorForm form(96);
  ASSERT_EQ(form.Renderer().LoadGraphModule(Skin(L"not_png")), 0);
  ui::TPicture p = ui::TPicture::FromPixels(1, 1, {0x12345678});
  EXPECT_NO_THROW(form.Renderer().LoadSkinPicture(p, 90));
  EXPECT_TRUE(p.Empty());
  form.Renderer().LoadSkinPicture(p, 86);
  EXPECT_FALSE(p.Empty());
}

TEST_F(Preview, NothingIsDrawnWithoutAModuleOrALayout) {
  EXPECT_EQ(form_->RenderPreview(), nullptr);
  form_->Document().Adopt(EmptyLayout());
  EXPECT_EQ(form_->RenderPreview(), nullptr);
  Load(L"full");
  form_->Document().Close();
  EXPECT_EQ(form_->RenderPreview(), nullptr);
}

TEST_F(Preview, EntryGradientAndBorderForTheExampleSize) {
  Load(L"full");
  form_->Document().Adopt(EmptyLayout());
  const auto bmp = Render();
  // G = (2, 207, 323, 243): gradient rows 207 to 242, border on its outer pixels.
  for (int row = 208; row <= 241; ++row) {
    EXPECT_TRUE(Near(bmp->Pixel(100, row), Gradient(row))) << "row " << row;
    EXPECT_EQ(bmp->Pixel(2, row), FromColorValue(kBorder)) << row;
    EXPECT_EQ(bmp->Pixel(322, row), FromColorValue(kBorder)) << row;
    EXPECT_TRUE(Near(bmp->Pixel(3, row), Gradient(row))) << row;
  }
  for (int col : {2, 3, 160, 321, 322}) {
    EXPECT_EQ(bmp->Pixel(col, 207), FromColorValue(kBorder)) << col;
    EXPECT_EQ(bmp->Pixel(col, 242), FromColorValue(kBorder)) << col;
  }
  // Row 208 holds the gradient's second line, row 241 its second to last.
  EXPECT_TRUE(Near(bmp->Pixel(100, 241), Gradient(241)));
  EXPECT_NE(bmp->Pixel(100, 241), FromColorValue(kBottom));
  // Outside the entry the background stays white: one entry, no tiles, no delimiter.
  for (auto [x, y] : {std::pair{1, 220}, {323, 220}, {100, 206}, {100, 243}, {0, 0}, {100, 171}}) {
    EXPECT_EQ(bmp->Pixel(x, y), Rgb(255, 255, 255)) << x << "," << y;
  }
}

TEST_F(Preview, MoreContactsTileTheBackgroundAndDrawTwoDelimiters) {
  Load(L"full");
  form_->Document().Adopt(EmptyLayout());
  Control<ui::TCheckBox>(*form_, L"cbShowMoreContact")->SetChecked(true);
  const auto bmp = Render();
  const std::uint32_t tile = Rgb(200, 220, 255), corner = Rgb(0, 0, 0), white = Rgb(255, 255, 255);
  // 20 x 10 tiles from the top left: a black corner pixel each, the last column white.
  EXPECT_EQ(bmp->Pixel(0, 0), corner);
  EXPECT_EQ(bmp->Pixel(20, 10), corner);
  EXPECT_EQ(bmp->Pixel(320, 440), corner);  // the last, cut tiles
  EXPECT_EQ(bmp->Pixel(1, 0), tile);
  EXPECT_EQ(bmp->Pixel(19, 5), white);
  EXPECT_EQ(bmp->Pixel(324, 449), tile);
  // Delimiter lines on rows 171 and 279, columns 13 to 311, in colour 6 mixed with white.
  const std::uint32_t delimiter = FromColorValue(BlendColors(kDelimiterBase, RGBValue(255, 255, 255), 50));
  for (int row : {171, 279}) {
    for (int col : {13, 100, 311}) EXPECT_EQ(bmp->Pixel(col, row), delimiter) << col << "," << row;
    EXPECT_EQ(bmp->Pixel(12, row), tile) << row;
    EXPECT_EQ(bmp->Pixel(312, row), tile) << row;
  }
  for (int row : {170, 172, 207 - 1, 243, 278, 280}) EXPECT_NE(bmp->Pixel(100, row), delimiter) << row;
  // The main entry keeps its gradient and border.
  EXPECT_EQ(bmp->Pixel(160, 207), FromColorValue(kBorder));
  EXPECT_TRUE(Near(bmp->Pixel(100, 225), Gradient(225)));
}

// Every pixel of the background is that of the tile copy it lies in, copies laid edge to
// edge from the top left and cut by the box's edges: for a tile with a transparent column,
// one of six colours in 3 x 2 pixels, and one of a single pixel.
TEST_F(Preview, TheBackgroundIsTheTileRepeatedFromTheTopLeftInEveryPixel) {
  for (const wchar_t* skin : {L"full", L"tile_3x2", L"tile_1x1"}) {
    SCOPED_TRACE(common::WideToUtf8(skin));
    Load(skin);
    ui::TPicture tile;
    form_->Renderer().LoadSkinPicture(tile, BackgroundPictureId);
    ASSERT_FALSE(tile.Empty());
    form_->Document().Adopt(EmptyLayout());
    form_->Document().Objects()->ShowDelimiter = false;
    Control<ui::TCheckBox>(*form_, L"cbShowMoreContact")->SetChecked(true);
    const auto bmp = Render();
    ASSERT_NE(bmp, nullptr);
    int wrong = 0;
    for (int y = 0; y < 450; ++y) {
      for (int x = 0; x < 325; ++x) {
        if (x >= 2 && x <= 322 && y >= 207 && y <= 242) continue;  // the main entry
        const std::uint32_t argb = tile.Pixel(x % tile.Width(), y % tile.Height());
        ASSERT_TRUE(argb >> 24 == 0 || argb >> 24 == 0xFF) << "the tiles are opaque or transparent";
        const std::uint32_t expected = argb >> 24 == 0 ? Rgb(255, 255, 255) : argb & 0xFFFFFF;
        if (bmp->Pixel(x, y) != expected && ++wrong == 1) ADD_FAILURE() << "first wrong pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(Preview, BackgroundStaysWhiteWithFlag48OrWithoutMoreContacts) {
  Load(L"full", /*noTiles=*/true);
  form_->Document().Adopt(EmptyLayout());
  Control<ui::TCheckBox>(*form_, L"cbShowMoreContact")->SetChecked(true);
  auto bmp = Render();
  EXPECT_EQ(bmp->Pixel(0, 0), Rgb(255, 255, 255));
  EXPECT_EQ(bmp->Pixel(1, 0), Rgb(255, 255, 255));
  EXPECT_NE(bmp->Pixel(100, 171), Rgb(255, 255, 255));  // five entries still

  form_->Document().Objects()->ShowDelimiter = false;
  bmp = Render();
  EXPECT_EQ(bmp->Pixel(100, 171), Rgb(255, 255, 255));
  EXPECT_EQ(bmp->Pixel(100, 279), Rgb(255, 255, 255));
}

TEST_F(Preview, ASkinPictureBlendsItsAlphaOverTheGradientInEveryEntry) {
  Load(L"full");
  form_->Document().Adopt(EmptyLayout());
  Show(*form_->Document().Objects(), 0, At(10, 2, 32, 32));  // Avatar, half transparent blue
  Control<ui::TCheckBox>(*form_, L"cbShowMoreContact")->SetChecked(true);
  const auto bmp = Render();
  EXPECT_EQ(form_->Document().Objects()->GetItem(0).Bounds, (layout::TRect{13, 210, 45, 242}));
  auto overBlue = [](std::uint32_t under) {
    const int a = 128;
    auto ch = [&](int shift, int src) {
      return (src * a + 127) / 255 + ((under >> shift) & 0xFF) * (255 - a) / 255;
    };
    return Rgb(ch(16, 0), ch(8, 0), ch(0, 255));
  };
  for (int row : {212, 225, 240}) EXPECT_TRUE(Near(bmp->Pixel(30, row), overBlue(Gradient(row)), 3)) << row;
  // The further entries lie over the tiled background, moved by multiples of 36.
  for (int offset : {-72, -36, 36, 72}) {
    EXPECT_TRUE(Near(bmp->Pixel(30, 225 + offset), overBlue(Rgb(200, 220, 255)), 3)) << offset;
  }
  EXPECT_TRUE(Near(bmp->Pixel(46, 225), Gradient(225)));  // right of the picture
}

// In an entry taller than the box an object reaching past the box's edge keeps the part
// inside it; one wholly outside draws nothing, yet its rectangle is stored, for the
// objects behind it and the mouse.
TEST_F(Preview, AnObjectPastTheBoxsEdgeDrawsItsPartInsideAndStoresItsRectangle) {
  Load(L"full");
  const auto pixels = [&] {
    const auto bmp = Render();
    std::vector<std::uint32_t> all;
    for (int y = 0; y < 450; ++y)
      for (int x = 0; x < 325; ++x) all.push_back(bmp->Pixel(x, y));
    return all;
  };
  // Entry height 1000 in a box 450 high: the contact area runs from -274 to 724.
  const struct {
    int top;
    bool reachesTheBox;
  } cases[] = {{250, true}, {243, true}, {242, false}, {0, false}, {690, true}};
  for (const auto& c : cases) {
    form_->Document().Adopt(EmptyLayout());
    form_->Document().Objects()->CurrentView->Height = 1000;
    const std::vector<std::uint32_t> without = pixels();
    Show(*form_->Document().Objects(), 0, At(10, c.top, 32, 32));  // Avatar, half transparent blue
    const std::vector<std::uint32_t> with = pixels();
    EXPECT_EQ(form_->Document().Objects()->GetItem(0).Bounds,
              (layout::TRect{13, c.top - 274, 45, c.top - 242}))
        << c.top;
    EXPECT_EQ(with != without, c.reachesTheBox) << c.top;
  }
}

TEST_F(Preview, SelectedObjectGetsItsFrameAndHatchedFreeAreas) {
  Load(L"full");
  form_->Document().Adopt(EmptyLayout());
  // A sub-contacts area 17 high draws no cells, so its frame stays visible; it pushes
  // its bounds, so the object after it gets the strip to its right.
  layout::TDisplayObject& area = Show(*form_->Document().Objects(), 13, At(0, 0, 60, 17));
  area.PushBounds = true;
  Show(*form_->Document().Objects(), 14, At(0, 0, 12, 12)).PushBounds =
      true;  // plugins: switched off at start
  Control<ui::TToolButton>(*form_, L"tbPluginSigns")->SetDown(true);
  Select(13);
  auto bmp = Render();
  const layout::TRect r = area.Bounds;
  ASSERT_EQ(r, (layout::TRect{3, 208, 63, 225}));
  const std::uint32_t red = Rgb(255, 0, 0);
  for (auto [x, y] : {std::pair{3, 208}, {62, 208}, {3, 224}, {62, 224}, {30, 208}, {3, 215}}) {
    EXPECT_EQ(bmp->Pixel(x, y), red) << x << "," << y;
  }
  EXPECT_TRUE(Near(bmp->Pixel(30, 215), Gradient(215)));  // the outline is not filled
  // Its own free area is the whole contact rectangle: nothing to hatch.
  for (int x = 70; x < 320; ++x) ASSERT_TRUE(Near(bmp->Pixel(x, 230), Gradient(230))) << x;

  // The next one's free area (63, 208, 322, 242) left out of a navy hatch.
  Control<ui::TCheckBox>(*form_, L"chDrawNextFree")->SetChecked(true);
  bmp = Render();
  int hatched = 0;
  for (int x = 3; x < 322; ++x) {
    const std::uint32_t p = bmp->Pixel(x, 235);
    if (x >= 63) {
      ASSERT_TRUE(Near(p, Gradient(235))) << x;  // inside the excluded rectangle
    } else if (!Near(p, Gradient(235))) {
      EXPECT_TRUE(IsHatchOver(p, Gradient(235), Rgb(0, 0, 128))) << x;
      ++hatched;
    }
  }
  EXPECT_GT(hatched, 3);
  for (int x : {0, 1}) EXPECT_EQ(bmp->Pixel(x, 235), Rgb(255, 255, 255));  // outside the entry
  EXPECT_EQ(bmp->Pixel(2, 235), FromColorValue(kBorder));

  // The last object of the view: no next one to hatch for.
  Show(*form_->Document().Objects(), 15, At(0, 0, 0, 0));
  Select(15);
  Control<ui::TCheckBox>(*form_, L"chDrawCurrentFree")->SetChecked(false);
  bmp = Render();
  for (int x = 3; x < 322; ++x) ASSERT_TRUE(Near(bmp->Pixel(x, 235), Gradient(235))) << x;
}

TEST_F(Preview, CurrentFreeAreaHatchSparesTheFreeAreaAndAZeroWidthObjectIsNotDrawn) {
  Load(L"full");
  form_->Document().Adopt(EmptyLayout());
  Show(*form_->Document().Objects(), 13, At(0, 0, 60, 17)).PushBounds = true;
  layout::TDisplayObject& avatar = Show(*form_->Document().Objects(), 0, At(0, 0, 0, 20));
  // Avatar comes first in kind order; move it behind the area.
  form_->Document().Objects()->CurrentView->Exchange(0, 13);
  Select(13);
  auto bmp = Render();
  EXPECT_EQ(avatar.Bounds.Right, avatar.Bounds.Left);  // empty, and stored
  // Free area of the avatar: right of the area, (63, 208, 322, 242); the rest is hatched red.
  int hatched = 0;
  for (int x = 3; x < 322; ++x) {
    const bool same = Near(bmp->Pixel(x, 235), Gradient(235));
    if (x >= 63) {
      ASSERT_TRUE(same) << x;
    } else if (!same) {
      ++hatched;
      EXPECT_TRUE(IsHatchOver(bmp->Pixel(x, 235), Gradient(235), Rgb(255, 0, 0))) << x;
    }
  }
  EXPECT_GT(hatched, 3);
}

TEST_F(Preview, EventPictureFollowsTheBlinkPhase) {
  Load(L"full");
  form_->Document().Adopt(EmptyLayout());
  Show(*form_->Document().Objects(), 5, At(100, 5, 16, 16));  // Event at (103, 213)
  const std::uint32_t on = Rgb(250, 250, 0), off = Rgb(128, 64, 0);
  EXPECT_EQ(Render()->Pixel(110, 220), off);  // blinking has not started: picture 86
  Control<ui::TCheckBox>(*form_, L"chBlink")->SetChecked(true);
  EXPECT_TRUE(Control<ui::TTimer>(*form_, L"Timer")->Enabled());
  EXPECT_TRUE(form_->BlinkOn());
  EXPECT_EQ(Render()->Pixel(110, 220), on);
  form_->TimerTimer(Control<ui::TTimer>(*form_, L"Timer"));
  EXPECT_EQ(Render()->Pixel(110, 220), off);
  form_->TimerTimer(Control<ui::TTimer>(*form_, L"Timer"));
  EXPECT_EQ(Render()->Pixel(110, 220), on);
  // The event button up: blinking stops and the object is switched off.
  Control<ui::TToolButton>(*form_, L"tbEventSign")->SetDown(false);
  form_->tbEventSignClick(Control<ui::TToolButton>(*form_, L"tbEventSign"));
  EXPECT_FALSE(Control<ui::TTimer>(*form_, L"Timer")->Enabled());
  EXPECT_FALSE(form_->BlinkOn());
  const layout::TRect kept = form_->Document().Objects()->GetItem(5).Bounds;
  form_->Document().Objects()->GetItem(5).Bounds = {1, 2, 3, 4};
  EXPECT_TRUE(Near(Render()->Pixel(110, 220), Gradient(220)));
  EXPECT_EQ(form_->Document().Objects()->GetItem(5).Bounds, (layout::TRect{1, 2, 3, 4}));  // not laid out
  // Down again with the box still checked: blinking restarts.
  Control<ui::TToolButton>(*form_, L"tbEventSign")->SetDown(true);
  form_->tbEventSignClick(Control<ui::TToolButton>(*form_, L"tbEventSign"));
  EXPECT_TRUE(Control<ui::TTimer>(*form_, L"Timer")->Enabled());
  EXPECT_EQ(Render()->Pixel(110, 220), on);
  EXPECT_EQ(form_->Document().Objects()->GetItem(5).Bounds, kept);
  Control<ui::TCheckBox>(*form_, L"chBlink")->SetChecked(false);
  EXPECT_FALSE(Control<ui::TTimer>(*form_, L"Timer")->Enabled());
}

TEST_F(Preview, PicturesThatAreNoPngAreLeftOutAndThePassGoesOn) {
  Load(L"not_png");
  form_->Document().Adopt(EmptyLayout());
  Show(*form_->Document().Objects(), 0, At(10, 2, 32, 32));   // 149: not a PNG
  Show(*form_->Document().Objects(), 4, At(100, 5, 16, 16));  // 185 missing: picture 86
  const auto bmp = Render();
  EXPECT_TRUE(Near(bmp->Pixel(30, 225), Gradient(225)));
  EXPECT_EQ(bmp->Pixel(110, 220), Rgb(128, 64, 0));
  form_->RepaintPreview();  // through the paint box as well, with no error shown
}

// A picture whose decoding fails for want of memory is left out like one that is no PNG:
// the pass goes on, and later passes neither draw it nor decode it again, until its
// module's pictures are dropped.
TEST_F(Preview, APictureThatRanOutOfMemoryIsKeptAsNotDrawn) {
  Load(L"large_avatar");  // avatar 256 x 256: a quarter of a megabyte decoded
  form_->Document().Adopt(EmptyLayout());
  Show(*form_->Document().Objects(), 0, At(10, 2, 32, 32));
  const std::uint32_t avatar = Rgb(0, 90, 30);
  {
    TRefusedAllocations refused(128 * 1024);
    g_refusals = 0;
    const ui::TBitmap32* bmp = nullptr;
    EXPECT_NO_THROW(bmp = form_->RenderPreview());
    ASSERT_NE(bmp, nullptr);
    EXPECT_GT(g_refusals.load(), 0);
    EXPECT_TRUE(Near(bmp->Pixel(30, 225), Gradient(225)));
    const int refusals = g_refusals;
    EXPECT_NO_THROW(bmp = form_->RenderPreview());
    EXPECT_EQ(g_refusals.load(), refusals) << "decoded again";
  }
  EXPECT_TRUE(Near(Render()->Pixel(30, 225), Gradient(225)));
  form_->Renderer().DropSkinPictures();
  EXPECT_EQ(Render()->Pixel(30, 225), avatar);
}

// Every entry height a layout file can hold, opened as a user opens a file: the pass
// draws at once, whatever the objects' offsets and sizes, and what the box shows is
// the part of the entry that lies inside it.
TEST_F(Preview, EveryStoredEntryHeightOpensAndDrawsAtOnce) {
  std::filesystem::copy_file(Skin(L"full"), folder_ / "graph.dll");
  WriteColorFile(folder_ / "tincala.ini");
  // Every kind shown, multi-line, at the far edges and as large as the entry allows;
  // plugins a whole entry high make one cell row per 12 rows of the entry.
  std::wstring objects;
  for (const std::wstring_view name : layout::ObjectNames) {
    objects += L",\"" + std::wstring(name) +
               L"\":{\"Visible\":true,\"PushBounds\":true,\"MultiLine\":true,\"Left\":\"-0\","
               L"\"Top\":\"-2147483648\",\"Width\":\"100%\",\"Height\":2147483647,"
               L"\"PushArea\":{\"Left\":\"0\",\"Top\":\"0\",\"Width\":\"50%\",\"Height\":\"100%\"}}";
  }
  Control<ui::TToolButton>(*form_, L"tbPluginSigns")->SetDown(true);
  Control<ui::TCheckBox>(*form_, L"cbShowMoreContact")->SetChecked(true);
  Control<ui::TCheckBox>(*form_, L"cbDrawFrame")->SetChecked(true);
  Control<ui::TCheckBox>(*form_, L"chDrawCurrentFree")->SetChecked(true);
  Control<ui::TCheckBox>(*form_, L"chDrawNextFree")->SetChecked(true);
  const struct {
    const wchar_t* height;
    bool coversTheBox;  // the border's columns 2 and 322 run from the box's top to its bottom
  } cases[] = {
      {L"2147483647", true},
      {L"-2147483648", true},  // inverted: the border is drawn from its bottom to its
                               // top
      {L"-2147483647", true},
      {L"-1", false},
      {L"0", false},
      {L"1", false},
  };
  for (const auto& c : cases) {
    const auto file = folder_ / "extreme.cfg";
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << common::WideToUtf8(L"{\"ShowDelimiter\":true,\"CompactView\":{\"Height\":" +
                                std::wstring(c.height) + objects + L"},\"FullView\":{\"Height\":" +
                                std::wstring(c.height) + objects + L"}}");
    }
    Control<ui::TToolButton>(*form_, L"tbSave")->SetEnabled(false);
    ASSERT_TRUE(form_->Document().Open(file.wstring())) << c.height;
    ASSERT_EQ(std::to_wstring(form_->Document().Objects()->CurrentView->Height), c.height);
    Control<ui::TListBox>(*form_, L"lbObjects")->SetItemIndex(14);  // the plugins: frame and both hatches
    const auto bmp = Render();
    ASSERT_NE(bmp, nullptr) << c.height;
    for (int row : {0, 449}) {
      for (int column : {2, 322}) {
        EXPECT_EQ(bmp->Pixel(column, row) == FromColorValue(kBorder), c.coversTheBox)
            << c.height << " at " << column << "," << row;
      }
    }
  }
}

// A layout in a folder whose path passes 260 characters opens with that folder's
// picture module and colours; where no form of the path is short enough for the
// system's loader, the user is told so, not that graph.dll is missing.
TEST_F(Preview, ALayoutBeyondMaxPathOpensWithTheSkinBesideIt) {
  std::vector<std::wstring> told;
  form_->Document().TellUser = [&told](const std::wstring& text) { told.push_back(text); };
  const std::filesystem::path deep = testsupport::MakeDeepFolder(folder_.wstring(), 12);
  ASSERT_GT(deep.wstring().size(), 300u);
  std::filesystem::copy_file(Skin(L"full"), deep / "graph.dll");
  WriteColorFile(folder_ / "tincala.ini");
  std::filesystem::copy_file(folder_ / "tincala.ini", deep / "tincala.ini");
  const auto layoutFile = deep / "layout.cfg";
  const auto layout = EmptyLayout();
  layout->FFullViewProps->Height = 36;
  layout->SaveToFile(layoutFile.wstring());

  ASSERT_TRUE(form_->Document().Open(layoutFile.wstring()));
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(form_->Document().FileName(), layoutFile.wstring());
  EXPECT_EQ(Render()->Pixel(160, 207), FromColorValue(kBorder));  // colour 15 of that folder's file

  // Too deep for any form of the path: 30 levels are over 260 characters even as short names.
  const std::filesystem::path deeper = testsupport::MakeDeepFolder(folder_.wstring(), 30);
  std::filesystem::copy_file(Skin(L"full"), deeper / "graph.dll");
  layout->SaveToFile((deeper / "layout.cfg").wstring());
  EXPECT_FALSE(form_->Document().Open((deeper / "layout.cfg").wstring()));
  EXPECT_EQ(told, std::vector<std::wstring>{L"Sorry, the path of graph.dll is too long for the system"});
  EXPECT_EQ(form_->Document().FileName(), layoutFile.wstring());
  // Its colour file is read all the same, by the editor itself.
  WritePrivateProfileStringW(L"VelmoraColors", L"15", L"123456", (folder_ / "tincala.ini").wstring().c_str());
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, (folder_ / "tincala.ini").wstring().c_str());
  std::filesystem::copy_file(folder_ / "tincala.ini", deeper / "tincala.ini");
  form_->LoadSkinColors((deeper / "tincala.ini").wstring());
  EXPECT_EQ(form_->Renderer().SkinColors().Color(15), RGBValue(0x12, 0x34, 0x56));
  EXPECT_EQ(form_->Renderer().SkinColors().Color(13), kTop);
  form_->LoadSkinColors((deeper / "missing.ini").wstring());
  EXPECT_EQ(form_->Renderer().SkinColors().Color(15), DefaultSkinColor(15));
}

// A skin that this project did not make: ImageMagick's pictures, written into a copy of
// one of Wine's own modules by the system's resource updater, and a colour file written
// by the system's private-profile writer; the default layout.
TEST_F(Preview, AForeignSkinShowsItsColoursAndPictures) {
  const std::filesystem::path source(WINE_PE32_MODULE), pictures(FOREIGN_PICTURES_DIR);
  if (!std::filesystem::exists(source) || !std::filesystem::exists(pictures / "149.png")) {
    GTEST_SKIP() << "no Wine 32-bit module or no ImageMagick pictures";
  }
  const auto module = folder_ / "graph.dll";
  std::filesystem::copy_file(source, module);
  HANDLE update = BeginUpdateResourceW(module.wstring().c_str(), FALSE);
  ASSERT_NE(update, nullptr);
  std::vector<WORD> strings(1 + 1 + 3 + 14, 0);  // block 1: strings 0 to 15, string 1 "bxw"
  strings[1] = 3;
  strings[2] = L'b';
  strings[3] = L'x';
  strings[4] = L'w';
  ASSERT_TRUE(UpdateResourceW(update, RT_STRING, MAKEINTRESOURCEW(1),
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), strings.data(),
                              static_cast<DWORD>(strings.size() * 2)));
  for (int id : {149, 185, 86, 125}) {
    std::ifstream in(pictures / (std::to_string(id) + ".png"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(id), 1049, bytes.data(),
                                static_cast<DWORD>(bytes.size())));
  }
  ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
  const auto ini = (folder_ / "tincala.ini").wstring();
  WritePrivateProfileStringW(L"VelmoraColors", L"13", L"203040", ini.c_str());
  WritePrivateProfileStringW(L"VelmoraColors", L"14", L"E0D0C0", ini.c_str());
  WritePrivateProfileStringW(L"VelmoraColors", L"15", L"FF8800", ini.c_str());
  WritePrivateProfileStringW(L"VelmoraColors", L"51", L"102030", ini.c_str());
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, ini.c_str());

  ASSERT_EQ(form_->Renderer().LoadGraphModule(module.wstring()), 0);
  form_->LoadSkinColors(ini);
  EXPECT_EQ(Control<ui::TPaintBox>(*form_, L"pbDrawingArea")->Color(),
            RGBValue(0x10, 0x20, 0x30));  // held, never painted
  form_->Document().Adopt(std::make_unique<layout::TDisplayObjects>());
  form_->Document().Objects()->FCompactViewProps->LoadDefaults();
  form_->Document().Objects()->FFullViewProps->LoadDefaults();
  form_->Document().Objects()->SetCurrentView(form_->Document().Objects()->FCompactViewProps.get());
  Control<ui::TCheckBox>(*form_, L"cbShowMoreContact")->SetChecked(true);
  Control<ui::TToolButton>(*form_, L"tbEventSign")
      ->SetDown(false);  // the event would stand over the status picture
  const auto bmp = Render();
  EXPECT_EQ(bmp->Pixel(160, 207), Rgb(0xFF, 0x88, 0x00));  // border, colour 15
  EXPECT_EQ(bmp->Pixel(160, 242), Rgb(0xFF, 0x88, 0x00));
  EXPECT_EQ(form_->Document().Objects()->GetItem(0).Bounds, (layout::TRect{5, 210, 21, 226}));  // StatusPic
  EXPECT_EQ(bmp->Pixel(12, 218), Rgb(0xD2, 0x69, 0x1E));
  EXPECT_EQ(bmp->Pixel(300, 225), Rgb(0x2E, 0x8B, 0x57));  // Avatar (289, 209, 321, 241)
  EXPECT_EQ(bmp->Pixel(3, 0), Rgb(0xFF, 0xE4, 0xB5));      // background tile 125
  const TColorValue stops[] = {RGBValue(0x20, 0x30, 0x40), RGBValue(0xE0, 0xD0, 0xC0)};
  EXPECT_TRUE(Near(bmp->Pixel(3, 235), FromColorValue(GradientLines(36, stops, {0, 36})[28].Color)));
}

// The first fully opaque pixel of an image-list picture.
std::pair<int, int> OpaquePixel(const ui::TPicture& p) {
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) {
      if ((p.Pixel(x, y) >> 24) == 0xFF) return {x, y};
    }
  }
  return {-1, -1};
}

TEST_F(Preview, IconPairsAndCellAreasDrawTheImageListsPictures) {
  Load(L"full");
  form_->Document().Adopt(EmptyLayout());
  Show(*form_->Document().Objects(), 11, At(10, 0, 32, 16));  // VisInvisIgnoreListIcons at (13, 208)
  Show(*form_->Document().Objects(), 13, At(100, 0, 200, 18)).MultiLine =
      false;                                                   // SubContactsArea at (103, 208)
  Show(*form_->Document().Objects(), 14, At(10, 20, 36, 12));  // PluginsOverlayArea at (13, 228)
  Control<ui::TToolButton>(*form_, L"tbPluginSigns")->SetDown(true);
  const auto* bmp = Render();
  auto expectImage = [&](const ui::TImageList& list, int index, int x, int y) {
    const ui::TPicture& p = list.Picture(index);
    const auto [px, py] = OpaquePixel(p);
    ASSERT_GE(px, 0);
    EXPECT_EQ(bmp->Pixel(x + px, y + py), p.Pixel(px, py) & 0xFFFFFF) << index << " at " << x << "," << y;
  };
  expectImage(*Control<ui::TImageList>(*form_, L"ilToolBar"), 0, 13, 208);
  expectImage(*Control<ui::TImageList>(*form_, L"ilToolBar"), 10, 29, 208);
  for (int c : {0, 9}) expectImage(*Control<ui::TImageList>(*form_, L"ilToolBar"), 14, 103 + c * 18 + 1, 209);
  for (int c : {0, 1, 2})
    expectImage(*Control<ui::TImageList>(*form_, L"ilPlugImages"), c % 2, 13 + c * 12, 228);
}

// Runs the skin builder of the sample skin's folder from the command line, as the quick
// start does; true when it ended with code 0.
bool BuildSampleSkin() {
  std::wstring command = L"\"" + std::wstring(SAMPLE_SKIN_DIR) + L"/OrvaneSkinBuilder.exe\" /build";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
  DWORD code = 1;
  if (ended) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended && code == 0;
}

// The sample skin of the quick start, built by the skin builder from its scripts.
TEST_F(Preview, TheSampleSkinShowsItsPalette) {
  ASSERT_TRUE(BuildSampleSkin());
  const std::wstring skin = std::wstring(SAMPLE_SKIN_DIR) + L"/_skin/";
  ASSERT_EQ(form_->Renderer().LoadGraphModule(skin + L"graph.dll"), 0);
  form_->LoadSkinColors(skin + L"tincala.ini");
  form_->Document().Adopt(std::make_unique<layout::TDisplayObjects>());
  form_->Document().Objects()->LoadFromFile(skin + L"extended.cfg");
  form_->Document().Objects()->SetCurrentView(form_->Document().Objects()->FCompactViewProps.get());
  ASSERT_EQ(form_->Document().Objects()->CurrentView->Height, 40);
  Control<ui::TCheckBox>(*form_, L"cbShowMoreContact")->SetChecked(true);
  const auto* bmp = Render();
  // Entry height 40: the entry's rows 205 to 244.
  EXPECT_EQ(bmp->Pixel(160, 205), Rgb(0x7A, 0x3E, 0x9D));
  EXPECT_EQ(bmp->Pixel(160, 244), Rgb(0x7A, 0x3E, 0x9D));
  const TColorValue stops[] = {RGBValue(0xE8, 0xD9, 0xF7), RGBValue(0xFF, 0xF6, 0xE5)};
  EXPECT_TRUE(Near(bmp->Pixel(100, 206), FromColorValue(GradientLines(40, stops, {0, 40})[1].Color)));
  EXPECT_EQ(bmp->Pixel(0, 0), Rgb(0xFB, 0xF7, 0xFE));  // the background tile
  // Delimiters in colour 6 mixed with white, between the entries above and below.
  const std::uint32_t delimiter =
      FromColorValue(BlendColors(RGBValue(0xB5, 0x8A, 0xCF), RGBValue(255, 255, 255), 50));
  EXPECT_EQ(bmp->Pixel(100, 244 - 80 + 1), delimiter);
  EXPECT_EQ(bmp->Pixel(100, 244 + 40 + 1), delimiter);
}

}  // namespace
}  // namespace editor
