/*
 * An empty name gives an empty UserPath, a full path is kept, and any other name is made full or
 * throws.
 */
#include "common/user_path.h"

#include <stdexcept>

#include "common/text_codec.h"

namespace common {

UserPath UserPath::FromName(std::wstring_view name) {
  if (name.empty()) return {};
  if (IsFullPath(name)) return UserPath(std::wstring(name));
  std::optional<std::wstring> full = detail::FullPathOf(name);
  // The message is converted to UTF-8 because std::runtime_error holds narrow text.
  if (!full) throw std::runtime_error("The path of \"" + WideToUtf8(name) + "\" cannot be made full");
  return UserPath(*std::move(full));
}

}  // namespace common
