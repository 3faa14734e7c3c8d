// Feeds arbitrary bytes to the layout reader as the text of a .cfg file: nothing may
// crash, hang or leak, and whatever it reads must survive a save and a reload: both views
// and the delimiter flag, through a real file written by SaveToFile and read back by
// LoadFromFile. Views are compared object by object in their order, so that repeated
// names and views equal to the built-in defaults are checked like any other.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <unordered_set>

#include "common/file_system.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "layout/display_objects.h"

namespace {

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

// The file every input is saved to and read back from, removed when the run ends. In
// memory where the system offers it: the save flushes the file, which on a disk costs
// more than the rest of an input.
class TScratchFile {
 public:
  TScratchFile() {
    struct stat shm {};
    const std::wstring folder =
        ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? L"/dev/shm/" : common::TempFolder();
    name_ = folder + L"layout_text_fuzzer." + std::to_wstring(::getpid()) + L".cfg";
  }
  ~TScratchFile() { common::RemoveFile(name_); }
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;
  const std::wstring& Name() const { return name_; }

 private:
  std::wstring name_;
};

void AppendCoords(std::wstring& key, const layout::TObjectCoords& c) {
  for (const bool flag :
       {c.LeftPercent, c.LeftFromRight, c.TopPercent, c.TopFromBottom, c.WidthPercent, c.HeightPercent})
    key.push_back(flag ? L'1' : L'0');
  for (const std::int32_t v : {c.Left, c.Top, c.Width, c.Height})
    key.append(std::to_wstring(v)).push_back(L',');
}

// Everything of the configuration that a save and a reload must keep, as one text.
std::wstring ConfigurationKey(const layout::TDisplayObjects& config) {
  std::wstring key(1, config.ShowDelimiter ? L'1' : L'0');
  for (const layout::TDisplayObjectsInternal* view :
       {config.FCompactViewProps.get(), config.FFullViewProps.get()}) {
    key.append(L"|").append(std::to_wstring(view->Height));
    for (const auto& object : view->Items) {
      key.append(L"|").append(std::to_wstring(object->Name.size())).append(L":").append(object->Name);
      for (const bool flag :
           {object->Visible, object->PushBounds, object->IgnorePushBounds, object->MultiLine})
        key.push_back(flag ? L'1' : L'0');
      AppendCoords(key, object->Coords);
      AppendCoords(key, object->PushArea);
    }
  }
  return key;
}

// Saving and reading are functions of the configuration alone, so one that has passed
// once passes again; most inputs read as the same few (the built-in views, mostly), and
// leaving those out keeps the file round trip from taking most of the run.
bool CheckedBefore(const layout::TDisplayObjects& config) {
  static std::unordered_set<std::wstring> checked;
  if (checked.size() >= 4096) checked.clear();
  return !checked.insert(ConfigurationKey(config)).second;
}

// A saved file is always an object with a Boolean flag: reading it back throws nothing.
void CheckThroughFile(const layout::TDisplayObjects& config) {
  static const TScratchFile file;
  if (CheckedBefore(config)) return;
  config.SaveToFile(file.Name());
  layout::TDisplayObjects reread;
  reread.LoadFromFile(file.Name());
  if (reread.ShowDelimiter != config.ShowDelimiter ||
      !SameObjects(*config.FCompactViewProps, *reread.FCompactViewProps) ||
      !SameObjects(*config.FFullViewProps, *reread.FFullViewProps))
    std::abort();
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
  }
  CheckThroughFile(config);
  return 0;
}
