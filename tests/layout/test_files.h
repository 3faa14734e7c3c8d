#pragma once
// Fixture files for the layout tests: a folder of one's own, bytes in and out, and the
// ANSI code pages a test should be run under.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_codec.h"
#include "tests/support/wide_path.h"

namespace layout::testing {

// A new folder under the system's temporary folder, removed with its contents.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("layout-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  // A file name in the folder; the name may hold any UTF-16 text.
  std::wstring File(std::wstring_view name) const {
    return testsupport::WidePath(path_) + static_cast<wchar_t>(std::filesystem::path::preferred_separator) +
           std::wstring(name);
  }

  // The names of the files in the folder, for checking that nothing was left behind.
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(common::WideToUtf8(testsupport::WidePath(entry.path().filename())));
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::filesystem::path NativePath(const std::wstring& fileName) {
#ifdef _WIN32
  return std::filesystem::path(fileName);
#else
  return std::filesystem::path(common::WideToUtf8(fileName));
#endif
}

inline void WriteBytes(const std::wstring& fileName, std::string_view bytes) {
  std::ofstream out(NativePath(fileName), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::wstring& fileName) {
  std::ifstream in(NativePath(fileName), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the check under each ANSI code page a test can choose: natively both emulated
// ones, on Windows the system's own (set through LC_ALL under Wine).
inline void ForEachAnsiCodePage(const std::function<void(unsigned codePage)>& check) {
#ifdef _WIN32
  const unsigned codePage = common::AnsiCodePage();
  if (codePage != 1252 && codePage != 1251) GTEST_SKIP() << "no expectations for code page " << codePage;
  check(codePage);
#else
  for (const unsigned codePage : {1252u, 1251u}) {
    common::SetAnsiCodePage(codePage);
    check(codePage);
  }
  common::SetAnsiCodePage(1252);
#endif
}

}  // namespace layout::testing
