// tests/reliability/crash_safe_settings_test.cpp - saves under SIGKILL and from several processes.
//
// The parent tests re-run this executable, asking for one of the disabled
// child tests below: ZYNTEST_CRASH_FOLDER names the settings folder the
// processes share, ZYNTEST_CRASH_JOB a child's job.
//
// Killing: a child saves one repository in a loop, each save a whole new
// generation of its attributes (a counter and pages of text made from it),
// and reports each finished save on a pipe. The parent waits for its first
// report, lets it run on for a random while and kills it with SIGKILL; then
// the file must load, hold one whole generation, and that generation must be
// the last one reported or the one after it (the save under way when the
// kill came). The next child's saves prove the lock was not left stuck. This
// needs POSIX signals: on Windows it is skipped.
//
// Several savers: children started together each write and save attributes
// of their own in one repository; afterwards every attribute is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "host/control/control.h"
#include "host/os/os.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/host_test.h"

#if !defined(_WIN32)
extern char** environ;  // NOLINT(readability-identifier-naming): the C library's name
#endif

namespace zyntest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kRepository = "Crash";

#if !defined(_WIN32)
constexpr int kPages = 16;
constexpr int kKills = 200;
constexpr auto kKillTimeBound = 90s;

// The text of page `page` in generation `generation`.
std::string PageText(unsigned generation, int page) {
  return std::string(300,
                     static_cast<char>('a' + (generation + static_cast<unsigned>(page)) % 26)) +
         "#" + std::to_string(generation);
}

// The generation the repository holds, or a text saying what is wrong with it.
struct Generation {
  unsigned number = 0;
  std::string problem;
};

Generation ReadGeneration(ZYNSysSettingRepository* repository) {
  Generation generation;
  if (repository == nullptr) {
    generation.problem = "the repository file was refused";
    return generation;
  }
  unsigned counter = 0;
  if (repository->ReadAttr("counter", &counter, 1) != 1) return generation;  // never saved yet
  generation.number = counter;
  for (int page = 0; page < kPages; ++page) {
    ZYNUnicodeString text;
    const std::string name = "page." + std::to_string(page);
    if (repository->ReadAttr(name.c_str(), &text) != 1 ||
        std::string(text.ConvertToChar()) != PageText(counter, page)) {
      generation.problem = name + " is not of generation " + std::to_string(counter);
      return generation;
    }
  }
  return generation;
}

#endif

// In a child: the folder the parent shares, as the host's settings folder.
bool JoinParentFolder() {
  const char* given = std::getenv("ZYNTEST_CRASH_FOLDER");
  if (given == nullptr) return false;
  const std::string folder = given;  // a change of the environment may move the text
  SetEnv("ZYNHOST_SETTINGS_DIR", folder.c_str());
  zynhost::control::Reset();
  return true;
}

using CrashSafeSettingsTest = HostTest;

#if !defined(_WIN32)

