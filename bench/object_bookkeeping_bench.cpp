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
