/*
 * Reads the process's arguments from /proc/self/cmdline, where they are NUL-separated, and returns
 * them as wide strings without the first one, the program path.
 */
#include <fstream>
#include <iterator>

#include "command_line.h"
#include "text_codec.h"

namespace common {

std::vector<std::wstring> CommandLineArgs() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::wstring> args;
  std::size_t start = 0;
  bool first = true;
  while (start < all.size()) {
    const std::size_t end = all.find('\0', start);
    const std::string arg = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!first) args.push_back(Utf8ToWide(arg));
    first = false;
    // A last argument with no closing NUL still counts; the loop stops after it.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

}  // namespace common
