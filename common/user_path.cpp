#include "common/user_path.h"

namespace common {

UserPath UserPath::FromName(std::wstring_view name) {
  if (name.empty()) return {};
  if (IsFullPath(name)) return UserPath(std::wstring(name));
  return UserPath(detail::FullPathOf(name));
}

}  // namespace common
