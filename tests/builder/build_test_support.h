#pragma once
// A scratch program folder with Files\ beside it, a build context that records the
// log, and readers for what a build writes.
#include <string>
#include <vector>

#include "builder/skin_build.h"
#include "tests/resupdate/test_support.h"

namespace builder_test {

using resupdate_test::Bytes;
using resupdate_test::fs::path;

class BuildTest : public resupdate_test::UpdaterTest {
 protected:
  std::wstring ProgramFolder() const;
  // Writes Files\<name> (a relative path with slashes) as UTF-8 text without a mark.
  void Script(const std::string& name, const std::string& text);
  path PutFile(const std::string& name, const Bytes& bytes);
  Bytes Output(const std::string& name) const;
  builder::TBuildContext Context();
  void RunBuild(bool usedMode = false) { builder::Build(Context(), usedMode); }

  std::vector<std::wstring> Log;
  std::vector<std::wstring> UsedFiles;
  builder::TResourceUpdater* Updater = &realUpdater_;

 private:
  builder::TResourceUpdater realUpdater_;
};

// The entries of an RT_STRING block.
std::vector<std::wstring> StringEntries(const Bytes& block);
// The bytes of one resource of a module, or nothing.
const Bytes* FindResource(const resupdate_test::ResourceList& list, const std::string& key);
// An icon file with `images` images of distinct bytes.
Bytes IconFile(int images, std::uint8_t seed = 1);

}  // namespace builder_test
