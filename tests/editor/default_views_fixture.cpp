#include "tests/editor/default_views_fixture.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace editor::testing {
namespace {

using layout::TDisplayObject;
using layout::TDisplayObjectsInternal;
using layout::TObjectCoords;

struct Row {
  const wchar_t* Name;
  bool Visible, PushBounds, IgnorePushBounds;
  const char *Left, *Top, *Width, *Height;
  bool HasPushArea = false;
  const char *PushLeft = "0", *PushTop = "0", *PushWidth = "0", *PushHeight = "0";
};

constexpr bool y = true, n = false;

const Row kCompactView[] = {
    {L"StatusPic", y, y, n, "2", "2", "16", "16"},
    {L"Birthday Baloon", y, n, y, "9", "0", "16", "16"},
    {L"Avatar", y, y, n, "-1", "1", "32", "32"},
    {L"NickName", y, n, n, "3", "2", "76%", "16"},
    {L"AutorizIcon", y, y, y, "-1", "0", "16", "16"},
    {L"ClientTypeIcon", y, n, n, "-1", "1", "16", "16"},
    {L"PluginsOverlayArea", y, n, n, "-18", "0", "20%", "100%", true, "-0", "0", "60", "20"},
    {L"VisInvisIgnoreListIcons", y, y, y, "-1", "-0", "32", "16"},
    {L"PhoneCall", y, y, n, "-1", "-0", "16", "16"},
    {L"VideoCall", y, y, n, "-0", "-0", "16", "16"},
    {L"SubContactCounter", y, n, y, "-49", "10", "26", "12"},
    {L"Additional Icons", y, y, n, "-0", "-0", "32", "100%"},
    {L"XStatusPic", n, n, n, "0", "0", "16", "16"},
    {L"Status", y, n, n, "2", "-0", "92%", "12"},
    {L"Event", y, n, y, "2", "2", "16", "16"},
    {L"SubContactsArea", n, n, n, "0", "0", "16", "16"},
};

const Row kFullView[] = {
    {L"StatusPic", y, y, n, "2", "2", "16", "16"},
    {L"Birthday Baloon", y, n, y, "9", "0", "16", "16"},
    {L"Status", y, n, n, "16", "-0", "60%", "14"},
    {L"Avatar", y, y, n, "-1", "1", "32", "32"},
    {L"NickName", y, n, n, "3", "2", "90%", "16"},
    {L"ClientTypeIcon", y, n, n, "-1", "1", "16", "16"},
    {L"VisInvisIgnoreListIcons", n, y, y, "-1", "-14", "32", "16"},
    {L"PhoneCall", y, y, n, "-1", "18", "16", "16"},
    {L"VideoCall", y, y, n, "-0", "-16", "16", "16"},
    {L"PluginsOverlayArea", y, n, y, "-1", "-0", "32%", "14"},
    {L"SubContactsArea", y, n, n, "0", "17", "100%", "18"},
    {L"XStatusPic", y, y, n, "0", "-0", "16", "16"},
    {L"AutorizIcon", n, n, n, "1", "18", "16", "16"},
    {L"Event", y, n, y, "2", "2", "16", "16"},
    {L"Additional Icons", n, n, n, "0", "0", "16", "16"},
    {L"SubContactCounter", n, n, n, "0", "0", "16", "16"},
};

// One value as the tables write it: a sign for the far edge, "%" for a percentage.
struct Value {
  std::int32_t Magnitude;
  bool FromFarEdge;
  bool Percent;
};

Value ParseValue(const char* text) {
  const bool percent = std::strchr(text, '%') != nullptr;
  const bool farEdge = text[0] == '-';
  return {static_cast<std::int32_t>(std::abs(std::atol(text))), farEdge, percent};
}

template <std::size_t N>
void Fill(TDisplayObjectsInternal& view, std::int32_t height, const Row (&rows)[N]) {
  view.Height = height;
  view.Items.clear();
  for (const Row& row : rows) {
    auto o = std::make_unique<TDisplayObject>();
    o->Name = row.Name;
    o->Kind = layout::KindOfName(o->Name);
    o->Visible = row.Visible;
    o->PushBounds = row.PushBounds;
    o->IgnorePushBounds = row.IgnorePushBounds;
    o->Coords = MakeCoords(row.Left, row.Top, row.Width, row.Height);
    if (row.HasPushArea) o->PushArea = MakeCoords(row.PushLeft, row.PushTop, row.PushWidth, row.PushHeight);
    o->Index = view.Count();
    view.Items.push_back(std::move(o));
  }
}

}  // namespace

TObjectCoords MakeCoords(const char* left, const char* top, const char* width, const char* height) {
  const Value l = ParseValue(left), t = ParseValue(top), w = ParseValue(width), h = ParseValue(height);
  TObjectCoords c;
  c.Left = l.Magnitude;
  c.LeftFromRight = l.FromFarEdge;
  c.LeftPercent = l.Percent;
  c.Top = t.Magnitude;
  c.TopFromBottom = t.FromFarEdge;
  c.TopPercent = t.Percent;
  c.Width = w.Magnitude;
  c.WidthPercent = w.Percent;
  c.Height = h.Magnitude;
  c.HeightPercent = h.Percent;
  return c;
}

std::unique_ptr<layout::TDisplayObjects> MakeDefaultLayout() {
  auto objects = std::make_unique<layout::TDisplayObjects>();
  Fill(*objects->FCompactViewProps, 36, kCompactView);
  Fill(*objects->FFullViewProps, 52, kFullView);
  return objects;
}

void LayOutCurrentView(const TLayoutInputs& inputs, layout::TDisplayObjects& objects) {
  for (std::int32_t i = 0; i < objects.Count(); ++i) {
    TDisplayObject& o = GetObj(objects, i);
    if (!IsShownObject(inputs, o)) continue;
    o.Bounds = CalcObjectRect(CalcFreeArea(inputs, objects, i), o.Coords).Rect;
  }
}

}  // namespace editor::testing
