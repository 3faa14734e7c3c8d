#include <windows.h>

#include "common/upper_case.h"

namespace common {
namespace {

using UpcaseFunction = WCHAR(WINAPI*)(WCHAR);

// The routine the resource loader upper-cases a looked-up name with. ntdll is in every
// process, so asking for it loads nothing.
UpcaseFunction SystemUpcase() {
  static const auto upcase = reinterpret_cast<UpcaseFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar")));
  return upcase;
}

}  // namespace

wchar_t UpperCaseUnit(wchar_t c) {
  const UpcaseFunction upcase = SystemUpcase();
  return upcase ? upcase(c) : UpperCaseUnitFromTable(c);
}

}  // namespace common
