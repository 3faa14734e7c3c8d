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

FileView::~FileView() { Unmap(); }
FileView::FileView(FileView&& other) noexcept
    : data_(other.data_), size_(other.size_), mapping_(other.mapping_) {
  other.data_ = nullptr;
  other.size_ = 0;
  other.mapping_ = 0;
}
FileView& FileView::operator=(FileView&& other) noexcept {
  if (this != &other) {
    Unmap();
    data_ = other.data_;
    size_ = other.size_;
    mapping_ = other.mapping_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.mapping_ = 0;
  }
  return *this;
}

namespace detail {

bool MappableSize(const File& file, std::size_t& size) {
  if (InjectedFailure()) return false;
  std::uint64_t fileSize = 0;
  if (!file.Size(fileSize)) return false;
  if (fileSize == 0) {
    SetLastError(kErrorFileInvalid);
    return false;
  }
  if (fileSize > SIZE_MAX) {
    SetLastError(kErrorNotEnoughMemory);
    return false;
  }
  size = static_cast<std::size_t>(fileSize);
  return true;
}

}  // namespace detail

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
