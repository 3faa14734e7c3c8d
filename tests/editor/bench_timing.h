#pragma once
// Timing for the editor's Windows benchmarks: a step run many times, its median,
// minimum and maximum in milliseconds.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace benchtiming {

inline double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

struct TTiming {
  double Median, Min, Max;
};

inline TTiming Summary(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms.back()};
}

// Runs `step` `warmUps` times untimed, then `runs` times timed; GDI's queue is flushed
// inside each timed run.
inline TTiming Time(int runs, const std::function<void()>& step, int warmUps = 5) {
  for (int i = 0; i < warmUps; ++i) step();
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const double t0 = Now();
    step();
    GdiFlush();
    ms.push_back((Now() - t0) * 1000.0);
  }
  return Summary(std::move(ms));
}

}  // namespace benchtiming
