// Writes one set of resources into a copy of the template module with our updater and,
// under Windows, with the system's BeginUpdateResourceW / UpdateResourceW /
// EndUpdateResourceW, and copies a file of the result's size, timing each several times
// in one run.
//
//   resupdate_benchmark [--mode all|ours|system|copy] [--count N] [--max-kb K] [--names]
//                       [--repeat N] [--folder F]
//
// By default the resources are PNG-sized (2 to K KB) under ids 1 to N. --max-kb 0 makes
// them 16 bytes each, so that the time is the tree's and not the copying; --names stores
// them under names (RES1, RES2, ...) instead of ids, in the same order. The native build
// has no system updater and copies with the C++ library.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/resupdate/res_update.h"
#include "tests/support/wide_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// One resource to write. Name() gives the name argument that both updaters take: the id through
// ResourceIdArg when `name` is empty, else the name's own characters, which stay valid only while
// this Resource lives unchanged.
struct Resource {
  std::wstring name;  // empty: stored under `id`
  std::uint32_t id;
  Bytes bytes;
  const wchar_t* Name() const { return name.empty() ? resupdate::ResourceIdArg(id) : name.c_str(); }
};

// Draws every size and byte from one xorshift generator with a fixed seed, so each run and each
// mode writes exactly the same set. Ids run 1 to `count`; under --names the same numbers follow
// "RES", so RES1 comes first.
std::vector<Resource> MakeResources(int count, int maxKb, bool named) {
  std::vector<Resource> set;
  std::uint32_t x = 12345;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (int i = 0; i < count; ++i) {
    // With maxKb 0 each resource is 16 bytes. Otherwise the size is 2048 plus next() modulo
    // (maxKb*1024 - 2048 + 1), which gives 2048 to maxKb*1024 inclusive. For example, maxKb 60
    // gives 2048 to 61440. main raises 1 and 2 to 3, which keeps the span positive.
    const std::size_t size = maxKb == 0 ? 16 : 2048 + next() % (maxKb * 1024 - 2048 + 1);
    Bytes b(size);
    // Each byte is the low byte of a fresh draw, so the data does not repeat in short runs.
    for (auto& v : b) v = static_cast<std::uint8_t>(next());
    const auto id = static_cast<std::uint32_t>(i + 1);
    set.push_back({named ? L"RES" + std::to_wstring(id) : std::wstring(), id, std::move(b)});
  }
  return set;
}

// Seconds on the steady clock as a double; callers only ever subtract two of these, so the clock's
// epoch never matters.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Replaces any existing target, so each repeat starts from a fresh template. The native branch
// reports failure through `error` and the return value rather than by throwing.
bool CopyModule(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  return CopyFileW(from.wstring().c_str(), to.wstring().c_str(), FALSE) != 0;
#else
  std::error_code error;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
#endif
}

// Where the time of one of our updates goes.
struct Phases {
  // Each successful WithOurs call pushes one value to each list. A failed call pushes none, so the
  // three lists always have the same length.
  std::vector<double> begin, updates, end;
};

// Times Begin, all the updates, and End separately, and returns their total in seconds, or -1 at
// the first failing call. Every resource goes under type 10 and language 1049, which matches the
// RT_RCDATA / 1049 of the system run.
double WithOurs(const fs::path& path, const std::vector<Resource>& set, Phases& phases) {
  const double t0 = Now();
  resupdate::TResUpdateHandle* h =
      resupdate::BeginResourceUpdate(testsupport::WidePath(path).c_str(), resupdate::kResFalse);
  if (!h) return -1;
  const double t1 = Now();
  for (const Resource& r : set)
    if (!resupdate::UpdateResourceEntry(h, resupdate::ResourceIdArg(10), r.Name(), 1049, r.bytes.data(),
                                        static_cast<std::uint32_t>(r.bytes.size())))
      return -1;
  const double t2 = Now();
  if (!resupdate::EndResourceUpdate(h, resupdate::kResFalse)) return -1;
  const double t3 = Now();
  phases.begin.push_back(t1 - t0);
  phases.updates.push_back(t2 - t1);
  phases.end.push_back(t3 - t2);
  return t3 - t0;
}

#ifdef _WIN32
// Writes the same set through the Windows API and returns only the total. The const_cast is needed
// because UpdateResourceW takes a non-const data pointer.
double WithSystem(const fs::path& path, const std::vector<Resource>& set) {
  const double t0 = Now();
  HANDLE h = BeginUpdateResourceW(path.wstring().c_str(), FALSE);
  if (!h) return -1;
  for (const Resource& r : set)
    if (!UpdateResourceW(h, RT_RCDATA, r.Name(), 1049, const_cast<std::uint8_t*>(r.bytes.data()),
                         static_cast<DWORD>(r.bytes.size())))
      return -1;
  if (!EndUpdateResourceW(h, FALSE)) return -1;
  return Now() - t0;
}
#endif

