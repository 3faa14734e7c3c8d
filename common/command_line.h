#pragma once
#include <string>
#include <vector>

namespace common {

// The running program's command-line arguments, the program path excluded.
std::vector<std::wstring> CommandLineArgs();

}  // namespace common
