// Feeds arbitrary bytes to the layout reader as a .cfg file and as a text: nothing may
// crash, hang or leak, and whatever a view reads must survive a save and a reload.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text_codec.h"
#include "common/text_file.h"
#include "layout/display_objects.h"
#include "layout/json.h"

namespace {

const std::wstring& FuzzFile() {
  static const std::wstring name = [] {
    const char* folder = std::getenv("TMPDIR");
    static const std::string path = std::string(folder && *folder ? folder : "/tmp") +
                                    "/layout_text_fuzzer." + std::to_string(::getpid()) + ".cfg";
    std::atexit([] { std::remove(path.c_str()); });
    return common::Utf8ToWide(path);
  }();
  return name;
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = common::DecodeText(std::span(data, size));
  layout::TDisplayObjectsInternal view(L"CompactView");
  view.LoadFromJSONText(text);
  for (const auto& object : view.Items) {
    if (object->Coords.Left < 0 || object->Coords.Top < 0 || object->Coords.Width < 0 ||
        object->Coords.Height < 0)
      std::abort();  // offsets and sizes are magnitudes
  }

  if (NamesAreDistinct(view)) {
    layout::JsonValue root = layout::JsonValue::Object();
    view.SaveToJSON(root);
    layout::TDisplayObjectsInternal reread(L"CompactView");
    reread.LoadFromJSONText(layout::GenerateJson(root));
    if (!SameObjects(view, reread)) std::abort();
  }

  // The whole configuration through a file, as the editor opens one.
  {
    std::FILE* file = std::fopen(common::WideToUtf8(FuzzFile()).c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  layout::TDisplayObjects config;
  try {
    config.LoadFromFile(FuzzFile());
  } catch (const layout::InvalidCastError&) {
  } catch (const layout::VariantConversionError&) {
  }
  return 0;
}
