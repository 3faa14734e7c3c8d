#pragma once
// A private folder per fuzzing process: the modules under test and the updater's
// temporary files live there, and every input starts from the same files.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/text_codec.h"

namespace resupdate_fuzz {

inline const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    const auto f = std::filesystem::temp_directory_path() / ("resupdate-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(f);
    setenv("TMPDIR", f.c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Folder(), ignored);
    });
    return f;
  }();
  return folder;
}

inline std::wstring Put(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const auto path = Folder() / name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return common::Utf8ToWide(path.string());
}

inline const std::vector<std::uint8_t>& TemplateModule() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream in(RESUPDATE_TEMPLATE, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

}  // namespace resupdate_fuzz
