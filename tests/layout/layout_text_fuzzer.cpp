// Feeds arbitrary bytes to the layout reader as the text of a .cfg file: nothing may
// crash, hang or leak, and whatever a view reads must survive a save and a reload. The
// text is read in memory, decoded exactly as a file's bytes are; reading through a file
// is the layout file tests' business.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "common/text_codec.h"
#include "common/text_file.h"
#include "layout/display_objects.h"
#include "layout/json.h"

namespace {

bool NamesAreDistinct(const layout::TDisplayObjectsInternal& view) {
  for (std::size_t i = 0; i < view.Items.size(); ++i)
    for (std::size_t j = i + 1; j < view.Items.size(); ++j)
      if (view.Items[i]->Name == view.Items[j]->Name) return false;
  return true;
}

bool SameObjects(const layout::TDisplayObjectsInternal& a, const layout::TDisplayObjectsInternal& b) {
  if (a.Height != b.Height || a.Count() != b.Count()) return false;
  for (std::int32_t i = 0; i < a.Count(); ++i) {
    const layout::TDisplayObject &x = a.GetItem(i), &y = b.GetItem(i);
    if (x.Name != y.Name || x.Kind != y.Kind || x.Index != y.Index || x.Visible != y.Visible ||
        x.PushBounds != y.PushBounds || x.IgnorePushBounds != y.IgnorePushBounds ||
        x.MultiLine != y.MultiLine || !(x.Coords == y.Coords))
      return false;
    const layout::TObjectCoords expectedArea =
        layout::IsPushAreaPresent(x.PushArea) ? x.PushArea : layout::TObjectCoords{};
    if (!(y.PushArea == expectedArea)) return false;
  }
  return true;
}

// The view as the built-in defaults give it; their round trip is the default layout
// tests' business, and most inputs fall back to them.
bool IsTheBuiltInView(const layout::TDisplayObjectsInternal& view) {
  static const auto defaults = [] {
    std::vector<layout::TDisplayObjectsInternal> views;
    for (const std::wstring_view name : {layout::kCompactViewName, layout::kFullViewName}) {
      views.emplace_back(std::wstring(name));
      views.back().LoadDefaults();
    }
    return views;
  }();
  for (const auto& d : defaults)
    if (d.Name == view.Name) return SameObjects(d, view);
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The whole configuration, as the editor opens a file.
  layout::TDisplayObjects config;
  try {
    config.LoadFromJSONText(common::DecodeText(std::span(data, size)));
  } catch (const layout::InvalidCastError&) {
  } catch (const layout::VariantConversionError&) {
  }

  for (const layout::TDisplayObjectsInternal* view :
       {config.FCompactViewProps.get(), config.FFullViewProps.get()}) {
    for (const auto& object : view->Items) {
      if (object->Coords.Left < 0 || object->Coords.Top < 0 || object->Coords.Width < 0 ||
          object->Coords.Height < 0)
        std::abort();  // offsets and sizes are magnitudes
    }
    if (NamesAreDistinct(*view) && !IsTheBuiltInView(*view)) {
      layout::JsonValue root = layout::JsonValue::Object();
      view->SaveToJSON(root);
      layout::TDisplayObjectsInternal reread(view->Name);
      reread.LoadFromJSONText(layout::GenerateJson(root));
      if (!SameObjects(*view, reread)) std::abort();
    }
  }
  return 0;
}
