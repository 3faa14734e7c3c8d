/*
 * Hands this process's command line from the system to SplitCommandLine.
 */
#include <windows.h>

#include "command_line.h"

namespace common {

std::vector<std::wstring> CommandLineArgs() { return SplitCommandLine(GetCommandLineW()); }

}  // namespace common
