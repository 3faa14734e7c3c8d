// Random and mutated modules through BeginResourceUpdate, a few changes and
// EndResourceUpdate. The first byte chooses the path (its top bit: a run of named
// entries); a module that was written must open again.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "builder/resupdate/res_update.h"
#include "tests/resupdate/fuzz_support.h"

using namespace resupdate;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const resupdate_fuzz::InputFile module("module.dll", data + 1, size - 1);
  const wchar_t* path = module.Path();
  TResUpdateHandle* h = BeginResourceUpdate(path, (flags & 1) ? kResTrue : kResFalse);
  if (h == nullptr) return 0;
  static const std::vector<std::uint8_t> big(40000, 0x5A);
  const void* existing = nullptr;
  std::uint32_t existingSize = 0;
  GetResourceEntry(h, ResourceIdArg(10), ResourceIdArg(1), 1049, &existing, &existingSize);
  if (flags & 4)
    UpdateResourceEntry(h, ResourceIdArg(10), ResourceIdArg(1), 1049, data, static_cast<std::uint32_t>(size));
  if (flags & 8)
    UpdateResourceEntry(h, ResourceIdArg(10), L"LOGO", 1049, big.data(),
                        static_cast<std::uint32_t>(big.size()));
  if (flags & 16) UpdateResourceEntry(h, ResourceIdArg(flags & 32 ? 3 : 10), ResourceIdArg(0), 0, nullptr, 0);
  if (flags & 64) UpdateResourceEntry(h, ResourceIdArg(14), ResourceIdArg(1), 0, nullptr, 0);
  if (flags & 128) {
    // Names and named types spelled by the input from letters that sort close together
    // (some equal but for case), added and deleted on the tree read from the module.
    static const wchar_t* const kTypes[] = {L"PNG", L"png"};
    for (std::size_t i = 1; i + 1 < std::min<std::size_t>(size, 41); i += 2) {
      const std::wstring name(1 + data[i] % 3, L"aAbB_"[data[i + 1] % 5]);
      const wchar_t* type = (data[i] & 8) ? kTypes[data[i] >> 7] : ResourceIdArg(10);
      UpdateResourceEntry(h, type, name.c_str(), 1049, (data[i + 1] & 16) ? nullptr : data, 1);
    }
  }
  const bool discard = (flags & 2) != 0;
  if (EndResourceUpdate(h, discard ? kResTrue : kResFalse) == kResTrue && !discard) {
    TResUpdateHandle* again = BeginResourceUpdate(path, kResFalse);
    if (again == nullptr) std::abort();
    EndResourceUpdate(again, kResTrue);
  }
  return 0;
}
