#include <map>
#include <utility>

#include "common/module_resource.h"

namespace common {
namespace {

// Numbered names keep their "#"; every name is upper-cased as the resource compiler does.
std::wstring Canonical(std::wstring_view text) {
  std::wstring key(text);
  for (wchar_t& c : key)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return key;
}

using Registry = std::map<std::pair<std::wstring, std::wstring>, std::span<const std::uint8_t>>;

// Filled from static initialisers of other files, so it must exist before any of them runs.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterModuleResource(std::wstring_view type, std::wstring_view name,
                            std::span<const std::uint8_t> bytes) {
  TheRegistry()[{Canonical(type), Canonical(name)}] = bytes;
}

std::optional<std::span<const std::uint8_t>> FindModuleResource(std::wstring_view type,
                                                                std::wstring_view name) {
  const Registry& registry = TheRegistry();
  const auto it = registry.find({Canonical(type), Canonical(name)});
  if (it == registry.end()) return std::nullopt;
  return it->second;
}

}  // namespace common
