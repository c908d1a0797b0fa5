// bench/object_bookkeeping_bench.cpp - the host's cost of keeping objects: building, searching and
// tearing down a chain of a million PLM components.
//
// The chain R0 -> I1 -> R1 -> ... -> I1000000 -> R1000000 (one instance of
// the next reference under each reference, the last instance a PLM root) is
// what the million-node test of the PLM-root search walks. One round builds
// it through the control side, searches it with GetListOfPLMRootsFromNode
// (the library's share), and destroys the scene; almost all of the round is
// the host's own bookkeeping of the two million components it creates and
// gives up. The journal is off. The counters give each phase in seconds;
// bench/compare_revisions runs this program built from two revisions side by
// side.
//
// What the records in front of objects buy (the class allocator's block
// holds the object's record before the object; no_records_in_front.patch
// takes every record from the registry instead), seconds, min / median / max
// of 9 runs each on cores 10 to 14 of the shared machine, with this command (one line):
//
//   taskset -c 10-14 bench/compare_revisions --runs 9
//       --patch bench/machinery/no_records_in_front.patch object_bookkeeping_bench
//
// teardown 0.826 / 0.944 / 1.193 with them, 0.960 / 1.040 / 1.194 without
// (1.10 times); building 3.92 / 4.35 / 4.65 against 4.35 / 4.47 / 5.30
// (1.03 times); the whole round 5.53 / 6.19 / 6.39 against 6.14 / 6.30 /
// 7.21 (1.02 times). Two other series (of 7 and 9) gave teardown 1.23 and
// 1.14 times, building 1.18 and 1.00, the round 1.22 and 1.03. The search
// alone is a little faster without them in all three (0.93 to 0.98 times:
// 0.689 / 0.786 / 0.890 with them, 0.705 / 0.768 / 1.009 without here).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/bench_main.h"
#include "bench/support/structure_trees.h"
#include "bench/support/timing.h"
#include "host/structure/structure_scene.h"
#include "platform/zyn_collections.h"
#include "public/qxr_nav_utilities.h"

namespace {

using zynbench::Clock;
using zynbench::Seconds;

void BM_MillionNodeChain(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  double build = 0;
  double search = 0;
  double teardown = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto scene = std::make_unique<zynhost::scene::StructureScene>();
    const zynbench::BuiltTree chain = zynbench::BuildTree(*scene, depth + 1, 1);
    scene->MarkPLMRoot(chain.lastInstance);
    const auto built = Clock::now();
    {
      ZYNListValZYNBaseUnknown_var roots;
      ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(chain.top, roots);
      if (roots.Size() != 1 || roots[1].Get() != chain.lastInstance) {
        state.SkipWithError("the search did not find the one PLM root at the end");
        return;
      }
    }
    const auto searched = Clock::now();
    scene.reset();
    const auto end = Clock::now();
    build += Seconds(built - start);
    search += Seconds(searched - built);
    teardown += Seconds(end - searched);
  }
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["build_s"] = build / rounds;
  state.counters["search_s"] = search / rounds;
  state.counters["teardown_s"] = teardown / rounds;
  state.counters["total_s"] = (build + search + teardown) / rounds;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * depth);
}
BENCHMARK(BM_MillionNodeChain)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return zynbench::RunBenchmarks(argc, argv); }
