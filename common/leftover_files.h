#pragma once
// Files that a killed process left behind. Their names carry the id of the process that
// made them; once no such process runs, they are removed, and nothing but them: no link
// is followed, so a link named like a leftover, and whatever it leads to, stays.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace common {

// Takes a number of 1 to `maxDigits` digits in `base` (10, or 16 with digits of either
// case) from the front of `text`. False, with `text` unchanged, when none begins it.
bool TakeNumber(std::wstring_view& text, unsigned base, std::size_t maxDigits, std::uint64_t& value);

// A folder opened once; its entries are opened through it, following no link.
class CheckedFolder {
 public:
  explicit CheckedFolder(std::wstring_view path);
  ~CheckedFolder();
  CheckedFolder(const CheckedFolder&) = delete;
  CheckedFolder& operator=(const CheckedFolder&) = delete;

  bool IsOpen() const;
  // `name` when it is a plain file right in this folder, reached through no link, that no
  // one else holds open; no one else can open it while the File lives. Otherwise not
  // open, with kErrorSharingViolation when someone holds it and kErrorFileNotFound when
  // the name is no plain file here (gone, a link, a folder, a device).
  File OpenPlainFile(std::wstring_view name, FileAccess access) const;
  // Removes `name` while it still names the file that `file` (from OpenPlainFile) holds;
  // `file` is closed either way.
  bool Remove(std::wstring_view name, File& file) const;

 private:
  std::intptr_t handle_ = -1;
  std::wstring finalPath_;  // where the system follows links without showing them
};

// The ids of the processes that, by a name, made the file; none when the name is not one
// of the leftovers asked for.
using LeftoverOwners = std::function<std::vector<std::uint32_t>(std::wstring_view name)>;

// Removes from `folder` each entry whose name begins with `prefix` and which `owners`
// takes for a leftover of processes none of which runs any more, when it is a plain file
// of that folder that no one holds open (CheckedFolder::OpenPlainFile).
void RemoveLeftovers(std::wstring_view folder, std::wstring_view prefix, const LeftoverOwners& owners);

}  // namespace common
