// bench/path_inclusion_bench.cpp - the path inclusion test on two equal paths, against plain loops
// over vectors.
//
// For 10, 1,000 and 100,000 elements, with the trace and the journal off: the
// cost per element should stay flat, and under 4 times a plain loop comparing
// two std::vector of the same pointers, timed in the same run. A second
// baseline compares the same pairs through IsEqual, the platform's own test
// of two objects, which the inclusion test cannot do without. Each run ends
// with a table of both ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "bench/support/bench_main.h"
#include "bench/support/timing.h"
#include "host/frame/frame_scene.h"
#include "platform/path_element.h"
#include "public/qxr_nav_utilities.h"

namespace {

using zynbench::Clock;
using zynbench::NsPerItem;

// Whether `root` is the beginning of `path`, pointer by pointer.
bool PlainPrefix(const std::vector<ZYNBaseUnknown*>& root,
                 const std::vector<ZYNBaseUnknown*>& path) {
  if (root.size() > path.size()) return false;
  for (std::size_t i = 0; i < root.size(); ++i) {
    if (root[i] != path[i]) return false;
  }
  return true;
}

// The same, object by object through IsEqual.
bool EqualPrefix(const std::vector<ZYNBaseUnknown*>& root,
                 const std::vector<ZYNBaseUnknown*>& path) {
  if (root.size() > path.size()) return false;
  for (std::size_t i = 0; i < root.size(); ++i) {
    if (root[i]->IsEqual(path[i]) == 0) return false;
  }
  return true;
}

struct Figures {
  double inclusion = 0;  // ns per element
  double plain = 0;
  double isEqual = 0;
};

std::map<std::size_t, Figures>& Results() {
  static std::map<std::size_t, Figures> results;
  return results;
}

template <class F>
double TimeRounds(std::size_t rounds, std::size_t elements, F&& round) {
  const auto start = Clock::now();
  for (std::size_t i = 0; i < rounds; ++i) {
    benchmark::ClobberMemory();  // no hoisting of the loop-invariant comparison
    benchmark::DoNotOptimize(round());
  }
  return NsPerItem(Clock::now() - start, rounds, elements);
}

void BM_IsPathIncludedIn(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  Figures figures;
  {
    zynhost::scene::FrameScene scene;
    zynhost::scene::Elements elements;
    std::vector<ZYNBaseUnknown*> pointers;
    for (std::size_t i = 0; i < count; ++i) {
      ZYNBaseUnknown* object = scene.Object("element");
      elements.push_back(object);
      pointers.push_back(object);
    }
    ZYNPathElement* root = scene.Path(elements);
    ZYNPathElement* path = scene.Path(elements);
    const std::vector<ZYNBaseUnknown*> rootPointers = pointers;

    std::size_t rounds = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
      if (ZYNQXRNavUtilities::IsPathIncludedIn(root, path) != S_OK) {
        state.SkipWithError("equal paths were not found included");
        break;
      }
      ++rounds;
    }
    if (rounds == 0) return;
    figures.inclusion = NsPerItem(Clock::now() - start, rounds, count);

    // The baselines, in the same run and over as many elements.
    figures.plain = TimeRounds(rounds, count, [&] { return PlainPrefix(rootPointers, pointers); });
    figures.isEqual =
        TimeRounds(rounds, count, [&] { return EqualPrefix(rootPointers, pointers); });
  }
  Results()[count] = figures;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(count));
  state.counters["ns_per_element"] = figures.inclusion;
  state.counters["x_plain"] = figures.inclusion / figures.plain;
  state.counters["x_isequal"] = figures.inclusion / figures.isEqual;
}
BENCHMARK(BM_IsPathIncludedIn)->Arg(10)->Arg(1000)->Arg(100000);

void PrintTable() {
  std::printf("\n%10s %14s %14s %14s %10s %12s\n", "elements", "inclusion ns", "plain ns",
              "IsEqual ns", "x plain", "x IsEqual");
  for (const auto& [count, f] : Results()) {
    std::printf("%10zu %14.2f %14.2f %14.2f %10.2f %12.2f\n", count, f.inclusion, f.plain,
                f.isEqual, f.inclusion / f.plain, f.inclusion / f.isEqual);
  }
  std::printf("goal: flat cost per element, under 4 times the plain loop\n");
}

}  // namespace

int main(int argc, char** argv) { return zynbench::RunBenchmarks(argc, argv, PrintTable); }
