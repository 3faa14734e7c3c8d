// Writes one set of resources (PNG-sized files of 2 to 60 KB) into a copy of the
// template module with our updater and with the system's BeginUpdateResourceW /
// UpdateResourceW / EndUpdateResourceW, and copies a file of the result's size, timing
// each several times in one run.
//
//   resupdate_benchmark [--mode all|ours|system|copy] [--count N] [--max-kb K] [--repeat N]
//                       [--folder F]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/resupdate/res_update.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<Bytes> MakeResources(int count, int maxKb) {
  std::vector<Bytes> set;
  std::uint32_t x = 12345;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (int i = 0; i < count; ++i) {
    Bytes b(2048 + next() % (maxKb * 1024 - 2048 + 1));
    for (auto& v : b) v = static_cast<std::uint8_t>(next());
    set.push_back(std::move(b));
  }
  return set;
}

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

bool Fresh(const std::wstring& templatePath, const std::wstring& out) {
  return CopyFileW(templatePath.c_str(), out.c_str(), FALSE) != 0;
}

double WithOurs(const std::wstring& path, const std::vector<Bytes>& set) {
  const double t0 = Now();
  resupdate::TResUpdateHandle* h = resupdate::BeginResourceUpdate(path.c_str(), resupdate::kResFalse);
  if (!h) return -1;
  for (std::size_t i = 0; i < set.size(); ++i)
    if (!resupdate::UpdateResourceEntry(h, resupdate::ResourceIdArg(10), resupdate::ResourceIdArg(i + 1),
                                        1049, set[i].data(), static_cast<std::uint32_t>(set[i].size())))
      return -1;
  if (!resupdate::EndResourceUpdate(h, resupdate::kResFalse)) return -1;
  return Now() - t0;
}

double WithSystem(const std::wstring& path, const std::vector<Bytes>& set) {
  const double t0 = Now();
  HANDLE h = BeginUpdateResourceW(path.c_str(), FALSE);
  if (!h) return -1;
  for (std::size_t i = 0; i < set.size(); ++i)
    if (!UpdateResourceW(h, RT_RCDATA, MAKEINTRESOURCEW(i + 1), 1049,
                         const_cast<std::uint8_t*>(set[i].data()), static_cast<DWORD>(set[i].size())))
      return -1;
  if (!EndUpdateResourceW(h, FALSE)) return -1;
  return Now() - t0;
}

double WithCopy(const std::wstring& from, const std::wstring& to) {
  const double t0 = Now();
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return -1;
  return Now() - t0;
}

long long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return -1;
  return (static_cast<long long>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring mode = L"all", folder = L".";
  int count = 3000, repeat = 5, maxKb = 60;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::wstring key = argv[i];
    if (key == L"--mode") mode = argv[i + 1];
    if (key == L"--count") count = _wtoi(argv[i + 1]);
    if (key == L"--repeat") repeat = _wtoi(argv[i + 1]);
    if (key == L"--folder") folder = argv[i + 1];
    if (key == L"--max-kb") maxKb = std::max(3, _wtoi(argv[i + 1]));
  }
  const std::wstring templatePath = L"" RESUPDATE_TEMPLATE_W;
  const std::vector<Bytes> set = MakeResources(count, maxKb);
  long long total = 0, above = 0;
  for (const Bytes& b : set) {
    total += static_cast<long long>(b.size());
    above += b.size() > resupdate::kMaxInMemoryLeafSize;
  }
  std::printf("%d resources, %.1f MB, %lld above 32 KB\n", count, total / 1048576.0, above);

  const std::wstring ours = folder + L"\\bench_ours.dll", system = folder + L"\\bench_system.dll",
                     copy = folder + L"\\bench_copy.dll";
  std::vector<double> tOurs, tSystem, tCopy;
  for (int r = 0; r < repeat; ++r) {
    if (mode == L"all" || mode == L"ours" || mode == L"copy") {
      if (!Fresh(templatePath, ours)) return 2;
      tOurs.push_back(WithOurs(ours, set));
    }
    if (mode == L"all" || mode == L"system") {
      if (!Fresh(templatePath, system)) return 2;
      tSystem.push_back(WithSystem(system, set));
    }
    if (mode == L"all" || mode == L"copy") tCopy.push_back(WithCopy(ours, copy));
  }
  for (double t : tOurs)
    if (t < 0) return std::puts("our updater failed"), 1;
  for (double t : tSystem)
    if (t < 0) return std::puts("the system's updater failed"), 1;
  auto row = [](const char* what, const std::vector<double>& t, long long size) {
    if (t.empty()) return;
    std::printf("%-7s median %8.1f ms  min %8.1f  max %8.1f", what, Median(t) * 1000,
                *std::min_element(t.begin(), t.end()) * 1000, *std::max_element(t.begin(), t.end()) * 1000);
    if (size >= 0) std::printf("  (%lld bytes)", size);
    std::printf("\n");
  };
  row("ours", tOurs, FileSize(ours));
  row("system", tSystem, FileSize(system));
  row("copy", tCopy, -1);
  if (!tOurs.empty() && !tSystem.empty())
    std::printf("system / ours: %.2f\n", Median(tSystem) / Median(tOurs));
  if (!tOurs.empty() && !tCopy.empty()) std::printf("ours / copy:   %.2f\n", Median(tOurs) / Median(tCopy));
  return 0;
}
