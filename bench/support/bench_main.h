// bench/support/bench_main.h - the shared body of every benchmark program's main.
//
// Every program runs its benchmarks on a quiet host (journal off, trace off,
// no faults), may then print its own table, and fails (exit status 1) when the
// host still holds an object afterwards, listing the survivors on standard
// error: a benchmark that leaks measures something other than it claims.
#ifndef ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_BENCH_MAIN_H
#define ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_BENCH_MAIN_H

#include <functional>

namespace zynbench {

// Runs the benchmarks the command line selects (1 on an argument Google
// Benchmark does not know), then `afterRun` (the program's table, and giving
// up whatever the benchmarks kept for the whole run), then the leak check.
int RunBenchmarks(int argc, char** argv, const std::function<void()>& afterRun = nullptr);

}  // namespace zynbench

#endif  // ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_BENCH_MAIN_H
