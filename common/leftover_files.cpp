// The parts of the leftover sweep that need no system call.
#include "common/leftover_files.h"

#include <algorithm>

#include "common/digits.h"

namespace common {

bool TakeNumber(std::wstring_view& text, unsigned base, std::size_t maxDigits, std::uint64_t& value) {
  std::size_t count = 0;
  std::uint64_t taken = 0;
  while (count < text.size() && count < maxDigits) {
    // In base 10 only characters accepted by IsDigit count. maxDigits caps the count, so "12345"
    // with maxDigits 3 takes 123 and leaves "45".
    const int digit = base == 16 ? HexValue(text[count]) : IsDigit(text[count]) ? text[count] - L'0' : -1;
    if (digit < 0) break;
    taken = taken * base + static_cast<unsigned>(digit);
    ++count;
  }
  // When no digit is taken, text and value are left unchanged.
  if (count == 0) return false;
  text.remove_prefix(count);
  value = taken;
  return true;
}

void RemoveLeftovers(std::wstring_view folder, std::wstring_view prefix, const LeftoverOwners& owners) {
  const std::vector<std::wstring> names = FolderEntriesStartingWith(folder, prefix);
  if (names.empty()) return;
  // The error code is saved before opening the folder and checking entries, which overwrite it,
  // and restored after the loop.
  const std::uint32_t error = GetLastError();
  const CheckedFolder checked(folder);
  for (const std::wstring& name : names) {
    const std::vector<std::uint32_t> made = owners(name);
    // An entry is skipped when the folder did not open, when owners gives no process for the name,
    // or when any of those processes still runs.
    if (!checked.IsOpen() || made.empty() || std::any_of(made.begin(), made.end(), ProcessIsRunning))
      continue;
    File file = checked.OpenPlainFile(name, FileAccess::Read);
    // An entry that OpenPlainFile refuses stays in place. Remove checks again that the name still
    // names the opened file.
    if (file) checked.Remove(name, file);
  }
  SetLastError(error);
}

}  // namespace common
