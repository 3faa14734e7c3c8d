// Reading and writing the layout as JSON text: .cfg files and the built-in defaults.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/file_system.h"
#include "common/int_conversion.h"
#include "common/module_resource.h"
#include "common/text_compare.h"
#include "common/text_file.h"
#include "layout/display_objects.h"
#include "layout/json.h"

namespace layout {
namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// Thrown by the readers below for a value that cannot be read; it abandons the view.
struct UnreadableValue : std::exception {};

template <typename T>
T Require(std::optional<T> value) {
  if (!value) throw UnreadableValue();
  return *std::move(value);
}

// A string that spells a number: an integer as the run time reads one, or a decimal
// number with a fraction or exponent ("1.5", "2e3").
std::optional<double> SpelledNumber(std::wstring_view text) {
  if (const auto integer = common::TryStrToInt(text)) return *integer;
  std::string narrow;
  for (const wchar_t c : text) {
    if (c > 0x7F) return std::nullopt;
    narrow.push_back(static_cast<char>(c));
  }
  std::size_t i = narrow.find_first_not_of(" \t");
  if (i == std::string::npos) return std::nullopt;
  const std::size_t start = i;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < narrow.size() && narrow[i] >= '0' && narrow[i] <= '9') ++i;
    return i > from;
  };
  if (narrow[i] == '+' || narrow[i] == '-') ++i;
  if (!digits()) return std::nullopt;
  if (i < narrow.size() && narrow[i] == '.' && (++i, !digits())) return std::nullopt;
  if (i < narrow.size() && (narrow[i] == 'e' || narrow[i] == 'E')) {
    ++i;
    if (i < narrow.size() && (narrow[i] == '+' || narrow[i] == '-')) ++i;
    if (!digits()) return std::nullopt;
  }
  if (i != narrow.size()) return std::nullopt;
  return std::strtod(narrow.c_str() + start, nullptr);
}

