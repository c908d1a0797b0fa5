// bench/root_path_for_open_bench.cpp - the root path for opening, with every selected path under
// the root.
//
// The editor's active path has 5 elements; each selected path has 20, the
// first 5 of them the root's, so that every selected path is cloned-against
// and tested in full. For 100, 1,000 and 10,000 selected paths, with the trace
// and the journal off, the cost per selected path should stay flat (linear
// in the selection). Each run ends with a table of the cost per selected path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "bench/support/bench_main.h"
#include "bench/support/timing.h"
#include "host/frame/frame_scene.h"
#include "platform/frame.h"
#include "platform/path_element.h"
#include "public/qxr_nav_utilities.h"

namespace {

constexpr std::size_t kRootDepth = 5;
constexpr std::size_t kSelectedDepth = 20;

std::map<std::size_t, double>& Results() {  // ns per selected path
  static std::map<std::size_t, double> results;
  return results;
}

void BM_GetQXRNavRootPathForOpen(benchmark::State& state) {
  const auto selected = static_cast<std::size_t>(state.range(0));
  double nsPerSelected = 0;
  {
    zynhost::scene::FrameScene scene;
    zynhost::scene::Elements root;
    for (std::size_t i = 0; i < kRootDepth; ++i) root.push_back(scene.Object("root"));
    ZYNFrmEditor* editor = scene.Editor(root);
    for (std::size_t s = 0; s < selected; ++s) {
      zynhost::scene::Elements path = root;
      while (path.size() < kSelectedDepth) path.push_back(scene.Object("below"));
      scene.Select(editor, path);
    }
    ZYNPathElement rootPath(nullptr);

    std::size_t rounds = 0;
    const auto start = zynbench::Clock::now();
    for (auto _ : state) {
      if (ZYNQXRNavUtilities::GetQXRNavRootPathForOpen(rootPath, editor) != S_OK ||
          rootPath.GetSize() != static_cast<int>(kRootDepth)) {
        state.SkipWithError("the editor's path was not the root");
        break;
      }
      ++rounds;
    }
    if (rounds == 0) return;
    nsPerSelected = zynbench::NsPerItem(zynbench::Clock::now() - start, rounds, selected);
  }
  Results()[selected] = nsPerSelected;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(selected));
  state.counters["ns_per_selected"] = nsPerSelected;
}
BENCHMARK(BM_GetQXRNavRootPathForOpen)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void PrintTable() {
  std::printf("\n%10s %18s\n", "selected", "ns per selected");
  for (const auto& [selected, ns] : Results()) std::printf("%10zu %18.1f\n", selected, ns);
  if (Results().count(100) != 0 && Results().count(10000) != 0) {
    std::printf("10,000 selected cost %.2f times 100 per selected path (linear: about 1)\n",
                Results().at(10000) / Results().at(100));
  }
}

}  // namespace

int main(int argc, char** argv) { return zynbench::RunBenchmarks(argc, argv, PrintTable); }
