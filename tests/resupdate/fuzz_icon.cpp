// Random icon files through LoadIconGroupFromFile into a copy of the template: twice
// under one name (a replacement inside one update) and once under another; the module
// written must open again.
#include <cstdlib>

#include "builder/resupdate/icon_group.h"
#include "builder/resupdate/res_update.h"
#include "tests/resupdate/fuzz_support.h"

using namespace resupdate;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t>& module = resupdate_fuzz::TemplateModule();
  const std::wstring path = resupdate_fuzz::Put("icons.dll", module.data(), module.size());
  const std::wstring ico = resupdate_fuzz::Put("input.ico", data, size);
  TResUpdateHandle* h = BeginResourceUpdate(path.c_str(), kResFalse);
  if (h == nullptr) std::abort();
  LoadIconGroupFromFile(h, ResourceIdArg(300), 1049, ico.c_str());
  LoadIconGroupFromFile(h, L"OTHER", 1049, ico.c_str());
  LoadIconGroupFromFile(h, ResourceIdArg(300), 1049, ico.c_str());
  DeleteIconGroup(h, L"OTHER", 1049);
  if (EndResourceUpdate(h, kResFalse) == kResTrue) {
    TResUpdateHandle* again = BeginResourceUpdate(path.c_str(), kResFalse);
    if (again == nullptr) std::abort();
    LoadIconGroupFromFile(again, ResourceIdArg(300), 1049, ico.c_str());
    EndResourceUpdate(again, kResTrue);
  }
  return 0;
}
