// check_program_imports LIST program.exe ...: fails unless every import each program can
// call through is bound in its file and every DLL it names is one LIST allows it. A line
// of LIST: a program's file name, then the DLLs it may name; '#' starts a comment.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shipped/pe_imports.h"

namespace {

std::string FileName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadAllowed(const char* listPath, const std::string& program, std::vector<std::string>& allowed) {
  std::ifstream list(listPath);
  std::string line;
  while (std::getline(list, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string name;
    if (!(words >> name) || name != program) continue;
    allowed.assign(std::istream_iterator<std::string>(words), {});
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: check_program_imports LIST program.exe ...\n");
    return 2;
  }
  int failed = 0;
  for (int a = 2; a < argc; ++a) {
    const std::string path = argv[a];
    std::vector<std::string> allowed;
    if (!ReadAllowed(argv[1], FileName(path), allowed)) {
      std::printf("FAIL %s: %s names no DLLs for it\n", path.c_str(), argv[1]);
      ++failed;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.is_open() || bytes.empty()) {
      std::printf("FAIL %s: cannot be read\n", path.c_str());
      ++failed;
      continue;
    }
    const shipped::TImportTable table = shipped::ReadImports(bytes);
    const std::vector<std::string> problems = shipped::ImportProblems(table, allowed);
    for (const std::string& p : problems) std::printf("FAIL %s: %s\n", path.c_str(), p.c_str());
    if (!problems.empty()) {
      ++failed;
      continue;
    }
    const auto delayed = std::count_if(table.Imports.begin(), table.Imports.end(),
                                       [](const shipped::TImport& i) { return i.Delayed; });
    std::printf("ok %s: %zu imports from %zu DLLs bound (%td delay-loaded)\n", path.c_str(),
                table.Imports.size(), table.Dlls.size(), delayed);
  }
  return failed == 0 ? 0 : 1;
}
