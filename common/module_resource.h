#pragma once
// Resources built into the running program, found by type name and name. A name of the
// form "#101" stands for the numbered resource 101; other names and type names are
// compared without regard to case, as the resource compiler stores them upper-cased.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace common {

// The resource's bytes, valid for the life of the program; nothing when the program
// holds no such resource.
std::optional<std::span<const std::uint8_t>> FindModuleResource(std::wstring_view type,
                                                                std::wstring_view name);

#ifndef _WIN32
// Native builds have no resource section: code generated from the resource files at
// build time (see embed_module_resource in common/CMakeLists.txt) registers each file's
// bytes here before main runs. The bytes must outlive the program's use of them.
void RegisterModuleResource(std::wstring_view type, std::wstring_view name,
                            std::span<const std::uint8_t> bytes);
#endif

}  // namespace common
