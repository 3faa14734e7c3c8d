/*
 * Defines the object names, the error types and the two views of display objects. Each view starts
 * with one object per kind, and every position is checked before it is used. The configuration
 * owns both views, switches between them and copies properties from one to the other.
 */
#include "layout/display_objects.h"

#include <algorithm>
#include <utility>

#include "common/text_codec.h"

namespace layout {

const std::array<std::wstring_view, kObjectKindCount> ObjectNames = {
    L"Avatar",         L"Birthday Baloon",   L"XStatusPic",  L"Status",
    L"StatusPic",      L"Event",             L"NickName",    L"PhoneCall",
    L"ClientTypeIcon", L"SubContactCounter", L"AutorizIcon", L"VisInvisIgnoreListIcons",
    L"Additional Icons", L"SubContactsArea", L"PluginsOverlayArea", L"VideoCall"};

LayoutError::LayoutError(std::wstring message)
    : std::runtime_error(common::WideToUtf8(message)), message_(std::move(message)) {}

ListIndexError::ListIndexError(std::int32_t position)
    : LayoutError(L"List index out of bounds (" + std::to_wstring(position) + L")") {}

// Reads the four values as a rectangle: Left 2, Top 3, Width 10, Height 3 is not present, because
// Height does not exceed Top.
bool IsPushAreaPresent(const TObjectCoords& a) { return a.Width > a.Left && a.Height > a.Top; }

std::uint8_t KindOfName(std::wstring_view name) {
  const auto it = std::find(ObjectNames.begin(), ObjectNames.end(), name);
  // An unknown name falls to 0, the same kind as "Avatar", so the kind alone cannot tell the two
  // apart.
  return it == ObjectNames.end() ? 0 : static_cast<std::uint8_t>(it - ObjectNames.begin());
}

TDisplayObjectsInternal::TDisplayObjectsInternal(std::wstring name) : Name(std::move(name)) {
  Items.reserve(kObjectKindCount);
  for (int kind = 0; kind < kObjectKindCount; ++kind) {
    auto object = std::make_unique<TDisplayObject>();
    object->Name = ObjectNames[kind];
    object->Kind = static_cast<std::uint8_t>(kind);
    Items.push_back(std::move(object));
  }
}

TDisplayObject& TDisplayObjectsInternal::GetItem(std::int32_t position) {
  // Count is the vector's size, which after loading need not be sixteen.
  if (position < 0 || position >= Count()) throw ListIndexError(position);
  return *Items[position];
}

const TDisplayObject& TDisplayObjectsInternal::GetItem(std::int32_t position) const {
  if (position < 0 || position >= Count()) throw ListIndexError(position);
  return *Items[position];
}

TDisplayObject* TDisplayObjectsInternal::FindByName(std::wstring_view name) {
  for (auto& object : Items)
    if (object->Name == name) return object.get();
  return nullptr;
}

void TDisplayObjectsInternal::Exchange(std::int32_t position1, std::int32_t position2) {
  if (position1 < 0 || position1 >= Count()) throw ListIndexError(position1);
  if (position2 < 0 || position2 >= Count()) throw ListIndexError(position2);
  // Both positions are checked before the swap, so a bad one leaves the order unchanged.
  std::swap(Items[position1], Items[position2]);
  // Every object is renumbered, so after any Exchange each Index equals its position.
  for (std::int32_t i = 0; i < Count(); ++i) Items[i]->Index = i;
}

TDisplayObjects::TDisplayObjects()
    : FCompactViewProps(std::make_unique<TDisplayObjectsInternal>(std::wstring(kCompactViewName))),
      FFullViewProps(std::make_unique<TDisplayObjectsInternal>(std::wstring(kFullViewName))),
      CurrentView(FCompactViewProps.get()) {}

void TDisplayObjects::SetCurrentView(TDisplayObjectsInternal* view) {
  // Compared by pointer: anything but this configuration's own two views, null included, throws
  // LayoutError and leaves CurrentView unchanged.
  if (view != FFullViewProps.get() && view != FCompactViewProps.get())
    throw LayoutError(
        L"\x043C\x043E\x0436\x043D\x043E \x0443\x043A\x0430\x0437\x0430\x0442\x044C "
        L"\x0442\x043E\x043B\x044C\x043A\x043E FFullViewProps \x0438\x043B\x0438 FCompactViewProps");
  CurrentView = view;
}

void TDisplayObjects::CopyViewProps(const TDisplayObjectsInternal& source, TDisplayObjectsInternal& dest) {
  // When the counts differ, nothing is copied, Height included.
  if (source.Count() != dest.Count()) return;
  dest.Height = source.Height;
  // Objects are matched by position, not by name, so an object reordered in one view takes the
  // properties of whatever sits at that position in the other.
  for (std::int32_t i = 0; i < source.Count(); ++i) {
    const TDisplayObject& from = *source.Items[i];
    TDisplayObject& to = *dest.Items[i];
    to.Name = from.Name;
    to.Kind = from.Kind;
    to.Visible = from.Visible;
    to.PushBounds = from.PushBounds;
    to.IgnorePushBounds = from.IgnorePushBounds;
    to.Coords = from.Coords;
    to.MultiLine = from.MultiLine;
    to.PushArea = from.PushArea;
    to.Bounds = from.Bounds;
  }
}

}  // namespace layout
