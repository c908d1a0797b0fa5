// bench/settings_repository_bench.cpp - writing, reading and saving many text attributes.
//
// Goals, read off the output rather than asserted:
// - writes and reads cost O(1) on average per attribute (items/s stays flat
//   from 1,000 to 100,000 attributes, and the fitted complexity is O(N));
// - a save of 100,000 attributes of 32 characters costs under 3 times what
//   writing the same bytes with a plain std::ofstream followed by fsync costs
//   in the same run (counters save_ms, plain_ms and their ratio);
// - against the INI peer (a QSettings store in INI format, built where Qt 6 is
//   found), in one run and for the same attributes: writing all and saving,
//   and loading and reading all, each at most 0.25 of the peer's time
//   (BM_StoreVersusPeer: write_vs_peer, load_vs_peer);
// - loading and reading all costs the same per attribute from 1,000 to
//   1,000,000 attributes within a factor of 1.5 (BM_LoadAndReadAll:
//   ns_per_attribute, reading in the file's order), and the repository held
//   in memory takes at most twice the file's size (heap_per_file_byte, from
//   the allocator's count of bytes in use, and the store's tables mapped
//   apart); BM_LoadAndReadAllInRandomOrder reads in a shuffled order, so that
//   each read goes through the index (no goal: once the table is far larger
//   than the caches, a read waits for memory twice in a row, for its index
//   slot and then for the name and the entry it points to, side by side; no
//   layout of an index spares the second wait). The names are of 15
//   characters, held inside their std::string: shuffling them scatters
//   nothing, and a read's own name costs no miss;
// - a save after another process saved the same repository costs at most 3
//   times a save with no outside change (BM_SaveAfterAnotherProcessSaved:
//   outside_vs_quiet), one attribute changed before each save.
//
// The scaling figures are read from several repetitions taken in a random
// order (--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true),
// so that a busy spell of a shared machine falls on every size alike.
//
// What the store's machinery buys, each piece beside the tree with it switched
// off by its kept patch (bench/machinery/), at 1,000,000 attributes, ns per
// attribute, min / median / max of 7 runs each on cores 10 to 14 of the shared
// machine (transparent huge pages on "madvise"), with this command (one line):
//
//   taskset -c 10-14 bench/compare_revisions --runs 7 --patch PATCH settings_repository_bench
//       -- '--benchmark_filter=BM_LoadAndReadAll(InRandomOrder)?/1000000'
//
// - the compact table (plain_repository_table.patch: a vector of attributes
//   and a std::unordered_map of their names): in the file's order 170.7 /
//   171.2 / 179.4 with it, 661.8 / 761.7 / 803.3 without (4.4 times);
//   shuffled 446.8 / 473.7 / 506.9 against 1,167 / 1,299 / 1,582 (2.7
//   times); the heap 1.88 times the file with it, 4.52 without (the goal of
//   at most 2 is met only with it); at 100,000 attributes (filter
//   'BM_(Write|Read)TextAttributes/100000|BM_SaveTextAttributes', ms) reading
//   all 9.87 / 17.2 / 19.7 against 20.1 / 84.9 / 149, saving 48.7 / 92.9 /
//   148 against 63.0 / 109 / 255, and writing them anew no faster: 67.0 /
//   160 / 173 against 54.9 / 84.2 / 198;
// - large pages (no_large_pages.patch: no madvise, the table's arrays from
//   operator new): in the file's order 170.3 / 178.6 / 190.9 with them,
//   207.1 / 216.3 / 223.9 without (1.21 times); shuffled 446.9 / 486.3 /
//   506.6 against 514.9 / 566.6 / 715.1 (1.17 times); the heap 1.88 times
//   the file with them, 1.84 without (whole 2 MiB pages).
//
// Each run works in a temporary settings folder of its own, removed at the end.
// POSIX only (fsync for the plain baseline, the allocator's statistics).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/bench_main.h"
#include "bench/support/settings_folder.h"
#include "bench/support/timing.h"
#include "host/control/control.h"
#include "host/os/os.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"

#if defined(ZYN_BENCH_HAVE_QT)
#include <QtCore/QSettings>
#include <QtCore/QString>
#endif

namespace {

namespace fs = std::filesystem;
using zynbench::Clock;
using zynbench::Seconds;

constexpr int kValueLength = 32;

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "attribute%06d", i);
    names.emplace_back(name);
  }
  return names;
}

