#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "command_line.h"

namespace common {

std::vector<std::wstring> CommandLineArgs() {
  int count = 0;
  std::unique_ptr<LPWSTR, decltype(&LocalFree)> argv(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  std::vector<std::wstring> args;
  if (!argv) return args;
  for (int i = 1; i < count; ++i) args.emplace_back(argv.get()[i]);
  return args;
}

}  // namespace common
