// The update's spill file: the bytes of large leaves, until End copies them.
#include "builder/resupdate/res_handle.h"

namespace resupdate {

bool TResSpill::Append(const TResItem& owner, const void* bytes, std::uint32_t size, std::uint64_t& offset) {
  if (!File) {
    FileName = TempFileName(&owner);
    File = common::File::Open(FileName, common::FileAccess::ReadWrite, common::kShareNone,
                              common::FileCreation::CreateAlways);
    if (!File) return false;
    End = 0;
    Free.clear();
  }
  // The smallest freed extent that takes the bytes, else the end of the file.
  auto fit = Free.end();
  for (auto it = Free.begin(); it != Free.end(); ++it)
    if (it->second >= size && (fit == Free.end() || it->second < fit->second)) fit = it;
  const std::uint64_t at = fit != Free.end() ? fit->first : End;
  // A write that failed half-way is overwritten by a later one.
  if (!File.Seek(at) || !File.Write(bytes, size)) {
    if (Users == 0) Discard();
    return false;
  }
  if (fit != Free.end()) {
    const std::uint64_t rest = fit->second - size;
    Free.erase(fit);
    if (rest > 0) Free.emplace(at + size, rest);
  } else {
    End += size;
  }
  offset = at;
  ++Users;
  return true;
}

void TResSpill::Release(std::uint64_t offset, std::uint64_t size) {
  if (Users > 0) --Users;
  if (Users == 0) {
    Discard();
    return;
  }
  // Merge the extent with its free neighbours; what ends the file is cut off.
  auto next = Free.lower_bound(offset);
  if (next != Free.end() && next->first == offset + size) {
    size += next->second;
    next = Free.erase(next);
  }
  if (next != Free.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == offset) {
      offset = previous->first;
      size += previous->second;
      Free.erase(previous);
    }
  }
  if (offset + size < End) {
    Free.emplace(offset, size);
    return;
  }
  End = offset;
  const std::uint32_t error = common::GetLastError();
  File.SetSize(End);  // only gives the disk space back; the file works either way
  common::SetLastError(error);
}

void TResSpill::Discard() {
  Users = 0;
  End = 0;
  Free.clear();
  if (!File) return;
  const std::uint32_t error = common::GetLastError();
  File.Drop();
  common::RemoveFile(FileName);
  common::SetLastError(error);
}

TResSpill::~TResSpill() { Discard(); }

}  // namespace resupdate
