#pragma once
// The Linux side of a test, which changes files behind the program's back as another
// process would: natively the system itself, under Wine the Linux underneath (whose
// links and names Wine shows in its own way); Windows itself has none.
#include <filesystem>
#include <string>
#include <vector>

namespace builder_test {

// Whether there is a Linux side here.
bool HasLinuxSide();
// Whether the program runs under Wine.
bool UnderWine();
// The path as Linux names it.
std::string LinuxPath(const std::filesystem::path& path);
// Renames `from` to `name` in `folder` there, where a name that differs from another
// only in case is a name of its own.
bool RenameOnLinuxSide(const std::filesystem::path& from, const std::filesystem::path& folder,
                       const std::string& name);

// Exchanges two names of the Linux side back and forth by atomic renames, as fast as it
// can, from another process, until it is stopped; then both names are as they were.
class TNameSwapper {
 public:
  TNameSwapper(const std::filesystem::path& a, const std::filesystem::path& b);
  TNameSwapper(const TNameSwapper&) = delete;
  TNameSwapper& operator=(const TNameSwapper&) = delete;
  ~TNameSwapper() { Stop(); }
  // Whether it runs and has swapped the names at least once.
  bool Running() const { return running_; }
  // Stops it and waits until it has stopped; the number of exchanges it made.
  long Stop();

 private:
  std::filesystem::path stop_, stopped_;
  bool running_ = false;
  long swaps_ = 0;
  [[maybe_unused]] int pid_ = -1;
};

}  // namespace builder_test
