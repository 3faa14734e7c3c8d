#pragma once
// A path as the UTF-16 text the file layer takes: the path's own on Windows, converted
// from UTF-8 elsewhere.
#include <filesystem>
#include <string>

#include "common/text_codec.h"

namespace testsupport {

inline std::wstring WidePath(const std::filesystem::path& path) {
#ifdef _WIN32
  return path.wstring();
#else
  return common::Utf8ToWide(path.string());
#endif
}

}  // namespace testsupport