// A child started with posix_spawn, its reports arriving on a pipe.
class Saver {
 public:
  explicit Saver(const fs::path& folder) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);  // the child reports on 3
    const std::string exe = zynhost::os::PathToUtf8(zynhost::os::ExecutablePath());
    std::vector<std::string> texts = {exe,
                                      "--gtest_filter=CrashSafeSettingsChild.DISABLED_SaveInALoop",
                                      "--gtest_also_run_disabled_tests", "--gtest_brief=1"};
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"ZYNTEST_CRASH_FOLDER=" + folder.string()};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("ZYNTEST_CRASH_FOLDER=", 0) != 0)
        environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    reports_ = ends[0];
  }
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;
  ~Saver() {
    if (pid_ > 0) KillAndWait();
    if (reports_ >= 0) close(reports_);
  }

  bool Started() const { return pid_ > 0 && reports_ >= 0; }

  // Reads the reports that arrive within `wait`; false at the end of the pipe.
  bool Drain(std::chrono::milliseconds wait) {
    pollfd watched{reports_, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (poll(&watched, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0)
        return true;
      char bytes[256];
      const ssize_t got = read(reports_, bytes, sizeof bytes);
      if (got <= 0) return false;
      for (ssize_t i = 0; i < got; ++i) {
        if (bytes[i] != '\n') {
          line_ += bytes[i];
          continue;
        }
        lastReported_ = static_cast<unsigned>(std::stoul(line_));
        ++reportCount_;
        line_.clear();
      }
      if (left.count() <= 0) return true;
    }
  }

  // Waits for the first report; false when none came.
  bool AwaitFirstSave(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (reportCount_ == 0 && std::chrono::steady_clock::now() < until) {
      if (!Drain(10ms)) break;
    }
    return reportCount_ > 0;
  }

  // Kills the child; its exit status as RunProcess gives it.
  int KillAndWait() {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    while (Drain(0ms)) {
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }

  unsigned LastReported() const { return lastReported_; }
  int Reports() const { return reportCount_; }

 private:
  pid_t pid_ = -1;
  int reports_ = -1;
  std::string line_;
  unsigned lastReported_ = 0;
  int reportCount_ = 0;
};

#endif

TEST_F(CrashSafeSettingsTest, KilledSaverLeavesTheOldOrTheNewFileAndNoStuckLock) {
#if defined(_WIN32)
  GTEST_SKIP() << "killing a process at a random moment needs POSIX signals (SIGKILL)";
#else
  ASSERT_FALSE(zynhost::os::ExecutablePath().empty());
  std::mt19937 random(static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed()));
  std::uniform_int_distribution<int> delayMicroseconds(0, 15000);
  const auto start = std::chrono::steady_clock::now();
  unsigned generation = 0;  // what the file held before the child
  int kills = 0;
  int midSave = 0;  // kills that left a temporary file behind: inside a save
  int renamed = 0;  // kills after a rename, before its report
  for (; kills < kKills && std::chrono::steady_clock::now() - start < kKillTimeBound; ++kills) {
    SCOPED_TRACE("kill " + std::to_string(kills + 1));
    Saver saver(SettingsDir());
    ASSERT_TRUE(saver.Started());
    // A lock left by an earlier kill would keep the child from ever saving.
    ASSERT_TRUE(saver.AwaitFirstSave(20s)) << "the child never finished a save";
    const auto delay = std::chrono::microseconds(delayMicroseconds(random));
    const auto until = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_EQ(saver.KillAndWait(), 128 + SIGKILL);
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(SettingsDir() / "settings", error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".Crash.json.", 0) == 0 && entry.path().extension() == ".tmp") ++midSave;
    }

    RestartHost();
    const Generation found = ReadGeneration(ZYNSysSettingRepository::GetRepository(kRepository, 0));
    ASSERT_EQ(found.problem, "");
    const unsigned reported = saver.LastReported();
    ASSERT_TRUE(found.number == reported || found.number == reported + 1)
        << "the file holds generation " << found.number << ", the child last reported " << reported;
    ASSERT_GT(found.number, generation);
    if (found.number == reported + 1) ++renamed;
    generation = found.number;
  }
  EXPECT_GE(kills, 10) << "too few kills in the time allowed";
  RecordProperty("kills_survived", kills);
  RecordProperty("kills_inside_a_save", midSave);
  RecordProperty("kills_between_rename_and_report", renamed);

  // The parent saves too, once the last child is gone; a stuck lock would
  // hold it for ever.
  RestartHost();
  auto save = std::async(std::launch::async, [] {
    ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository(kRepository, 0);
    ZYNUnicodeString value("parent");
    repository->WriteAttr("parent", &value);
    return repository->SaveRepository();
  });
  if (save.wait_for(20s) != std::future_status::ready) {
    ADD_FAILURE() << "the parent's save waits for a lock nobody holds";
    std::_Exit(1);
  }
  EXPECT_EQ(save.get(), S_OK);
#endif
}

// --- Several savers at once ------------------------------------------------------------

