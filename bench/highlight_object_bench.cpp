// bench/highlight_object_bench.cpp - cross-highlight requests over a navigator tree of 100,000
// occurrences.
//
// The requested objects are instances that each have 10 occurrences at depth
// 10; 10, 100 and 1,000 of them give 100, 1,000 and 10,000 paths per call,
// and the cost per path should stay flat. The share of that cost spent in the
// library's own code is measured against a baseline, in the same run, that
// makes the same platform calls in the same order with nothing around them
// (query, lookup, occurrences, parents, UI nodes, the editor's path, path
// building and the selection set): what the library adds is the rest. The two
// are timed alternately, the fastest round of each counting.
// The journal is off. Each run ends with a table.
//
// What the records in front of objects buy (a query reads the record beside
// the object; no_records_in_front.patch takes every record from the
// registry instead), ns per path, min / median / max of 9 runs each on cores
// 10 to 14 of the shared machine, with this command (one line):
//
//   taskset -c 10-14 bench/compare_revisions --runs 9
//       --patch bench/machinery/no_records_in_front.patch highlight_object_bench
//       -- '--benchmark_filter=BM_HighlightObject/1000$'
//
// at 10,000 paths 833.4 / 850.4 / 981 with them, 889.5 / 932.3 / 1,066
// without (1.10 times; 1.08 and 1.09 in series of 7 and 11). At 100 and 1,000
// paths (7 runs) the two are alike within the noise: 784.9 and 841.4 median
// with them, 762.4 and 822.9 without.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_main.h"
#include "bench/support/timing.h"
#include "host/frame/frame_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/frame.h"
#include "platform/frame_interfaces.h"
#include "platform/navigator_tree.h"
#include "platform/path_element.h"
#include "platform/x_manager.h"
#include "platform/zyn_collections.h"
#include "public/imm_x_manager_adapter.h"

namespace {

using zynbench::Clock;
constexpr int kRequested = 1000;  // instances with 10 occurrences each, at depth 10
constexpr int kChain = 9;         // the references down to the ten parents at depth 9
constexpr int kFillerBranches = 300;
constexpr int kFillerLeaves = 299;  // 300 * 299 filler occurrences bring the tree to 100,000

struct Navigator {
  zynhost::scene::FrameScene frame;
  zynhost::scene::StructureScene scene;
  ZYNBaseUnknown* tree = nullptr;
  ZYNFrmEditor* editor = nullptr;
  ZYNEImmXManagerAdapter* adapter = nullptr;
  std::vector<ZYNBaseUnknown*> requested;  // the instances to highlight
  std::size_t occurrences = 0;

  Navigator() {
    // C0 -> C1 -> ... -> C8 holds ten instances of P; P holds the requested
    // instances (each of the leaf reference L); C0 also holds the filler.
    std::vector<ZYNBaseUnknown*> chain;
    for (int level = 0; level < kChain; ++level) {
      chain.push_back(scene.Reference("C" + std::to_string(level)));
      if (level > 0) scene.Instance(chain[level - 1], chain[level]);
    }
    ZYNBaseUnknown* parent = scene.Reference("P");
    for (int i = 0; i < 10; ++i) scene.Instance(chain.back(), parent);
    ZYNBaseUnknown* leaf = scene.Reference("L");
    for (int i = 0; i < kRequested; ++i) requested.push_back(scene.Instance(parent, leaf));
    ZYNBaseUnknown* filler = scene.Reference("F");
    ZYNBaseUnknown* branch = scene.Reference("G");
    ZYNBaseUnknown* twig = scene.Reference("H");
    scene.Instance(chain.front(), filler);
    for (int i = 0; i < kFillerBranches; ++i) scene.Instance(filler, branch);
    for (int i = 0; i < kFillerLeaves; ++i) scene.Instance(branch, twig);

    tree = scene.Tree("Navigator");
    scene.Folder(tree, "Products");
    scene.Open(tree, chain.front());
    occurrences = scene.OccurrenceCount(tree);

    editor = frame.Editor({frame.Object("T"), chain.front()});
    frame.AddEditorSide(tree, editor);
    adapter = new ZYNEImmXManagerAdapter;
    scene.Bind(tree, adapter, IID_ZYNIVpdmXManager, static_cast<ZYNIVpdmXManager*>(adapter));
  }
};

// The request for the first `count` requested instances.
struct Request {
  std::vector<std::unique_ptr<ZYNRawCollPV>> entries;
  ZYNRawCollPV request;

