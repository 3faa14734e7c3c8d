// build_skin FOLDER: builds the skin whose Files folder lies in FOLDER, natively, with
// the real updater and template, as the program's command line does. Prints the number
// of log lines and the length of the longest. For timing and peak-memory runs.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "builder/skin_build.h"
#include "builder/skin_files.h"
#include "common/text_codec.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: build_skin FOLDER\n");
    return 2;
  }
  std::size_t lines = 0, longest = 0;
  std::vector<std::wstring> usedFiles;
  builder::TResourceUpdater updater;
  builder::TBuildContext context;
  context.ProgramFolder = common::Utf8ToWide(argv[1]) + builder::kPathDelim;
  context.TemplateModule = builder::BuiltInTemplateModule();
  context.Log = [&](const std::wstring& line) {
    ++lines;
    longest = std::max(longest, line.size());
  };
  context.UsedFiles = &usedFiles;
  context.Updater = &updater;
  try {
    builder::Build(context, false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("%zu log lines, the longest %zu characters\n", lines, longest);
  return 0;
}
