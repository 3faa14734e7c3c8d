/*
 * Builds and queries documents in memory. Object makes an empty object, each Add method appends
 * one named member to Members in call order, Find returns the first member of a name, and equality
 * compares every field, nested values included.
 */
#include <utility>

#include "layout/json.h"

namespace layout {

JsonValue JsonValue::Object() {
  JsonValue object;
  object.Type = JsonType::Object;
  return object;
}

const JsonValue* JsonValue::Find(std::wstring_view name) const {
  for (const JsonMember& member : Members)
    if (member.Name == name) return &member.Value;
  return nullptr;
}

// The returned reference points into Members, so any later Add on this same object may reallocate
// the vector and leave it dangling.
JsonValue& JsonValue::AddObject(std::wstring name) {
  Members.push_back({std::move(name), Object()});
  return Members.back().Value;
}

void JsonValue::AddBoolean(std::wstring name, bool value) {
  JsonValue v;
  v.Type = value ? JsonType::True : JsonType::False;
  Members.push_back({std::move(name), std::move(v)});
}

void JsonValue::AddInteger(std::wstring name, std::int64_t value) {
  JsonValue v;
  v.Type = JsonType::Number;
  v.Number = static_cast<double>(value);
  Members.push_back({std::move(name), std::move(v)});
}

void JsonValue::AddString(std::wstring name, std::wstring value) {
  JsonValue v;
  v.Type = JsonType::String;
  v.String = std::move(value);
  Members.push_back({std::move(name), std::move(v)});
}

// All fields are compared whatever the type, so two values of one type differ when an unused field
// differs.
bool JsonValue::operator==(const JsonValue& other) const {
  return Type == other.Type && Number == other.Number && String == other.String && Items == other.Items &&
         Members == other.Members;
}

}  // namespace layout
