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
  const resupdate_fuzz::InputFile target("icons.dll", module.data(), module.size());
  const resupdate_fuzz::InputFile input("input.ico", data, size);
  const wchar_t* path = target.Path();
  const wchar_t* ico = input.Path();
  TResUpdateHandle* h = BeginResourceUpdate(path, kResFalse);
  if (h == nullptr) std::abort();
  LoadIconGroupFromFile(h, ResourceIdArg(300), 1049, ico);
  LoadIconGroupFromFile(h, L"OTHER", 1049, ico);
  LoadIconGroupFromFile(h, ResourceIdArg(300), 1049, ico);
  DeleteIconGroup(h, L"OTHER", 1049);
  if (EndResourceUpdate(h, kResFalse) == kResTrue) {
    TResUpdateHandle* again = BeginResourceUpdate(path, kResFalse);
    if (again == nullptr) std::abort();
    LoadIconGroupFromFile(again, ResourceIdArg(300), 1049, ico);
    EndResourceUpdate(again, kResTrue);
  }
  return 0;
}
