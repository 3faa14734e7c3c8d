#pragma once
// The layout of one contact-list entry in its two views: sixteen display objects per
// view, each with its visibility, placement rules and the free area it hands on.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

inline constexpr int kObjectKindCount = 16;

// Kind k is named ObjectNames[k]; the names are also the objects' keys in layout files.
extern const std::array<std::wstring_view, kObjectKindCount> ObjectNames;

inline constexpr std::wstring_view kCompactViewName = L"CompactView";
inline constexpr std::wstring_view kFullViewName = L"FullView";

// A failure the caller may show: the message is kept as UTF-16 as well as in what().
class LayoutError : public std::runtime_error {
 public:
  explicit LayoutError(std::wstring message);
  const std::wstring& Message() const { return message_; }

 private:
  std::wstring message_;
};

// Thrown for a list position outside 0..Count-1: "List index out of bounds (%d)".
class ListIndexError : public LayoutError {
 public:
  explicit ListIndexError(std::int32_t position);
};

// A layout file whose JSON value is not an object: "Invalid class typecast".
class InvalidCastError : public LayoutError {
 public:
  InvalidCastError();
};

// A value that has no Boolean meaning:
// "Could not convert variant of type (<type>) into type (Boolean)".
class VariantConversionError : public LayoutError {
 public:
  explicit VariantConversionError(std::wstring_view sourceType);
};

// "Resource <name> not found".
class ResourceNotFoundError : public LayoutError {
 public:
  explicit ResourceNotFoundError(std::wstring_view resourceName);
};

struct JsonValue;

// The built-in default layout: a resource of the program, type "DEFAULTS", name 101.
inline constexpr std::wstring_view kDefaultsResourceType = L"DEFAULTS";
inline constexpr std::wstring_view kDefaultsResourceName = L"#101";

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  bool operator==(const TRect&) const = default;
};

// A rectangle relative to an area. The side an offset is measured from is given by a
// flag, never by a sign: the four values are magnitudes.
struct TObjectCoords {
  bool LeftPercent = false;
  bool LeftFromRight = false;
  bool TopPercent = false;
  bool TopFromBottom = false;
  bool WidthPercent = false;
  bool HeightPercent = false;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool operator==(const TObjectCoords&) const = default;
};

// A push area counts only when, read as a rectangle (Left, Top, Width, Height as
// Left, Top, Right, Bottom), it is not empty; the flags play no part. The file writer,
// the free-area computation and the preview all decide with this one test.
bool IsPushAreaPresent(const TObjectCoords& pushArea);

struct TDisplayObject {
  bool Visible = false;
  bool PushBounds = false;
  bool IgnorePushBounds = false;
  bool MultiLine = false;
  TRect Bounds;  // written by every preview paint; never stored
  TObjectCoords Coords;
  TObjectCoords PushArea;
  std::int32_t Index = 0;  // position as last numbered by Exchange; never stored
  std::wstring Name;
  std::uint8_t Kind = 0;
  bool Locked = false;  // editor state only: never stored, never copied between views
};

// Kind of an object name: its position in ObjectNames, 0 for an unknown name.
std::uint8_t KindOfName(std::wstring_view name);

// One view: the entry height and the objects in layout, paint and file order.
class TDisplayObjectsInternal {
 public:
  // A new view holds the sixteen kinds in kind order, every field zero.
  explicit TDisplayObjectsInternal(std::wstring name);

  std::int32_t Count() const { return static_cast<std::int32_t>(Items.size()); }
  TDisplayObject& GetItem(std::int32_t position);
  const TDisplayObject& GetItem(std::int32_t position) const;
  TDisplayObject* FindByName(std::wstring_view name);
  // Swaps two positions (both checked first) and renumbers every object's Index.
  void Exchange(std::int32_t position1, std::int32_t position2);

  // Fills the view from the member named after it in the layout text. A text that does
  // not parse, lacks the view or holds a value that cannot be read gives the view its
  // built-in defaults instead; nothing is reported.
  void LoadFromJSONText(std::wstring_view text);
  // The same for a text already parsed (nothing when it did not parse).
  void LoadFromDocument(const std::optional<JsonValue>& document);
  // The text of resource "DEFAULTS"/resourceName of the program, read like a file.
  // Throws ResourceNotFoundError.
  void LoadFromResource(std::wstring_view resourceName);
  // The view's part of the built-in default layout.
  void LoadDefaults();
  // Throws common::FileOpenError when the file cannot be opened.
  void LoadFromFile(const std::wstring& fileName);
  // Appends the view to a document object as a member named after the view.
  void SaveToJSON(JsonValue& parent) const;

  std::wstring Name;
  std::int32_t Height = 0;
  std::vector<std::unique_ptr<TDisplayObject>> Items;
};

// The layout configuration: both views, the delimiter flag and the view being edited.
class TDisplayObjects {
 public:
  TDisplayObjects();
  TDisplayObjects(const TDisplayObjects&) = delete;
  TDisplayObjects& operator=(const TDisplayObjects&) = delete;

  // Only the configuration's own two views are accepted (by identity).
  void SetCurrentView(TDisplayObjectsInternal* view);
  std::int32_t Count() const { return CurrentView->Count(); }
  TDisplayObject& GetItem(std::int32_t position) { return CurrentView->GetItem(position); }

  // Copies Source's height and, position by position, every object property but Index
  // and Locked into Dest; views of different sizes are left alone.
  static void CopyViewProps(const TDisplayObjectsInternal& source, TDisplayObjectsInternal& dest);

  // Reads both views (each falling back to its defaults on its own) and the delimiter
  // flag (true unless the file says otherwise). Throws common::FileOpenError before
  // anything changes; after both views are read, InvalidCastError for a document that
  // is not an object and VariantConversionError for a "ShowDelimiter" without a Boolean
  // meaning, leaving ShowDelimiter true.
  void LoadFromFile(const std::wstring& fileName);
  // The same for a layout text held in memory.
  void LoadFromJSONText(std::wstring_view text);
  // Writes the configuration, replacing any file of that name only once the new one is
  // complete. Throws common::FileCreateError, leaving an existing file as it was.
  void SaveToFile(const std::wstring& fileName) const;

  std::unique_ptr<TDisplayObjectsInternal> FCompactViewProps;
  std::unique_ptr<TDisplayObjectsInternal> FFullViewProps;
  bool ShowDelimiter = false;
  TDisplayObjectsInternal* CurrentView = nullptr;
};

}  // namespace layout