constexpr int kSavers = 4;
constexpr int kSavesPerSaver = 30;

TEST_F(CrashSafeSettingsTest, SaversAtOnceLoseNoAttribute) {
  ASSERT_FALSE(zynhost::os::ExecutablePath().empty());
  std::vector<int> statuses(kSavers, -1);
  std::vector<std::thread> savers;
  for (int job = 0; job < kSavers; ++job) {
    savers.emplace_back([&statuses, job, folder = SettingsDir()] {
      const std::error_code error = zynhost::os::RunProcess(
          zynhost::os::ExecutablePath(),
          {"--gtest_filter=CrashSafeSettingsChild.DISABLED_SaveOwnAttributes",
           "--gtest_also_run_disabled_tests", "--gtest_brief=1"},
          {{"ZYNTEST_CRASH_FOLDER", folder.string()}, {"ZYNTEST_CRASH_JOB", std::to_string(job)}},
          &statuses[static_cast<std::size_t>(job)]);
      if (error) statuses[static_cast<std::size_t>(job)] = -2;
    });
  }
  for (std::thread& saver : savers) saver.join();
  for (int job = 0; job < kSavers; ++job)
    EXPECT_EQ(statuses[static_cast<std::size_t>(job)], 0) << job;

  RestartHost();
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository(kRepository, 0);
  ASSERT_NE(repository, nullptr);
  int missing = 0;
  for (int job = 0; job < kSavers; ++job) {
    for (int i = 0; i < kSavesPerSaver; ++i) {
      const std::string name = "job" + std::to_string(job) + "." + std::to_string(i);
      ZYNUnicodeString value;
      if (repository->ReadAttr(name.c_str(), &value) != 1 || !(value == name.c_str())) ++missing;
    }
  }
  EXPECT_EQ(missing, 0) << "attributes lost out of " << kSavers * kSavesPerSaver;
}

// --- Children ------------------------------------------------------------------------------
// Plain tests, not under the fixture: a killed child leaves no folder of its own.

TEST(CrashSafeSettingsChild, DISABLED_SaveInALoop) {
#if !defined(_WIN32)
  ASSERT_TRUE(JoinParentFolder());
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository(kRepository, 0);
  ASSERT_NE(repository, nullptr);
  const Generation start = ReadGeneration(repository);
  ASSERT_EQ(start.problem, "");
  // Bounded, should the parent be gone: writing to its pipe then ends the child.
  for (unsigned generation = start.number + 1; generation < start.number + 100000; ++generation) {
    unsigned counter = generation;
    ASSERT_EQ(repository->WriteAttr("counter", &counter, 1), 1);
    for (int page = 0; page < kPages; ++page) {
      ZYNUnicodeString text(PageText(generation, page).c_str());
      ASSERT_EQ(repository->WriteAttr(("page." + std::to_string(page)).c_str(), &text), 1);
    }
    ASSERT_EQ(repository->SaveRepository(), S_OK);
    const std::string report = std::to_string(generation) + "\n";
    ASSERT_EQ(write(3, report.data(), report.size()), static_cast<ssize_t>(report.size()));
  }
#endif
}

TEST(CrashSafeSettingsChild, DISABLED_SaveOwnAttributes) {
  const char* given = std::getenv("ZYNTEST_CRASH_JOB");
  ASSERT_NE(given, nullptr);
  const std::string job = given;  // before JoinParentFolder changes the environment
  ASSERT_TRUE(JoinParentFolder());
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository(kRepository, 0);
  ASSERT_NE(repository, nullptr);
  for (int i = 0; i < kSavesPerSaver; ++i) {
    const std::string name = "job" + job + "." + std::to_string(i);
    ZYNUnicodeString value(name.c_str());
    ASSERT_EQ(repository->WriteAttr(name.c_str(), &value), 1);
    ASSERT_EQ(repository->SaveRepository(), S_OK);
  }
}

}  // namespace
}  // namespace zyntest
