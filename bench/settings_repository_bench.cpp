// bench/settings_repository_bench.cpp - writing, reading and saving many text attributes.
//
// Goals, read off the output rather than asserted: writes and reads cost O(1)
// on average per attribute (items/s stays flat from 1,000 to 100,000
// attributes, and the fitted complexity is O(N) for the whole loop), and a save
// of 100,000 attributes of 32 characters costs under 3 times what writing the
// same bytes with a plain std::ofstream followed by fsync costs in the same run
// (counters save_ms, plain_ms and their ratio). The merge case, a save after
// another process changed the file, is measured too, with no goal: it parses
// the whole file again.
//
// Each run works in a temporary settings folder of its own, removed at the end.
// POSIX only (fsync for the plain baseline).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/control.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kValueLength = 32;

// A settings folder of the benchmark's own for as long as it exists.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zynbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    ::setenv("ZYNHOST_SETTINGS_DIR", folder_.string().c_str(), 1);
    zynhost::control::Reset();
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  ~BenchFolder() {
    zynhost::control::Reset();
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  bool Ok() const { return !folder_.empty(); }
  const fs::path& Path() const { return folder_; }

 private:
  fs::path folder_;
};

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

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void BM_WriteTextAttributes(benchmark::State& state) {
  BenchFolder folder;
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
  BenchFolder folder;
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
// `external` also has the file changed behind the process's back before each
// save, so that the save must parse and merge it.
void SaveBench(benchmark::State& state, bool external) {
  BenchFolder folder;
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
    if (external) {
      // Another process's save: the same file with one attribute more.
      std::string bytes = ReadBytes(file);
      bytes.insert(1, "\n  \"fromElsewhere\": \"" + std::to_string(round) + "\",");
      std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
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

void BM_SaveTextAttributes(benchmark::State& state) { SaveBench(state, false); }
BENCHMARK(BM_SaveTextAttributes)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveAfterAnotherProcessSaved(benchmark::State& state) { SaveBench(state, true); }
BENCHMARK(BM_SaveAfterAnotherProcessSaved)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
