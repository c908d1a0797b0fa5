// bench/support/bench_main.cpp - runs a benchmark program's benchmarks on a quiet host.
#include "bench/support/bench_main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/control/control.h"

namespace zynbench {

int RunBenchmarks(int argc, char** argv, const std::function<void()>& afterRun) {
  ::unsetenv("ZYNHOST_TRACE");  // the trace off: its calls must format nothing
  zynhost::control::Reset();    // journal off, trace capture off, no faults

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (afterRun) afterRun();

  const std::string leaks = zynhost::control::LeakReport();
  if (!leaks.empty()) std::fprintf(stderr, "leaked:\n%s", leaks.c_str());
  return leaks.empty() ? 0 : 1;
}

}  // namespace zynbench
