// bench/support/timing.h - the clock the benchmarks time their own baselines with, and its units.
//
// Google Benchmark times the loop body; a benchmark that also times a
// baseline in the same run (a plain loop, the platform's share) reads this
// clock around it and reports the figures as counters in these units.
#ifndef ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_TIMING_H
#define ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_TIMING_H

#include <chrono>
#include <cstddef>

namespace zynbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

// Nanoseconds per item of `rounds` rounds over `items` items each.
inline double NsPerItem(Clock::duration elapsed, std::size_t rounds, std::size_t items) {
  return std::chrono::duration<double, std::nano>(elapsed).count() /
         (static_cast<double>(rounds) * static_cast<double>(items));
}

}  // namespace zynbench

#endif  // ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_TIMING_H