// Values of 32 characters, different for each `round`.
std::vector<ZYNUnicodeString> Values(int count, int round) {
  std::vector<ZYNUnicodeString> values;
  values.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string text(kValueLength, static_cast<char>('a' + (i + round) % 26));
    text[0] = static_cast<char>('A' + round % 26);
    values.emplace_back(text.c_str());
  }
  return values;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The baseline: the bytes through a plain std::ofstream, then fsync.
bool PlainWrite(const fs::path& path, const std::string& bytes) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = ::fsync(descriptor) == 0;
  ::close(descriptor);
  return synced;
}

void BM_WriteTextAttributes(benchmark::State& state) {
  const zynbench::SettingsFolder folder;
  if (!folder.Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> names = Names(count);
  std::vector<ZYNUnicodeString> values = Values(count, 0);
  for (auto _ : state) {
    state.PauseTiming();
    zynhost::control::Reset();  // an empty repository each time
    ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Bench", 0);
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      benchmark::DoNotOptimize(repository->WriteAttr(names[static_cast<std::size_t>(i)].c_str(),
                                                     &values[static_cast<std::size_t>(i)]));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}
BENCHMARK(BM_WriteTextAttributes)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ReadTextAttributes(benchmark::State& state) {
  const zynbench::SettingsFolder folder;
  if (!folder.Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> names = Names(count);
  std::vector<ZYNUnicodeString> values = Values(count, 0);
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Bench", 0);
  for (int i = 0; i < count; ++i) {
    repository->WriteAttr(names[static_cast<std::size_t>(i)].c_str(),
                          &values[static_cast<std::size_t>(i)]);
  }
  ZYNUnicodeString value;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      benchmark::DoNotOptimize(
          repository->ReadAttr(names[static_cast<std::size_t>(i)].c_str(), &value));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}
BENCHMARK(BM_ReadTextAttributes)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Each iteration rewrites every attribute with new values (not timed), then
// saves (timed), then writes the saved file's bytes the plain way (timed apart).
void SaveBench(benchmark::State& state) {
  const zynbench::SettingsFolder folder;
  if (!folder.Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> names = Names(count);
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Bench", 0);
  const fs::path file = folder.Path() / "settings" / "Bench.json";
  const fs::path plain = folder.Path() / "plain.json";
  {
    std::vector<ZYNUnicodeString> values = Values(count, 0);
    for (int i = 0; i < count; ++i) {
      repository->WriteAttr(names[static_cast<std::size_t>(i)].c_str(),
                            &values[static_cast<std::size_t>(i)]);
    }
    if (FAILED(repository->SaveRepository())) return state.SkipWithError("first save failed");
  }
  std::vector<std::vector<ZYNUnicodeString>> rounds = {Values(count, 1), Values(count, 2)};
  double saveSeconds = 0;
  double plainSeconds = 0;
  std::size_t bytesSaved = 0;
  int round = 0;
  for (auto _ : state) {
    std::vector<ZYNUnicodeString>& values = rounds[static_cast<std::size_t>(round++ % 2)];
    for (int i = 0; i < count; ++i) {
      repository->WriteAttr(names[static_cast<std::size_t>(i)].c_str(),
                            &values[static_cast<std::size_t>(i)]);
    }

    const Clock::time_point saveStart = Clock::now();
    const HRESULT status = repository->SaveRepository();
    const Clock::duration saveTime = Clock::now() - saveStart;
    if (FAILED(status)) return state.SkipWithError("save failed");

    const std::string bytes = ReadBytes(file);
    const Clock::time_point plainStart = Clock::now();
    if (!PlainWrite(plain, bytes)) return state.SkipWithError("plain write failed");
    const Clock::duration plainTime = Clock::now() - plainStart;

    state.SetIterationTime(Seconds(saveTime));
    saveSeconds += Seconds(saveTime);
    plainSeconds += Seconds(plainTime);
    bytesSaved = bytes.size();
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytesSaved));
  state.counters["save_ms"] = benchmark::Counter(saveSeconds * 1000 / iterations);
  state.counters["plain_ms"] = benchmark::Counter(plainSeconds * 1000 / iterations);
  state.counters["ratio"] = benchmark::Counter(plainSeconds > 0 ? saveSeconds / plainSeconds : 0);
  state.counters["file_bytes"] = benchmark::Counter(static_cast<double>(bytesSaved));
}

void BM_SaveTextAttributes(benchmark::State& state) { SaveBench(state); }
BENCHMARK(BM_SaveTextAttributes)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Fills the repository "Bench" with `count` attributes and saves it.
bool SaveAll(const std::vector<std::string>& names, std::vector<ZYNUnicodeString>& values) {
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Bench", 0);
  for (std::size_t i = 0; i < names.size(); ++i)
    repository->WriteAttr(names[i].c_str(), &values[i]);
  return SUCCEEDED(repository->SaveRepository());
}

// Bytes the allocator holds in use: in its arenas and in blocks of their own
// (large allocations are mapped apart), and the tables the store maps apart
// for large pages itself.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd + zynhost::os::TableMemoryMappedApart();
}

// Each iteration rewrites one attribute and saves with no outside change
// (timed as quiet_ms), then rewrites it again, has another process's save
// add an attribute to the file, and saves (timed as outside_ms): the second
// save must keep that attribute.
void BM_SaveAfterAnotherProcessSaved(benchmark::State& state) {
  const zynbench::SettingsFolder folder;
  if (!folder.Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> names = Names(count);
  std::vector<ZYNUnicodeString> values = Values(count, 0);
  if (!SaveAll(names, values)) return state.SkipWithError("first save failed");
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Bench", 0);
  const fs::path file = folder.Path() / "settings" / "Bench.json";
  double quiet = 0;
  double outside = 0;
  int round = 0;
  for (auto _ : state) {
    ++round;
    ZYNUnicodeString value(std::to_string(round).c_str());
    repository->WriteAttr("changed", &value);
    const Clock::time_point quietStart = Clock::now();
    if (FAILED(repository->SaveRepository())) return state.SkipWithError("save failed");
    const Clock::duration quietTime = Clock::now() - quietStart;

    repository->WriteAttr("changed", &value);
    std::string bytes = ReadBytes(file);
    const std::string added = "fromElsewhere" + std::to_string(round);
    bytes.insert(1, "\n  \"" + added + "\": \"x\",");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    const Clock::time_point outsideStart = Clock::now();
    if (FAILED(repository->SaveRepository())) return state.SkipWithError("save failed");
    const Clock::duration outsideTime = Clock::now() - outsideStart;
    ZYNUnicodeString kept;
    if (repository->ReadAttr(added.c_str(), &kept) != 1) {
      return state.SkipWithError("the other process's attribute was lost");
    }
    state.SetIterationTime(Seconds(outsideTime));
    quiet += Milliseconds(quietTime);
    outside += Milliseconds(outsideTime);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["quiet_ms"] = benchmark::Counter(quiet / iterations);
  state.counters["outside_ms"] = benchmark::Counter(outside / iterations);
  state.counters["outside_vs_quiet"] = benchmark::Counter(quiet > 0 ? outside / quiet : 0);
}
BENCHMARK(BM_SaveAfterAnotherProcessSaved)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Each iteration: a fresh host looks the repository up (reading its file)
// and reads every attribute, in the file's order or shuffled. The heap
// counter is the growth of the allocator's bytes in use over the
// repository's lifetime, per byte of file.
void LoadAndReadAll(benchmark::State& state, bool shuffled) {
  const zynbench::SettingsFolder folder;
  if (!folder.Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> names = Names(count);
  {
    std::vector<ZYNUnicodeString> values = Values(count, 0);
    if (!SaveAll(names, values)) return state.SkipWithError("first save failed");
  }
  if (shuffled) std::shuffle(names.begin(), names.end(), std::mt19937(20261224));
  const auto fileBytes =
      static_cast<double>(fs::file_size(folder.Path() / "settings" / "Bench.json"));
  ZYNUnicodeString value;
  double heapGrowth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    zynhost::control::Reset();
    const std::size_t heapBefore = HeapInUse();
    state.ResumeTiming();
    ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Bench", 0);
    if (repository == nullptr) return state.SkipWithError("the file was refused");
    for (const std::string& name : names) {
      benchmark::DoNotOptimize(repository->ReadAttr(name.c_str(), &value));
    }
    state.PauseTiming();
    heapGrowth = static_cast<double>(HeapInUse() - heapBefore);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_attribute"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["file_bytes"] = benchmark::Counter(fileBytes);
  state.counters["heap_per_file_byte"] = benchmark::Counter(heapGrowth / fileBytes);
}

void BM_LoadAndReadAll(benchmark::State& state) { LoadAndReadAll(state, false); }
BENCHMARK(BM_LoadAndReadAll)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);

void BM_LoadAndReadAllInRandomOrder(benchmark::State& state) { LoadAndReadAll(state, true); }
BENCHMARK(BM_LoadAndReadAllInRandomOrder)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);

// Side by side in one iteration, for the same attributes: this store and the
// INI peer each write every attribute and save (sync) it into a new file,
// then load that file afresh and read every attribute; and the plain baseline
// writes this store's bytes. Timed as this store's write and save.
void BM_StoreVersusPeer(benchmark::State& state) {
#if !defined(ZYN_BENCH_HAVE_QT)
  state.SkipWithError("no Qt 6 here: the INI peer is not built");
#else
  const zynbench::SettingsFolder folder;
  if (!folder.Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> names = Names(count);
  std::vector<ZYNUnicodeString> values = Values(count, 0);
  std::vector<QString> peerNames;
  std::vector<QString> peerValues;
  for (int i = 0; i < count; ++i) {
    peerNames.push_back(QString::fromStdString(names[static_cast<std::size_t>(i)]));
    peerValues.push_back(QString::fromUtf8(values[static_cast<std::size_t>(i)].ConvertToChar()));
  }
  const fs::path ours = folder.Path() / "settings" / "Bench.json";
  const fs::path peer = folder.Path() / "peer.ini";
  const fs::path plain = folder.Path() / "plain.json";
  const QString peerFile = QString::fromStdString(peer.string());
  double oursWrite = 0, peerWrite = 0, oursLoad = 0, peerLoad = 0, plainWrite = 0;
  for (auto _ : state) {
    std::error_code error;
    fs::remove(ours, error);
    fs::remove(peer, error);
    zynhost::control::Reset();

    Clock::time_point start = Clock::now();
    if (!SaveAll(names, values)) return state.SkipWithError("save failed");
    const Clock::duration oursWriteTime = Clock::now() - start;

    start = Clock::now();
    {
      QSettings settings(peerFile, QSettings::IniFormat);
      for (int i = 0; i < count; ++i) {
        settings.setValue(peerNames[static_cast<std::size_t>(i)],
                          peerValues[static_cast<std::size_t>(i)]);
      }
      settings.sync();
      if (settings.status() != QSettings::NoError) return state.SkipWithError("peer sync failed");
    }
    const Clock::duration peerWriteTime = Clock::now() - start;

    zynhost::control::Reset();
    ZYNUnicodeString value;
    start = Clock::now();
    {
      ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Bench", 0);
      for (const std::string& name : names) {
        benchmark::DoNotOptimize(repository->ReadAttr(name.c_str(), &value));
      }
    }
    const Clock::duration oursLoadTime = Clock::now() - start;

    start = Clock::now();
    {
      QSettings settings(peerFile, QSettings::IniFormat);
      for (const QString& name : peerNames) {
        QString text = settings.value(name).toString();
        benchmark::DoNotOptimize(text);
      }
    }
    const Clock::duration peerLoadTime = Clock::now() - start;

    const std::string bytes = ReadBytes(ours);
    start = Clock::now();
    if (!PlainWrite(plain, bytes)) return state.SkipWithError("plain write failed");
    const Clock::duration plainTime = Clock::now() - start;

    state.SetIterationTime(Seconds(oursWriteTime));
    oursWrite += Milliseconds(oursWriteTime);
    peerWrite += Milliseconds(peerWriteTime);
    oursLoad += Milliseconds(oursLoadTime);
    peerLoad += Milliseconds(peerLoadTime);
    plainWrite += Milliseconds(plainTime);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["ours_write_ms"] = benchmark::Counter(oursWrite / iterations);
  state.counters["peer_write_ms"] = benchmark::Counter(peerWrite / iterations);
  state.counters["write_vs_peer"] = benchmark::Counter(oursWrite / peerWrite);
  state.counters["ours_load_ms"] = benchmark::Counter(oursLoad / iterations);
  state.counters["peer_load_ms"] = benchmark::Counter(peerLoad / iterations);
  state.counters["load_vs_peer"] = benchmark::Counter(oursLoad / peerLoad);
  state.counters["plain_ms"] = benchmark::Counter(plainWrite / iterations);
  state.counters["write_vs_plain"] = benchmark::Counter(oursWrite / plainWrite);
#endif
}
BENCHMARK(BM_StoreVersusPeer)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zynbench::RunBenchmarks(argc, argv); }