// "Visible", "PushBounds", "IgnorePushBounds", "MultiLine" and "ShowDelimiter".
std::optional<bool> ToBoolean(const JsonValue& value) {
  switch (value.Type) {
    case JsonType::True:
      return true;
    case JsonType::False:
      return false;
    case JsonType::Number:
      return value.Number != 0;
    case JsonType::String:
      if (common::EqualIgnoringAsciiCase(value.String, L"true")) return true;
      if (common::EqualIgnoringAsciiCase(value.String, L"false")) return false;
      if (const auto number = SpelledNumber(value.String)) return *number != 0;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

double RoundHalfToEven(double number) {
  const double below = std::floor(number);
  const double fraction = number - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2) == 0 ? below : below + 1;
}

// The view's "Height". Booleans read as the run time's integers: true is -1.
std::optional<std::int32_t> ToViewHeight(const JsonValue& value) {
  switch (value.Type) {
    case JsonType::Number: {
      const double rounded = RoundHalfToEven(value.Number);
      if (!(rounded >= kInt32Min && rounded <= kInt32Max)) return std::nullopt;
      return static_cast<std::int32_t>(rounded);
    }
    case JsonType::True:
      return -1;
    case JsonType::False:
      return 0;
    case JsonType::String:
      if (const auto integer = common::TryStrToInt(value.String)) return *integer;
      if (common::EqualIgnoringAsciiCase(value.String, L"true")) return 1;
      if (common::EqualIgnoringAsciiCase(value.String, L"false")) return 0;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The text an offset or size is read from; a missing member reads as the empty text.
std::optional<std::wstring> MeasureText(const JsonValue* value) {
  if (!value) return std::wstring();
  switch (value->Type) {
    case JsonType::String:
      return value->String;
    case JsonType::Number: {
      const double n = value->Number;
      const bool whole = std::trunc(n) == n && n >= kInt32Min && n <= kInt32Max;
      return whole ? std::to_wstring(static_cast<std::int32_t>(n)) : L"0";
    }
    case JsonType::True:
    case JsonType::False:
      return L"0";
    default:
      return std::nullopt;
  }
}

struct Measure {
  std::int32_t Value = 0;
  bool Percent = false;
  bool FromEdge = false;
};

// "12" pixels, "12%" per cent, "-12" from the right or bottom edge, "-0" zero from it.
// The field keeps a magnitude; the one that does not fit (-2147483648) is clamped
// rather than left negative.
Measure ReadMeasure(std::wstring text) {
  Measure m;
  if (const std::size_t percent = text.find(L'%'); percent != std::wstring::npos) {
    m.Percent = true;
    text.resize(percent);
  }
  const std::int32_t v = common::TryStrToInt(text).value_or(0);
  m.FromEdge = v < 0 || (v == 0 && !text.empty() && text[0] == L'-');
  m.Value = v == kInt32Min ? kInt32Max : (v < 0 ? -v : v);
  return m;
}

// Reads the four coordinates through lookup(member name).
template <typename Lookup>
TObjectCoords ReadCoords(Lookup lookup) {
  const Measure left = ReadMeasure(Require(MeasureText(lookup(L"Left"))));
  const Measure top = ReadMeasure(Require(MeasureText(lookup(L"Top"))));
  const Measure width = ReadMeasure(Require(MeasureText(lookup(L"Width"))));
  const Measure height = ReadMeasure(Require(MeasureText(lookup(L"Height"))));
  TObjectCoords c;
  c.LeftPercent = left.Percent;
  c.LeftFromRight = left.FromEdge;
  c.TopPercent = top.Percent;
  c.TopFromBottom = top.FromEdge;
  c.WidthPercent = width.Percent;
  c.HeightPercent = height.Percent;
  c.Left = left.Value;
  c.Top = top.Value;
  c.Width = width.Value;
  c.Height = height.Value;
  return c;
}

// An object member's values; an absent push area stays all zero.
struct ItemValues {
  bool Visible = false;
  bool PushBounds = false;
  bool IgnorePushBounds = false;
  bool MultiLine = false;
  TObjectCoords Coords;
  TObjectCoords PushArea;
};

bool ReadFlag(const JsonValue& item, std::wstring_view name) {
  const JsonValue* value = item.Find(name);
  return value && Require(ToBoolean(*value));
}

ItemValues ReadItem(const JsonValue& item) {
  ItemValues values;
  values.Visible = ReadFlag(item, L"Visible");
  values.PushBounds = ReadFlag(item, L"PushBounds");
  values.IgnorePushBounds = ReadFlag(item, L"IgnorePushBounds");
  values.MultiLine = ReadFlag(item, L"MultiLine");
  values.Coords = ReadCoords([&item](std::wstring_view name) { return item.Find(name); });
  if (const JsonValue* area = item.Find(L"PushArea")) {
    if (area->Type == JsonType::Null || area->Type == JsonType::List) throw UnreadableValue();
    // A single number or text stands for all four coordinates.
    values.PushArea = area->IsObject()
                          ? ReadCoords([area](std::wstring_view name) { return area->Find(name); })
                          : ReadCoords([area](std::wstring_view) { return area; });
  }
  return values;
}

ItemValues ValuesOf(const TDisplayObject& object) {
  return {object.Visible,   object.PushBounds, object.IgnorePushBounds,
          object.MultiLine, object.Coords,     object.PushArea};
}

void SetValues(TDisplayObject& object, const ItemValues& values) {
  object.Visible = values.Visible;
  object.PushBounds = values.PushBounds;
  object.IgnorePushBounds = values.IgnorePushBounds;
  object.MultiLine = values.MultiLine;
  object.Coords = values.Coords;
  object.PushArea = values.PushArea;
}

// The first member of each name, found without a scan per look-up, with the position of
// the first object read from it; a member with an empty name is never found.
class MemberIndex {
 public:
  static constexpr std::size_t kNoObject = static_cast<std::size_t>(-1);
  struct Entry {
    const JsonValue* Value;
    std::size_t Object = kNoObject;
  };
  explicit MemberIndex(const JsonValue& object) {
    first_.reserve(object.Members.size());
    for (const JsonMember& member : object.Members)
      if (!member.Name.empty()) first_.try_emplace(member.Name, Entry{&member.Value});
  }
  Entry* Find(std::wstring_view name) {
    const auto it = first_.find(name);
    return it == first_.end() ? nullptr : &it->second;
  }

 private:
  std::unordered_map<std::wstring_view, Entry> first_;
};

std::unique_ptr<TDisplayObject> NewObject(std::wstring name, std::size_t position) {
  auto object = std::make_unique<TDisplayObject>();
  object->Name = std::move(name);
  object->Index = static_cast<std::int32_t>(position);
  return object;
}

// Replaces the view's height and objects with those the document holds for it. False,
// with the view untouched, when the text did not parse, lacks the view or holds a
// value that cannot be read.
bool TakeViewFromDocument(TDisplayObjectsInternal& view, const std::optional<JsonValue>& document) {
  if (!document || !document->IsObject()) return false;
  const JsonValue* viewObject = document->Find(view.Name);
  if (!viewObject || !viewObject->IsObject()) return false;
  try {
    MemberIndex members(*viewObject);
    const MemberIndex::Entry* height = members.Find(L"Height");
    if (!height) return false;
    const std::int32_t newHeight = Require(ToViewHeight(*height->Value));

    // One object per object-valued member, in text order; a repeated name takes the
    // values of its first member, read once for the first object of that name.
    std::vector<std::unique_ptr<TDisplayObject>> items;
    std::vector<std::size_t> readers;  // per object: the object that reads its member
    for (const JsonMember& member : viewObject->Members) {
      MemberIndex::Entry* first = members.Find(member.Name);
      if (!first || !first->Value->IsObject()) continue;
      if (first->Object == MemberIndex::kNoObject) first->Object = items.size();
      readers.push_back(first->Object);
      items.push_back(NewObject(member.Name, items.size()));
    }
    // A short list is completed with the kinds it lacks; a full one is taken as it is.
    if (items.size() < static_cast<std::size_t>(kObjectKindCount)) {
      for (const std::wstring_view name : ObjectNames) {
        const bool present = std::any_of(items.begin(), items.end(),
                                         [name](const auto& object) { return object->Name == name; });
        if (!present) items.push_back(NewObject(std::wstring(name), items.size()));
      }
    }

    for (std::size_t i = 0; i < items.size(); ++i) {
      TDisplayObject& object = *items[i];
      object.Kind = KindOfName(object.Name);
      if (i < readers.size() && readers[i] != i) {
        SetValues(object, ValuesOf(*items[readers[i]]));
        continue;
      }
      // A kind that completes the list has no object-valued member of its name.
      const MemberIndex::Entry* item = members.Find(object.Name);
      if (!item) continue;
      if (!item->Value->IsObject()) return false;
      SetValues(object, ReadItem(*item->Value));
    }

    view.Height = newHeight;
    view.Items = std::move(items);
    return true;
  } catch (const std::exception&) {
    // Whatever goes wrong in a damaged text, out of memory included, costs only the view.
    return false;
  }
}

// The views of the built-in default layout, each read from the program's text once and
// handed out as copies: New, load default and every unreadable layout fall back to
// them. A view the text cannot give is remembered as a new, blank one.
class TBuiltInViews {
 public:
  // Throws ResourceNotFoundError when the program carries no default layout.
  static void CopyInto(TDisplayObjectsInternal& view) {
    static TBuiltInViews views;
    const std::lock_guard lock(views.mutex_);
    if (!views.document_) throw ResourceNotFoundError(kDefaultsResourceName);
    auto known = views.views_.find(view.Name);
    if (known == views.views_.end()) {
      TDisplayObjectsInternal read(view.Name);
      TakeViewFromDocument(read, *views.document_);  // what it cannot give stays new and blank
      known = views.views_.emplace(view.Name, std::move(read)).first;
    }
    view.Height = known->second.Height;
    view.Items.clear();
    view.Items.reserve(known->second.Items.size());
    for (const auto& item : known->second.Items)
      view.Items.push_back(std::make_unique<TDisplayObject>(*item));
  }

 private:
  TBuiltInViews() {
    if (const auto bytes = common::FindModuleResource(kDefaultsResourceType, kDefaultsResourceName))
      document_.emplace(ParseJson(common::DecodeText(*bytes)));
  }

  std::mutex mutex_;
  std::optional<std::optional<JsonValue>> document_;  // outer: the resource exists; inner: it parses
  std::map<std::wstring, TDisplayObjectsInternal, std::less<>> views_;
};

std::wstring OffsetText(std::int32_t value, bool fromEdge, bool percent) {
  return (fromEdge ? L"-" : L"") + std::to_wstring(value) + (percent ? L"%" : L"");
}

void AddSize(JsonValue& object, std::wstring name, std::int32_t value, bool percent) {
  if (percent)
    object.AddString(std::move(name), std::to_wstring(value) + L"%");
  else
    object.AddInteger(std::move(name), value);
}

void AddCoords(JsonValue& object, const TObjectCoords& c) {
  object.AddString(L"Left", OffsetText(c.Left, c.LeftFromRight, c.LeftPercent));
  object.AddString(L"Top", OffsetText(c.Top, c.TopFromBottom, c.TopPercent));
  AddSize(object, L"Width", c.Width, c.WidthPercent);
  AddSize(object, L"Height", c.Height, c.HeightPercent);
}

std::wstring_view TypeName(const JsonValue& value) {
  switch (value.Type) {
    case JsonType::Null:
      return L"Null";
    case JsonType::String:
      return L"String";
    case JsonType::List:
      return L"List";
    case JsonType::Object:
      return L"Object";
    case JsonType::Number:
      return L"Double";
    default:
      return L"Boolean";
  }
}

}  // namespace

InvalidCastError::InvalidCastError() : LayoutError(L"Invalid class typecast") {}

VariantConversionError::VariantConversionError(std::wstring_view sourceType)
    : LayoutError(L"Could not convert variant of type (" + std::wstring(sourceType) +
                  L") into type (Boolean)") {}

ResourceNotFoundError::ResourceNotFoundError(std::wstring_view resourceName)
    : LayoutError(L"Resource " + std::wstring(resourceName) + L" not found") {}

void TDisplayObjectsInternal::LoadFromJSONText(std::wstring_view text) { LoadFromDocument(ParseJson(text)); }

void TDisplayObjectsInternal::LoadFromDocument(const std::optional<JsonValue>& document) {
  if (!TakeViewFromDocument(*this, document)) LoadDefaults();
}

void TDisplayObjectsInternal::LoadFromResource(std::wstring_view resourceName) {
  const auto bytes = common::FindModuleResource(kDefaultsResourceType, resourceName);
  if (!bytes) throw ResourceNotFoundError(resourceName);
  LoadFromJSONText(common::DecodeText(*bytes));
}

// The built-in text holds both views; were it ever broken, the view would be left as a
// new one instead of falling back to the defaults again and again.
void TDisplayObjectsInternal::LoadDefaults() { TBuiltInViews::CopyInto(*this); }

void TDisplayObjectsInternal::LoadFromFile(const std::wstring& fileName) {
  LoadFromJSONText(common::ReadTextFile(fileName));
}

void TDisplayObjectsInternal::SaveToJSON(JsonValue& parent) const {
  JsonValue& view = parent.AddObject(Name);
  view.AddInteger(L"Height", Height);
  for (const auto& item : Items) {
    JsonValue& object = view.AddObject(item->Name);
    object.AddBoolean(L"Visible", item->Visible);
    object.AddBoolean(L"PushBounds", item->PushBounds);
    object.AddBoolean(L"IgnorePushBounds", item->IgnorePushBounds);
    object.AddBoolean(L"MultiLine", item->MultiLine);
    AddCoords(object, item->Coords);
    if (IsPushAreaPresent(item->PushArea)) AddCoords(object.AddObject(L"PushArea"), item->PushArea);
  }
}

void TDisplayObjects::LoadFromFile(const std::wstring& fileName) {
  // A file that cannot be opened fails here, before anything has changed.
  LoadFromJSONText(common::ReadTextFile(fileName));
}

void TDisplayObjects::LoadFromJSONText(std::wstring_view text) {
  // One parse serves both views and the flag.
  const std::optional<JsonValue> document = ParseJson(text);
  FCompactViewProps->LoadFromDocument(document);
  FFullViewProps->LoadFromDocument(document);
  ShowDelimiter = true;
  if (!document) return;
  if (!document->IsObject()) throw InvalidCastError();
  const JsonValue* flag = document->Find(L"ShowDelimiter");
  if (!flag) return;
  const std::optional<bool> value = ToBoolean(*flag);
  if (!value) throw VariantConversionError(TypeName(*flag));
  ShowDelimiter = *value;
}

void TDisplayObjects::SaveToFile(const std::wstring& fileName) const {
  JsonValue root = JsonValue::Object();
  root.AddBoolean(L"ShowDelimiter", ShowDelimiter);
  FCompactViewProps->SaveToJSON(root);
  FFullViewProps->SaveToJSON(root);
  common::WriteTextFile(fileName, GenerateJson(root));
}

}  // namespace layout
