// The names of the updater's temporary files, and the removal of those a killed update left.
#include "builder/resupdate/res_handle.h"
#include "common/leftover_files.h"

namespace resupdate {
namespace {

// How the names of the updater's temporary files begin, up to the process id.
constexpr std::wstring_view kSpillFilePrefix = L"$vix$res$";

// The process id in the name of a spill file ("$vix$res$<process>$<item>$"), or none for
// any other name.
std::vector<std::uint32_t> SpillFileOwner(std::wstring_view name) {
  std::uint64_t process = 0, item = 0;
  if (!name.starts_with(kSpillFilePrefix)) return {};
  name.remove_prefix(kSpillFilePrefix.size());
  if (!common::TakeNumber(name, 16, 8, process) || !name.starts_with(L"$")) return {};
  name.remove_prefix(1);
  if (!common::TakeNumber(name, 16, 16, item) || name != L"$") return {};
  return {static_cast<std::uint32_t>(process)};
}

}  // namespace

// Spill files whose update was killed stay in the temporary folder; nothing else would
// ever remove them.
void RemoveLeftoverSpillFiles(const std::wstring& folder) {
  common::RemoveLeftovers(folder, kSpillFilePrefix, SpillFileOwner);
}

std::wstring IntToPaddedHex(std::uint64_t Value, int Digits) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring digits;
  do {
    digits.insert(digits.begin(), kDigits[Value & 0xF]);
    Value >>= 4;
  } while (Value != 0);
  if (static_cast<int>(digits.size()) < Digits)
    digits.insert(0, static_cast<std::size_t>(Digits) - digits.size(), L'0');
  return L"$" + digits;
}

std::wstring TempFileNameFor(const std::wstring& Folder, std::uint32_t ProcessId, std::uintptr_t Address) {
  std::wstring name = Folder;
  if (!name.empty() && name.back() != L'\\' && name.back() != L'/') name += L'\\';
  // The whole address, so that items of a 64-bit process never share a name.
  return name + L"$vix$res" + IntToPaddedHex(ProcessId, 8) + IntToPaddedHex(Address, 1) + L"$";
}

std::wstring TempFileNameIn(const std::wstring& Folder, const TResItem* Item) {
  return TempFileNameFor(Folder, common::CurrentProcessId(), reinterpret_cast<std::uintptr_t>(Item));
}

std::wstring TempFileName(const TResItem* Item) { return TempFileNameIn(common::TempFolder(), Item); }

}  // namespace resupdate
