// bench/attribute_lists_bench.cpp - a list write followed by a read of the same list, against a
// plain join and split.
//
// For 1,000, 10,000 and 100,000 elements of 16 characters: the cost per
// element should stay flat (the 100,000 case under 12 times the 10,000 case)
// and the whole under 4 times a plain std::string join and split of the same
// elements. Each run ends with a table of both ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/support/bench_main.h"
#include "bench/support/settings_folder.h"
#include "bench/support/timing.h"
#include "platform/zyn_collections.h"
#include "public/plm_settings.h"

namespace {

constexpr std::size_t kElementLength = 16;

std::vector<std::string> Elements(std::size_t count) {
  std::vector<std::string> elements;
  elements.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string element = "element-" + std::to_string(i);
    // The prefix takes 8 of the 16 characters, leaving 8 for the index. The largest one used,
    // 99999, gives 13 characters, so the resize only pads and the elements stay distinct.
    element.resize(kElementLength, 'x');
    elements.push_back(std::move(element));
  }
  return elements;
}

// What the library's format does, with nothing but std::string.
std::size_t PlainJoinAndSplit(const std::vector<std::string>& elements) {
  std::string joined;
  for (const std::string& element : elements) {
    // The separator goes before each element, the first included, which is why the split starts at
    // offset 1.
    joined += '|';
    joined += element;
  }
  std::vector<std::string> pieces;
  std::size_t start = 1;
  // For "|a|b" (size 4), start goes 1, 3, 5 and the pieces are "a" and "b". The test is <= so that
  // an empty last element still gives a piece; an empty list joins to "" and gives none.
  while (start <= joined.size()) {
    const std::size_t end = joined.find('|', start);
    const std::size_t stop = end == std::string::npos ? joined.size() : end;
    pieces.emplace_back(joined, start, stop - start);
    start = stop + 1;
  }
  benchmark::DoNotOptimize(pieces.data());
  return pieces.size();
}

struct Figures {
  double libraryNsPerElement = 0;
  double plainNsPerElement = 0;
};
// Shared by the benchmark and PrintTable. Keyed by element count, so the table comes out in
// ascending size and a later run of the same size replaces the earlier figures.
std::map<std::size_t, Figures>& Results() {
  static std::map<std::size_t, Figures> results;
  return results;
}

void BM_ListWriteThenRead(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> elements = Elements(count);
  ZYNListValZYNString keys;
  keys.Append("Bench");
  keys.Append("List");
  ZYNListValZYNString values;
  for (const std::string& element : elements) values.Append(ZYNString(element.c_str()));
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("Bench", 1);
  ZYNListValZYNString readBack;

  std::size_t rounds = 0;
  const auto start = zynbench::Clock::now();
  for (auto _ : state) {
    // The same readBack serves every round, so the size test passes only if each read replaces the
    // list's contents instead of adding to them.
    if (settings->SetAttrsList(keys, values) != S_OK ||
        settings->GetAttrsList(keys, readBack) != S_OK ||
        static_cast<std::size_t>(readBack.Size()) != count) {
      state.SkipWithError("the list did not round-trip");
      // SkipWithError does not leave the loop by itself, so the break is needed.
      break;
    }
    ++rounds;
  }
  const auto elapsed = zynbench::Clock::now() - start;
  delete settings;

  // The plain baseline, in the same run.
  std::size_t plainRounds = 0;
  const auto plainStart = zynbench::Clock::now();
  // Three plain rounds per library round, and at least 3: 10 library rounds give 33. Each side is
  // divided by its own round count, so the figures stay comparable.
  while (plainRounds < rounds * 3 + 3) {
    benchmark::DoNotOptimize(PlainJoinAndSplit(elements));
    ++plainRounds;
  }
  const auto plainElapsed = zynbench::Clock::now() - plainStart;

  // With no completed round there is nothing to divide by, and no row is recorded.
  if (rounds == 0) return;
  Figures& figures = Results()[count];
  figures.libraryNsPerElement = zynbench::NsPerItem(elapsed, rounds, count);
  figures.plainNsPerElement = zynbench::NsPerItem(plainElapsed, plainRounds, count);
  state.SetItemsProcessed(static_cast<std::int64_t>(rounds * count));
  state.counters["ns_per_element"] = figures.libraryNsPerElement;
  state.counters["x_plain"] = figures.libraryNsPerElement / figures.plainNsPerElement;
}
BENCHMARK(BM_ListWriteThenRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void PrintTable() {
  const std::map<std::size_t, Figures>& results = Results();
  std::printf("\n%10s %14s %14s %10s\n", "elements", "library ns/el", "plain ns/el", "x plain");
  for (const auto& [count, figures] : results) {
    std::printf("%10zu %14.1f %14.1f %10.2f\n", count, figures.libraryNsPerElement,
                figures.plainNsPerElement, figures.libraryNsPerElement / figures.plainNsPerElement);
  }
  // A benchmark filter can leave either size out, and at() would throw for a missing key.
  if (results.count(10000) != 0 && results.count(100000) != 0) {
    // Ten times the elements at the per-element ratio: 50 ns and 55 ns give 10 * 55 / 50 = 11,
    // within the goal.
    const double growth =
        10.0 * results.at(100000).libraryNsPerElement / results.at(10000).libraryNsPerElement;
    std::printf("100,000 elements cost %.2f times 10,000 (goal: under 12)\n", growth);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must stay in scope until RunBenchmarks returns, since the benchmarks write settings while it
  // runs.
  const zynbench::SettingsFolder folder;
  if (!folder.Ok()) {
    std::fprintf(stderr, "no temporary settings folder\n");
    return 1;
  }
  return zynbench::RunBenchmarks(argc, argv, PrintTable);
}
