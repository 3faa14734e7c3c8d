// The parts of the file seam that need no system call.
#include "file_system.h"

#include <atomic>

namespace common {
namespace {

std::atomic<int> g_failCountdown{-1};
std::atomic<bool> g_failed{false};
std::atomic<std::uint32_t> g_failCode{kErrorDiskFull};

bool IsSeparator(wchar_t c) {
#ifdef _WIN32
  return c == L'\\' || c == L'/' || c == L':';
#else
  return c == L'\\' || c == L'/';
#endif
}

}  // namespace

File::~File() { Close(); }
File::File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

void FailFileOperationForTesting(int index, std::uint32_t code) {
  g_failCode = code;
  g_failed = false;
  g_failCountdown = index;
}

bool FileOperationFailedForTesting() { return g_failed; }

namespace detail {
bool InjectedFailure() {
  int left = g_failCountdown.load();
  while (left >= 0) {
    if (g_failCountdown.compare_exchange_weak(left, left - 1)) {
      if (left != 0) return false;
      g_failed = true;
      SetLastError(g_failCode);
      return true;
    }
  }
  return false;
}
}  // namespace detail

std::wstring FolderPart(std::wstring_view path) {
  std::size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  return std::wstring(path.substr(0, end));
}

}  // namespace common
