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

// A build test that also makes symbolic links and pipes: natively through the system,
// under Wine as Linux links and pipes made by the Linux tools (Wine then follows them
// as Windows never would), on Windows as the system's links where it lets us. Every
// link goes before the folder is emptied, so that nothing is removed through one.
class LinkTest : public BuildTest {
 protected:
  void TearDown() override;
  // False (and the test should skip) where no such link can be made.
  bool MakeLink(const path& target, const path& link, bool folder = false);
  // A link to the null device, where the system has such links.
  bool MakeDeviceLink(const path& link);
  bool MakePipe(const path& pipe);
  // The link's own removal, never its target's.
  void RemoveLink(const path& link);

 private:
  std::vector<path> links_;
};

// Whether the folder lists the name: a link counts whether or not its target is there.
bool IsListed(const path& p);
// The lines a build logged for one script (found by its name line), up to the next
// separator.
std::vector<std::wstring> ScriptLog(const std::vector<std::wstring>& log, const std::wstring& script);

// The entries of an RT_STRING block.
std::vector<std::wstring> StringEntries(const Bytes& block);
// The bytes of one resource of a module, or nothing.
const Bytes* FindResource(const resupdate_test::ResourceList& list, const std::string& key);
// An icon file with `images` images of distinct bytes.
Bytes IconFile(int images, std::uint8_t seed = 1);

}  // namespace builder_test
