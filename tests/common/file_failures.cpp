#include "tests/common/file_failures.h"

#include <atomic>

namespace common {
namespace {

std::atomic<int> g_failCountdown{-1};
std::atomic<bool> g_failed{false};
std::atomic<std::uint32_t> g_failCode{kErrorDiskFull};

// Operations on several threads count down one shared number: exactly one of them fails.
bool CountedFailure() {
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

}  // namespace

void FailFileOperationForTesting(int index, std::uint32_t code) {
  g_failCode = code;
  g_failed = false;
  g_failCountdown = index;
  detail::SetFailureCheck(&CountedFailure);
}

bool FileOperationFailedForTesting() { return g_failed; }

}  // namespace common