// Copies the module our updater just wrote, which gives a baseline of the same file size as its
// output.
double WithCopy(const fs::path& from, const fs::path& to) {
  const double t0 = Now();
  if (!CopyModule(from, to)) return -1;
  return Now() - t0;
}

// Returns -1 when the file cannot be sized, for example when the mode never wrote it; row then
// leaves out the size.
long long FileSize(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? -1 : static_cast<long long>(size);
}

// For an even count this takes the upper of the two middle values: four sorted times give v[2]. An
// empty list gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = "all";
  fs::path folder = ".";
  int count = 3000, repeat = 5, maxKb = 60;
  bool named = false;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--names") {
      named = true;
      continue;
    }
    // A key with no value after it ends parsing. An unknown key still consumes the next argument
    // as its value.
    if (i + 1 == argc) break;
    const char* value = argv[++i];
    if (key == "--mode") mode = value;
    if (key == "--count") count = std::atoi(value);
    if (key == "--repeat") repeat = std::atoi(value);
    if (key == "--folder") folder = value;
    // atoi turns text that is not a number into 0, so it selects the 16-byte resources. Values 1
    // and 2 become 3 to keep MakeResources' size range valid.
    if (key == "--max-kb") maxKb = std::atoi(value) == 0 ? 0 : std::max(3, std::atoi(value));
  }
  // Without names each resource needs its own 16-bit id, and ids start at 1.
  if (!named && count > 0xFFFF) return std::puts("ids go up to 65535: use --names for more"), 2;
  const fs::path templatePath = RESUPDATE_TEMPLATE;
  const std::vector<Resource> set = MakeResources(count, maxKb, named);
  // `above` counts the resources larger than resupdate::kMaxInMemoryLeafSize, which the line below
  // prints as 32 KB.
  long long total = 0, above = 0;
  for (const Resource& r : set) {
    total += static_cast<long long>(r.bytes.size());
    above += r.bytes.size() > resupdate::kMaxInMemoryLeafSize;
  }
  std::printf("%d resources under %s, %.1f MB, %lld above 32 KB\n", count, named ? "names" : "ids",
              total / 1048576.0, above);

  const fs::path ours = folder / "bench_ours.dll", system = folder / "bench_system.dll",
                 copy = folder / "bench_copy.dll";
  std::vector<double> tOurs, tSystem, tCopy;
  Phases phases;
  for (int r = 0; r < repeat; ++r) {
    // "copy" mode runs our updater too, because WithCopy copies the file that our run has just
    // written.
    if (mode == "all" || mode == "ours" || mode == "copy") {
      if (!CopyModule(templatePath, ours)) return 2;
      tOurs.push_back(WithOurs(ours, set, phases));
    }
#ifdef _WIN32
    if (mode == "all" || mode == "system") {
      if (!CopyModule(templatePath, system)) return 2;
      tSystem.push_back(WithSystem(system, set));
    }
#endif
    if (mode == "all" || mode == "copy") tCopy.push_back(WithCopy(ours, copy));
  }
  // Failures are checked only after every repeat, and a single failed run fails the whole
  // benchmark.
  for (double t : tOurs)
    if (t < 0) return std::puts("our updater failed"), 1;
  for (double t : tSystem)
    if (t < 0) return std::puts("the system's updater failed"), 1;
  auto row = [](const char* what, const std::vector<double>& t, long long size) {
    if (t.empty()) return;
    // All times are printed in milliseconds. The size is that of the last file written.
    std::printf("%-7s median %8.1f ms  min %8.1f  max %8.1f", what, Median(t) * 1000,
                *std::min_element(t.begin(), t.end()) * 1000, *std::max_element(t.begin(), t.end()) * 1000);
    if (size >= 0) std::printf("  (%lld bytes)", size);
    std::printf("\n");
  };
  row("ours", tOurs, FileSize(ours));
  row("system", tSystem, FileSize(system));
  row("copy", tCopy, -1);
  if (!tOurs.empty())
    std::printf("ours:   Begin %.2f ms, %d updates %.2f ms, End %.2f ms (medians)\n",
                Median(phases.begin) * 1000, count, Median(phases.updates) * 1000, Median(phases.end) * 1000);
  // A ratio above 1 means our updater took less time than the system's.
  if (!tOurs.empty() && !tSystem.empty())
    std::printf("system / ours: %.2f\n", Median(tSystem) / Median(tOurs));
  if (!tOurs.empty() && !tCopy.empty()) std::printf("ours / copy:   %.2f\n", Median(tOurs) / Median(tCopy));
  return 0;
}
