// Writes resources/defaults/default_layout.cfg from the table in default_layout_table.h
// with the program's own generator, leaving out every member that is false or zero.
//   make_default_layout <output file>
#include <cstdio>
#include <string>

#include "common/text_codec.h"
#include "common/text_file.h"
#include "layout/json.h"
#include "tests/layout/default_layout_table.h"

namespace {

using layout::JsonValue;
using layout::testing::DefaultViewTable;

// A "0" offset is left out. Any other text, percentages included, is written as a string member.
void AddOffset(JsonValue& object, const wchar_t* name, std::wstring text) {
  if (text != L"0") object.AddString(name, std::move(text));
}

// A size ending in % stays a string. Any other nonzero size is parsed with std::stoi and written
// as an integer, so "120" becomes 120 and "0" writes nothing.
void AddSize(JsonValue& object, const wchar_t* name, std::wstring text) {
  if (text.ends_with(L'%'))
    object.AddString(name, std::move(text));
  else if (text != L"0")
    object.AddInteger(name, std::stoi(text));
}

// Adds one object named after the view holding its Height, then one member object per table row.
// Boolean flags are written only when true.
void AddView(JsonValue& root, const DefaultViewTable& table) {
  JsonValue& view = root.AddObject(table.Name);
  view.AddInteger(L"Height", table.Height);
  for (const auto& row : table.Rows) {
    JsonValue& object = view.AddObject(row.Name);
    if (row.Visible) object.AddBoolean(L"Visible", true);
    if (row.PushBounds) object.AddBoolean(L"PushBounds", true);
    if (row.IgnorePushBounds) object.AddBoolean(L"IgnorePushBounds", true);
    AddOffset(object, L"Left", row.Left);
    AddOffset(object, L"Top", row.Top);
    AddSize(object, L"Width", row.Width);
    AddSize(object, L"Height", row.Height);
    // A row gets a push area only when its first entry is set. All four entries are then read, so
    // the table must fill them together.
    if (row.PushArea[0]) {
      JsonValue& area = object.AddObject(L"PushArea");
      AddOffset(area, L"Left", row.PushArea[0]);
      AddOffset(area, L"Top", row.PushArea[1]);
      AddSize(area, L"Width", row.PushArea[2]);
      AddSize(area, L"Height", row.PushArea[3]);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_default_layout <output file>\n");
    return 2;
  }
  // The root holds ShowDelimiter, then the compact view, then the full view.
  JsonValue root = JsonValue::Object();
  root.AddBoolean(L"ShowDelimiter", true);
  AddView(root, layout::testing::kDefaultCompactView);
  AddView(root, layout::testing::kDefaultFullView);
  try {
    // The output name is converted from UTF-8 to wide text. A FileError ends the run with status
    // 1, and a wrong argument count with status 2.
    common::WriteTextFile(common::Utf8ToWide(argv[1]), layout::GenerateJson(root));
  } catch (const common::FileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
