#pragma once
// Files for one fuzz input, named after the process and removed when the input is
// done (libFuzzer ends without running exit handlers, so nothing may wait for those).
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/text_codec.h"

namespace resupdate_fuzz {

class InputFile {
 public:
  InputFile(const std::string& name, const std::uint8_t* data, std::size_t size)
      : path_(std::filesystem::temp_directory_path() /
              ("resupdate-fuzz-" + std::to_string(getpid()) + "-" + name)) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    wide_ = common::Utf8ToWide(path_.string());
  }
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const wchar_t* Path() const { return wide_.c_str(); }

 private:
  std::filesystem::path path_;
  std::wstring wide_;
};

inline const std::vector<std::uint8_t>& TemplateModule() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream in(RESUPDATE_TEMPLATE, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

}  // namespace resupdate_fuzz
