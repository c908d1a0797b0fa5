// bench/plm_roots_bench.cpp - the search for PLM roots under a node, against a plain depth-first
// walk.
//
// Over trees of 10,000, 100,000 and 1,000,000 navigator nodes (PLM components
// of a product structure, ten children each, no PLM root, so every node is
// visited), with the journal off: the cost per visited node should stay flat,
// and under 1.5 times a plain recursive walk over the same host objects that
// makes the same two platform calls per node (an attribute read, a children
// query) directly, timed in the same run. Each run ends with a table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include "bench/support/bench_main.h"
#include "bench/support/structure_trees.h"
#include "bench/support/timing.h"
#include "host/structure/structure_scene.h"
#include "platform/base_unknown.h"
#include "platform/navigator_tree.h"
#include "platform/zyn_collections.h"
#include "public/qxr_nav_utilities.h"

namespace {

using zynbench::Clock;
constexpr int kFanOut = 10;

// The plain walk: the same two calls per node, the same rule at PLM roots.
std::int64_t PlainWalk(ZYNBaseUnknown* node, const ZYNString& isRoot) {
  std::int64_t visited = 1;
  void* itf = nullptr;
  node->QueryInterface(IID_ZYNIQXRNavObjAttrRead, &itf);
  auto* attributes = static_cast<ZYNIQXRNavObjAttrRead*>(itf);
  ZYNUnicodeString value;
  const bool marked = SUCCEEDED(attributes->GetAttrValue(isRoot, value)) && value == "1";
  attributes->Release();
  if (marked) return visited;
  itf = nullptr;
  node->QueryInterface(IID_ZYNINavigateObject, &itf);
  auto* navigation = static_cast<ZYNINavigateObject*>(itf);
  const std::unique_ptr<ZYNListValZYNBaseUnknown_var> children(navigation->GetChildNodes());
  for (int i = 1; i <= children->Size(); ++i) visited += PlainWalk((*children)[i].Get(), isRoot);
  navigation->Release();
  return visited;
}

struct Figures {
  double search = 0;  // ns per visited node
  double plain = 0;
};

std::map<std::int64_t, Figures>& Results() {
  static std::map<std::int64_t, Figures> results;
  return results;
}

void BM_GetListOfPLMRootsFromNode(benchmark::State& state) {
  const std::int64_t nodes = state.range(0);
  Figures figures;
  {
    zynhost::scene::StructureScene scene;
    ZYNBaseUnknown* top = zynbench::BuildTree(scene, nodes, kFanOut).top;
    std::size_t rounds = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
      ZYNListValZYNBaseUnknown_var roots;
      ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(top, roots);
      if (roots.Size() != 0) {
        state.SkipWithError("a tree without PLM roots gave some");
        break;
      }
      ++rounds;
    }
    if (rounds == 0) return;
    figures.search = zynbench::NsPerItem(Clock::now() - start, rounds, nodes);

    const ZYNString isRoot("IsRoot");
    const auto plainStart = Clock::now();
    for (std::size_t i = 0; i < rounds; ++i) {
      if (PlainWalk(top, isRoot) != nodes) {
        state.SkipWithError("the plain walk missed nodes");
        return;
      }
    }
    figures.plain = zynbench::NsPerItem(Clock::now() - plainStart, rounds, nodes);
  }
  Results()[nodes] = figures;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * nodes);
  state.counters["ns_per_node"] = figures.search;
  state.counters["x_plain"] = figures.search / figures.plain;
}
BENCHMARK(BM_GetListOfPLMRootsFromNode)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

void PrintTable() {
  std::printf("\n%10s %14s %14s %10s\n", "nodes", "search ns", "plain ns", "x plain");
  for (const auto& [nodes, f] : Results()) {
    std::printf("%10lld %14.1f %14.1f %10.2f\n", static_cast<long long>(nodes), f.search, f.plain,
                f.search / f.plain);
  }
  std::printf("goal: flat cost per visited node, under 1.5 times the plain walk\n");
}

}  // namespace

int main(int argc, char** argv) { return zynbench::RunBenchmarks(argc, argv, PrintTable); }