  Request(const std::vector<ZYNBaseUnknown*>& objects, int count) {
    for (int i = 0; i < count; ++i) {
      auto& entry = entries.emplace_back(std::make_unique<ZYNRawCollPV>());
      entry->Append(objects[static_cast<std::size_t>(i)]);
      request.Append(entry.get());
    }
  }
};

// The platform calls HighlightObject makes, in its order, without the library.
void PlatformOnly(const Navigator& navigator, const ZYNRawCollPV& request) {
  ZYNIEditor_var editorSide(navigator.tree);
  ZYNFrmEditor* editor = editorSide->GetFrmEditor();
  ZYNCSO* selection = editor->GetCSO();
  selection->Empty(1);
  ZYNFrmLayout::GetCurrentLayout();
  void* itf = nullptr;
  navigator.adapter->QueryInterface(IID_ZYNIQXRNavTOS, &itf);
  ZYNBaseUnknown_var root(static_cast<ZYNIQXRNavTOS*>(itf));
  static_cast<ZYNIQXRNavTOS*>(itf)->Release();
  root->QueryInterface(IID_ZYNIQXRNavTOS, &itf);
  auto* tree = static_cast<ZYNIQXRNavTOS*>(itf);
  for (int j = 1; j <= request.Size(); ++j) {
    const auto* entry = static_cast<const ZYNRawCollPV*>(request[j]);
    ZYNBaseUnknown* navigate = nullptr;
    tree->GetNavigateObject(static_cast<ZYNBaseUnknown*>((*entry)[entry->Size()]), navigate);
    ZYNListPtrZYNIImmOccurrenceNavigate occurrences;
    ZYNIImmInstanceNavigate_var(navigate)->GetOccurrences(occurrences);
    for (int k = 1; k <= occurrences.Size(); ++k) {
      auto* occurrence = static_cast<ZYNIImmOccurrenceNavigate*>(occurrences[k]);
      ZYNBaseUnknown_var handle(occurrence);
      ZYNBaseUnknown* topmost = handle->GetImpl(0);
      auto* path = new (nullptr, nullptr, 0) ZYNPathElement(topmost);
      ZYNIImmOccurrenceNavigate* parent = nullptr;
      ZYNIImmOccurrenceNavigate_var(topmost)->GetParentOccurrence(parent);
      while (parent != nullptr) {
        topmost = parent->GetImpl(0);
        path->AddFatherElement(parent, nullptr);
        ZYNIImmOccurrenceNavigate* above = nullptr;
        parent->GetParentOccurrence(above);
        parent->Release();
        parent = above;
      }
      for (ZYNIImmUITreeNode_var node = ZYNIImmUITreeNode_var(topmost)->GetParentNode();
           node != nullptr; node = node->GetParentNode()) {
        path->AddFatherElement(node->GetImpl(0), nullptr);
      }
      ZYNIEditor_var side(navigator.tree);
      ZYNPathElement active(side->GetFrmEditor()->GetActivePath());
      active.InitToTopElement();
      path->AddFatherElement(active.NextChildElement(), nullptr);
      selection->AddElement(path, 1);
      path->Release();
      occurrence->Release();
    }
    navigate->Release();
  }
  tree->Release();
}

struct Figures {
  double library = 0;  // ns per path
  double platform = 0;
};

std::map<int, Figures>& Results() {
  static std::map<int, Figures> results;
  return results;
}

Navigator& TheNavigator() {
  static auto* navigator = new Navigator;  // built once; given up at the end of main
  return *navigator;
}

void BM_HighlightObject(benchmark::State& state) {
  Navigator& navigator = TheNavigator();
  const int count = static_cast<int>(state.range(0));
  const Request request(navigator.requested, count);
  const int paths = count * 10;
  std::size_t rounds = 0;
  for (auto _ : state) {
    if (navigator.adapter->HighlightObject(request.request) != S_OK ||
        navigator.editor->GetCSO()->GetSize() != paths) {
      state.SkipWithError("the highlight did not give one path per occurrence");
      return;
    }
    ++rounds;
  }
  // The two, alternated round by round so that both meet the same machine;
  // the fastest round of each counts.
  Figures figures;
  figures.library = figures.platform = 1e300;
  const std::size_t pairs = std::max<std::size_t>(rounds, 5);
  for (std::size_t i = 0; i < pairs; ++i) {
    const auto libraryStart = Clock::now();
    navigator.adapter->HighlightObject(request.request);
    const auto platformStart = Clock::now();
    PlatformOnly(navigator, request.request);
    const auto end = Clock::now();
    figures.library =
        std::min(figures.library, zynbench::NsPerItem(platformStart - libraryStart, 1, paths));
    figures.platform =
        std::min(figures.platform, zynbench::NsPerItem(end - platformStart, 1, paths));
  }
  if (navigator.editor->GetCSO()->GetSize() != paths) {
    state.SkipWithError("the baseline did not give one path per occurrence");
    return;
  }
  Results()[paths] = figures;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * paths);
  state.counters["ns_per_path"] = figures.library;
  state.counters["library_share"] = (figures.library - figures.platform) / figures.library;
}
BENCHMARK(BM_HighlightObject)->Arg(10)->Arg(100)->Arg(kRequested)->Unit(benchmark::kMillisecond);

// The table, then the navigator given up before the leak check.
void PrintTableAndGiveUpTheNavigator() {
  std::printf("\nnavigator tree: %zu occurrences\n", TheNavigator().occurrences);
  std::printf("%8s %12s %14s %14s\n", "paths", "ns/path", "platform ns", "library share");
  for (const auto& [paths, f] : Results()) {
    std::printf("%8d %12.1f %14.1f %13.1f%%\n", paths, f.library, f.platform,
                100.0 * (f.library - f.platform) / f.library);
  }
  const auto& results = Results();
  if (results.contains(100) && results.contains(10 * kRequested)) {
    std::printf("cost per path at %d paths: %.2f times that at 100\n", 10 * kRequested,
                results.at(10 * kRequested).library / results.at(100).library);
  }
  std::printf("goal: flat cost per path, at 10,000 paths at most 1.3 times that at 100\n");
  delete &TheNavigator();
}

}  // namespace

int main(int argc, char** argv) {
  return zynbench::RunBenchmarks(argc, argv, PrintTableAndGiveUpTheNavigator);
}
