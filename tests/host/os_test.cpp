// tests/host/os_test.cpp - the host's operating-system layer: UTF-8 at the system calls, files and
// child processes.
//
// The same tests run on every system; on Windows they check that text reaches
// the wide system calls and comes back from them unchanged (characters beyond
// ASCII and beyond the Basic Multilingual Plane included), and that a file
// holds the bytes written, with no line-end translation.
#include "host/os/os.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#ifndef _WIN32
// POSIX declares sigaction and pthread_sigmask here, not in <csignal>.
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "host/control/control.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace fs = std::filesystem;
namespace os = zynhost::os;
namespace control = zynhost::control;
using ::testing::HasSubstr;
using ::testing::Not;
using OsTest = HostTest;

// One character of each UTF-8 length, the last beyond U+FFFF: a, e acute, a
// CJK ideograph, and a face (a surrogate pair in UTF-16).
const std::string kText = "a\xC3\xA9\xE8\xA8\xAD\xF0\x9F\x98\x80";

TEST_F(OsTest, EnvironmentValuesAreUtf8BothWays) {
  SetEnv("ZYNTEST_OS_TEXT", kText.c_str());
  const char* value = os::EnvironmentValue("ZYNTEST_OS_TEXT");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::string(value), kText);
  SetEnv("ZYNTEST_OS_TEXT", nullptr);
  EXPECT_EQ(os::EnvironmentValue("ZYNTEST_OS_TEXT"), nullptr);
  EXPECT_EQ(os::EnvironmentValue(nullptr), nullptr);
}

TEST_F(OsTest, FilesInAFolderNamedBeyondAsciiHoldTheBytesWritten) {
  const fs::path folder = SettingsDir() / os::PathFromUtf8(
                                              "\xC3\x9C"
                                              "ber " +
                                              kText);
  ASSERT_TRUE(fs::create_directories(folder));
  const fs::path target = folder / os::PathFromUtf8(kText + ".json");
  const fs::path temporary = folder / "new.tmp";

  os::OutputFile output;
  ASSERT_FALSE(output.Create(temporary));
  ASSERT_FALSE(output.Write("line 1\nline 2\r\n"));
  ASSERT_FALSE(output.Flush());
  ASSERT_FALSE(output.Close());
  ASSERT_FALSE(os::ReplaceFile(temporary, target));
  EXPECT_FALSE(fs::exists(temporary));
  std::string bytes;
  ASSERT_FALSE(os::ReadFile(target, &bytes));
  EXPECT_EQ(bytes, "line 1\nline 2\r\n");

  std::FILE* appended = os::OpenForAppend(target);
  ASSERT_NE(appended, nullptr);
  std::fputs("line 3\n", appended);
  std::fclose(appended);
  ASSERT_FALSE(os::ReadFile(target, &bytes));
  EXPECT_EQ(bytes, "line 1\nline 2\r\nline 3\n");

  os::FileLock lock;
  EXPECT_FALSE(lock.Acquire(folder / os::PathFromUtf8("." + kText + ".lock")));
  EXPECT_TRUE(lock.IsHeld());
  lock.Release();
  EXPECT_FALSE(lock.IsHeld());

  EXPECT_FALSE(os::RemoveFile(target));
  EXPECT_FALSE(os::RemoveFile(target));  // a missing file is no error
  bytes = "untouched";
  EXPECT_TRUE(os::Is(os::ReadFile(target, &bytes), std::errc::no_such_file_or_directory));
  EXPECT_EQ(bytes, "untouched");
}

TEST_F(OsTest, NewFilesFoldersAndBoundedReadsAndLocks) {
  // Folders: each missing one made, an existing one no error.
  const fs::path deep = SettingsDir() / os::PathFromUtf8(kText) / "b" / "c";
  ASSERT_FALSE(os::CreateFolders(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_FALSE(os::CreateFolders(deep));
#if !defined(_WIN32)
  for (const fs::path& made : {deep, deep.parent_path(), deep.parent_path().parent_path()}) {
    EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
  }
#endif

  // A new file: never one that is there already.
  const fs::path file = deep / os::PathFromUtf8(kText + ".json");
  os::OutputFile output;
  ASSERT_FALSE(output.CreateNew(file));
  ASSERT_FALSE(output.Write("0123456789"));
  ASSERT_FALSE(output.Close());
  os::OutputFile again;
  EXPECT_TRUE(os::Is(again.CreateNew(file), std::errc::file_exists));

  // A read bounded by the size limit.
  std::string bytes = "untouched";
  EXPECT_TRUE(os::Is(os::ReadRegularFile(file, 9, &bytes), std::errc::file_too_large));
  EXPECT_EQ(bytes, "untouched");
  ASSERT_FALSE(os::ReadRegularFile(file, 10, &bytes));
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_TRUE(os::Is(os::ReadRegularFile(deep, 10, &bytes), std::errc::not_supported));
  EXPECT_TRUE(os::Is(os::ReadRegularFile(deep / "missing", 10, &bytes),
                     std::errc::no_such_file_or_directory));
#if defined(__linux__)
  // A file that says it is empty but is not (the system's own status files):
  // read to its end all the same, and still bounded by the limit.
  ASSERT_FALSE(os::ReadRegularFile("/proc/self/status", 1 << 20, &bytes));
  EXPECT_NE(bytes.find("\nPid:"), std::string::npos);
  EXPECT_EQ(bytes.back(), '\n');
  EXPECT_TRUE(
      os::Is(os::ReadRegularFile("/proc/self/status", 64, &bytes), std::errc::file_too_large));
#endif

  // A lock held elsewhere: a bounded wait gives up, an unbounded one gets it
  // once it is free.
  const fs::path lockFile = deep / ".lock";
  os::FileLock held;
  ASSERT_FALSE(held.Acquire(lockFile));
  os::FileLock waiting;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(
      os::Is(waiting.Acquire(lockFile, std::chrono::milliseconds(100)), std::errc::timed_out));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_FALSE(waiting.IsHeld());
  EXPECT_TRUE(
      os::Is(waiting.Acquire(lockFile, std::chrono::milliseconds(0)), std::errc::timed_out));
  held.Release();
  EXPECT_FALSE(waiting.Acquire(lockFile, std::chrono::milliseconds(0)));
  EXPECT_TRUE(waiting.IsHeld());

  // File names: 255 bytes on POSIX systems, 255 UTF-16 units on Windows.
  EXPECT_TRUE(os::FileNameFits(std::string(255, 'n')));
  EXPECT_FALSE(os::FileNameFits(std::string(256, 'n')));
}

// Removing answers for that removal alone: a file goes, a missing one is no
// error, and what an earlier failed call left in errno fails neither; what
// cannot be removed as a file (a folder) is an error.
TEST_F(OsTest, RemovingAFileAnswersForThatRemovalAlone) {
  const fs::path file = SettingsDir() / "gone.txt";
  os::OutputFile output;
  ASSERT_FALSE(output.Create(file));
  ASSERT_FALSE(output.Close());
  for (const char* state : {"there", "missing"}) {
    SCOPED_TRACE(state);
    errno = EIO;  // as an earlier failed call may leave it
    EXPECT_FALSE(os::RemoveFile(file));
    EXPECT_FALSE(fs::exists(file));
  }
  EXPECT_TRUE(os::RemoveFile(SettingsDir()));
  EXPECT_TRUE(fs::is_directory(SettingsDir()));
}

#if defined(__linux__)
// A file left open is closed as it goes, and as another is moved over it: no
// descriptor outlives its file.
TEST_F(OsTest, AnOutputFileLeftOpenIsClosedAsItGoes) {
  const std::size_t before = OpenDescriptors();
  {
    os::OutputFile first;
    ASSERT_FALSE(first.Create(SettingsDir() / "first.txt"));
    ASSERT_FALSE(first.Write("1"));
    os::OutputFile second;
    ASSERT_FALSE(second.Create(SettingsDir() / "second.txt"));
    EXPECT_EQ(OpenDescriptors(), before + 2);
    second = std::move(first);
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}
#endif

#if defined(__linux__)
// A read that fails after its open (a folder opens, but gives no bytes) or
// refuses what it opened leaves no descriptor open.
TEST_F(OsTest, AReadThatFailsLeavesNoDescriptorOpen) {
  const std::size_t before = OpenDescriptors();
  std::string bytes = "untouched";
  EXPECT_TRUE(os::ReadFile(SettingsDir(), &bytes));
  EXPECT_TRUE(os::Is(os::ReadRegularFile(SettingsDir(), 10, &bytes), std::errc::not_supported));
  const std::filesystem::path large = SettingsDir() / "eleven.txt";
  WriteBytes(large, "eleven byte");
  EXPECT_TRUE(os::Is(os::ReadRegularFile(large, 10, &bytes), std::errc::file_too_large));
  EXPECT_EQ(bytes, "untouched");
  EXPECT_EQ(OpenDescriptors(), before);
}
#endif

// A lock taken again, on another file, lets the first one go.
TEST_F(OsTest, ALockTakenAgainLetsItsFirstFileGo) {
  os::FileLock lock;
  ASSERT_FALSE(lock.Acquire(SettingsDir() / "first.lock"));
  ASSERT_FALSE(lock.Acquire(SettingsDir() / "second.lock"));
  os::FileLock other;
  EXPECT_FALSE(other.Acquire(SettingsDir() / "first.lock", std::chrono::milliseconds(0)));
  EXPECT_TRUE(os::Is(other.Acquire(SettingsDir() / "second.lock", std::chrono::milliseconds(0)),
                     std::errc::timed_out));
#ifndef _WIN32
  // The lock file is the user's own (the usual mask takes nothing from it).
  const mode_t mask = ::umask(022);
  ::umask(mask);
  struct stat status {};
  ASSERT_EQ(::stat((SettingsDir() / "first.lock").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600U & ~mask);
#endif
}

#ifndef _WIN32
// Without HOME (unset or empty) and XDG_CONFIG_HOME, the default settings
// folder is under the home that the password database gives the user.
TEST_F(OsTest, WithoutHomeTheDefaultSettingsFolderIsUnderTheUsersHome) {
  const passwd* const user = ::getpwuid(::getuid());
  if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] == '\0') {
    GTEST_SKIP() << "the password database gives this user no home";
  }
  const fs::path expected = fs::path(user->pw_dir) / ".config" / "zynhost";
  const char* home = std::getenv("HOME");
  const std::string savedHome = home == nullptr ? "" : home;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = config == nullptr ? "" : config;
  SetEnv("XDG_CONFIG_HOME", nullptr);
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(value == nullptr ? "HOME unset" : "HOME empty");
    SetEnv("HOME", value);
    EXPECT_EQ(os::DefaultSettingsFolder(), expected);
  }
  SetEnv("HOME", "/");  // a home of one character is a home all the same
  EXPECT_EQ(os::DefaultSettingsFolder(), fs::path("/") / ".config" / "zynhost");
  SetEnv("HOME", home == nullptr ? nullptr : savedHome.c_str());
  SetEnv("XDG_CONFIG_HOME", config == nullptr ? nullptr : savedConfig.c_str());
}
#endif

#ifndef _WIN32
// Standard input closed while it lives, so that the next file opened gets
// descriptor 0, as in a process started with its input closed; then given
// back.
class StandardInputClosed {
 public:
  StandardInputClosed() : saved_(::dup(0)) { ::close(0); }
  StandardInputClosed(const StandardInputClosed&) = delete;
  StandardInputClosed& operator=(const StandardInputClosed&) = delete;
  ~StandardInputClosed() {
    if (saved_ < 0) return;
    ::dup2(saved_, 0);
    ::close(saved_);
  }

 private:
  int saved_;
};

// A process whose standard input is closed opens, reads, writes, flushes and
// locks files all the same: descriptor 0 is a file like any other.
TEST_F(OsTest, FilesOpenAsDescriptorZeroWhenStandardInputIsClosed) {
  const fs::path file = SettingsDir() / "zero.txt";
  {
    const StandardInputClosed closed;
    os::OutputFile output;
    ASSERT_FALSE(output.Create(file));
    ASSERT_FALSE(output.Write("zero"));
    ASSERT_FALSE(output.Close());
  }
  std::string bytes;
  {
    const StandardInputClosed closed;
    EXPECT_FALSE(os::ReadFile(file, &bytes));
    EXPECT_EQ(bytes, "zero");
  }
  {
    const StandardInputClosed closed;
    bytes.clear();
    EXPECT_FALSE(os::ReadRegularFile(file, 4, &bytes));
    EXPECT_EQ(bytes, "zero");
  }
  {
    const StandardInputClosed closed;
    os::OutputFile output;
    EXPECT_FALSE(output.CreateNew(SettingsDir() / "new.txt"));
  }
  {
    const StandardInputClosed closed;
    EXPECT_FALSE(os::FlushFolder(SettingsDir()));
  }
  {
    const StandardInputClosed closed;
    os::FileLock lock;
    EXPECT_FALSE(lock.Acquire(SettingsDir() / ".lock", std::chrono::milliseconds(0)));
    EXPECT_TRUE(lock.IsHeld());
  }
}
#endif

#ifndef _WIN32
// An open that a signal interrupts is made again: here the open of a named
// pipe for writing, which waits for a reader, interrupted by a signal whose
// handler does not restart calls, then served by a reader.
TEST_F(OsTest, AnOpenInterruptedByASignalIsMadeAgain) {
  const fs::path pipe = SettingsDir() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct sigaction interrupting = {};
  interrupting.sa_handler = [](int) {};
  interrupting.sa_flags = 0;  // no SA_RESTART: a waiting call ends with EINTR
  struct sigaction previous = {};
  ASSERT_EQ(sigaction(SIGUSR1, &interrupting, &previous), 0);
  const pthread_t opener = pthread_self();
  int reader = -1;
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // while the open waits
    pthread_kill(opener, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  });
  os::OutputFile output;
  const std::error_code error = output.Create(pipe);
  other.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_FALSE(error) << error.message();
  EXPECT_TRUE(output.IsOpen());
  EXPECT_FALSE(output.Close());
  ASSERT_GE(reader, 0);
  ::close(reader);
}
#endif

#ifndef _WIN32
// A wait for a child that a signal interrupts waits on: the child's own
// status comes back, not the interruption.
TEST_F(OsTest, AWaitInterruptedByASignalWaitsOn) {
  struct sigaction interrupting = {};
  interrupting.sa_handler = [](int) {};
  interrupting.sa_flags = 0;  // no SA_RESTART: a waiting call ends with EINTR
  struct sigaction previous = {};
  ASSERT_EQ(sigaction(SIGUSR1, &interrupting, &previous), 0);
  const pthread_t waiter = pthread_self();
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // while the wait goes on
    pthread_kill(waiter, SIGUSR1);
  });
  int status = -1;
  const std::error_code error =
      os::RunProcess("/bin/sh", {"-c", "sleep 0.4; exit 3"}, {}, {}, nullptr, &status);
  other.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(status, 3);
}
#endif

#ifndef _WIN32
// Asking whether a process runs sends it nothing: it runs on afterwards.
TEST_F(OsTest, AskingWhetherAProcessRunsLeavesItRunning) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (;;) pause();
  }
  EXPECT_TRUE(os::ProcessMayBeRunning(static_cast<std::uint64_t>(child)));
  usleep(200000);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the question ended the process: " << status;
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
}

// A child that a signal ended exits, as a shell tells it, with 128 and the
// signal's number.
TEST_F(OsTest, AChildEndedByASignalExitsWith128AndItsNumber) {
  int exit = -1;
  ASSERT_FALSE(os::RunProcess("/bin/sh", {"-c", "kill -KILL $$"}, {}, &exit));
  EXPECT_EQ(exit, 128 + SIGKILL);
}
#endif

TEST_F(OsTest, SettingsLiveInAFolderNamedBeyondAscii) {
  const fs::path folder = SettingsDir() / os::PathFromUtf8(kText);
  SetEnv("ZYNHOST_SETTINGS_DIR", os::PathToUtf8(folder).c_str());
  RestartHost();
  EXPECT_EQ(control::SettingsFolder(), os::PathToUtf8(folder));
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("A", 0);
  ASSERT_NE(repository, nullptr);
  ZYNUnicodeString written(kText.c_str());
  ASSERT_EQ(repository->WriteAttr("text", &written), 1);
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_TRUE(fs::exists(folder / "settings" / "A.json"));

  RestartHost();
  ZYNUnicodeString read;
  EXPECT_EQ(ZYNSysSettingRepository::GetRepository("A", 0)->ReadAttr("text", &read), 1);
  EXPECT_STREQ(read.ConvertToChar(), kText.c_str());
  SetEnv("ZYNHOST_SETTINGS_DIR", os::PathToUtf8(SettingsDir()).c_str());
}

constexpr const char* kChild = "OsTest.DISABLED_ChildReportsWhatItReceived";
constexpr int kChildStatus = 7;

// A large table's memory is usable to its last byte and given back whole; on
// POSIX systems a table of 8 MiB or more is mapped apart, in whole large pages
// (2 MiB) from a large-page boundary, and counted.
TEST_F(OsTest, TableMemoryIsUsableAlignedAndCounted) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  struct Row {
    std::size_t bytes;
    std::size_t mappedApart;  // on POSIX systems
  };
  const Row rows[] = {
      {64, 0},
      {8 * kMiB - 1, 0},          // the largest from the heap
      {8 * kMiB, 8 * kMiB},       // the smallest mapped apart: four whole pages
      {8 * kMiB + 1, 10 * kMiB},  // one byte into a fifth page
      {9 * kMiB + 3, 10 * kMiB},
      {10 * kMiB - 1, 10 * kMiB},
  };
  const std::size_t before = os::TableMemoryMappedApart();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    auto* const memory = static_cast<unsigned char*>(os::AllocateTableMemory(row.bytes));
    std::fill(memory, memory + row.bytes, 0xA5);
    EXPECT_EQ(std::count(memory, memory + row.bytes, 0xA5), static_cast<std::ptrdiff_t>(row.bytes));
#if !defined(_WIN32)
    EXPECT_EQ(os::TableMemoryMappedApart(), before + row.mappedApart);
    if (row.mappedApart > 0) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % (std::uintptr_t{1} << 21), 0U);
    }
#endif
    os::FreeTableMemory(memory, row.bytes);
    EXPECT_EQ(os::TableMemoryMappedApart(), before);
  }
}

#if defined(__linux__)
// Whether the system lists the mapping that holds the address `at` as advised
// onto large pages (flag "hg" in its VmFlags in /proc/self/smaps).
bool AdvisedOntoLargePages(std::uintptr_t at) {
  std::ifstream smaps("/proc/self/smaps");
  bool holds = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long long from = 0;
    unsigned long long to = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2) {
      holds = from <= at && at < to;
      continue;
    }
    if (!holds || line.rfind("VmFlags:", 0) != 0) continue;
    std::istringstream flags(line.substr(8));
    for (std::string flag; flags >> flag;) {
      if (flag == "hg") return true;
    }
    return false;
  }
  return false;
}

constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;

// The address of `memory`.
std::uintptr_t AddressOf(const void* memory) { return reinterpret_cast<std::uintptr_t>(memory); }

// A table mapped apart is advised onto large pages from its first byte to its
// last, and so is what a large read is read into, where the system takes such
// advice (it has transparent huge pages).
TEST_F(OsTest, LargeTablesAndReadsAreAdvisedOntoLargePages) {
  if (!fs::exists("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "this system has no transparent huge pages";
  }
  constexpr std::size_t kBytes = std::size_t{8} << 20;
  auto* const table = static_cast<unsigned char*>(os::AllocateTableMemory(kBytes));
  for (const std::size_t offset : {std::size_t{0}, kBytes / 2, kBytes - 1}) {
    EXPECT_TRUE(AdvisedOntoLargePages(AddressOf(table + offset))) << offset;
  }
  os::FreeTableMemory(table, kBytes);

  // A file of an odd size: its read's memory ends past its last large-page
  // boundary by an odd number of bytes.
  const fs::path file = SettingsDir() / "large.json";
  os::OutputFile output;
  ASSERT_FALSE(output.Create(file));
  ASSERT_FALSE(output.Write(std::string(kBytes + 1, 'x')));
  ASSERT_FALSE(output.Close());
  // The whole large pages of a read's memory, and only those: the advice
  // reaches no memory beyond them. Both reads, the bounded one and the other.
  for (const bool bounded : {true, false}) {
    SCOPED_TRACE(bounded ? "ReadRegularFile" : "ReadFile");
    std::string bytes;
    ASSERT_FALSE(bounded ? os::ReadRegularFile(file, kBytes + 1, &bytes)
                         : os::ReadFile(file, &bytes));
    ASSERT_EQ(bytes.size(), kBytes + 1);
    const std::uintptr_t start = AddressOf(bytes.data());
    const std::uintptr_t end = AddressOf(bytes.data() + bytes.capacity());
    const std::uintptr_t firstBoundary = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t lastBoundary = end & ~(kLargePage - 1);
    EXPECT_TRUE(AdvisedOntoLargePages(firstBoundary));
    EXPECT_TRUE(AdvisedOntoLargePages(lastBoundary - 1));
    if (firstBoundary != start) {
      EXPECT_FALSE(AdvisedOntoLargePages(firstBoundary - 1));
      EXPECT_FALSE(AdvisedOntoLargePages(start));
    }
    if (lastBoundary != end) {
      EXPECT_FALSE(AdvisedOntoLargePages(lastBoundary));
      EXPECT_FALSE(AdvisedOntoLargePages(end - 1));
    }
  }
}
#endif

TEST_F(OsTest, AChildGetsItsArgumentsEnvironmentAndStreamsAsGiven) {
  const fs::path report = SettingsDir() / os::PathFromUtf8(kText + ".report");
  const fs::path output = SettingsDir() / "output.txt";
  const fs::path error = SettingsDir() / "error.txt";
  // More filter patterns, which match no test, each with what a command line
  // has to quote or escape: spaces, tabs, quotes, backslashes before a quote
  // and at the end.
  const std::string filter =
      std::string(kChild) + ":with space:with\ttab:\"quoted\":back\\slash:back\\\\\"quote:end\\\\";
  int status = -1;
  ASSERT_FALSE(os::RunProcess(
      os::ExecutablePath(), {"--gtest_filter=" + filter, "--gtest_also_run_disabled_tests"},
      {{"ZYNTEST_OS_REPORT", os::PathToUtf8(report)}, {"ZYNTEST_OS_TEXT", kText}},
      {os::NullDevice(), output, error}, &status));
  EXPECT_EQ(status, kChildStatus);

  std::string text;
  ASSERT_FALSE(os::ReadFile(report, &text));
  EXPECT_EQ(text, "filter=" + filter + "\ntext=" + kText + "\ninput=none\n");
  ASSERT_FALSE(os::ReadFile(output, &text));
  EXPECT_THAT(text, HasSubstr("child output"));
  EXPECT_THAT(text, Not(HasSubstr("child error")));
  ASSERT_FALSE(os::ReadFile(error, &text));
  EXPECT_THAT(text, HasSubstr("child error"));
}

#ifndef _WIN32
// A child starts with SIGINT and SIGTERM as a process normally has them,
// whatever the starting thread blocks or this process ignores, so that the
// signal it is sent ends it; the caller learns its id before the wait.
TEST_F(OsTest, AChildStartsWithTheStopSignalsAtTheirDefaultAction) {
  struct Case {
    const char* name;
    int signal;
    bool ignored;  // else blocked in the starting thread
  };
  const Case cases[] = {{"INT", SIGINT, false},
                        {"TERM", SIGTERM, false},
                        {"INT", SIGINT, true},
                        {"TERM", SIGTERM, true}};
  const fs::path said = SettingsDir() / "child.pid";
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.name) + (test.ignored ? " ignored" : " blocked"));
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, test.signal);
    sigset_t mask;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous = {};
    if (test.ignored) {
      ASSERT_EQ(sigaction(test.signal, &ignore, &previous), 0);
    } else {
      ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &one, &mask), 0);
    }
    std::uint64_t reported = 0;
    int status = -1;
    const std::string script =
        "echo $$ > '" + said.string() + "'; kill -" + test.name + " $$; exit 7";
    const std::error_code error = os::RunProcess(
        "/bin/sh", {"-c", script}, {}, {}, [&](std::uint64_t id) { reported = id; }, &status);
    if (test.ignored) {
      sigaction(test.signal, &previous, nullptr);
    } else {
      pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    }
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(status, 128 + test.signal);
    std::string text;
    ASSERT_FALSE(os::ReadFile(said, &text));
    EXPECT_EQ(std::to_string(reported) + "\n", text);
  }
}
#endif

#if defined(__linux__)
// A child starts with no signal blocked at all, whatever the starting thread
// blocks (here a signal other than the stop signals).
TEST_F(OsTest, AChildStartsWithNoSignalBlocked) {
  const fs::path said = SettingsDir() / "child.mask";
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, SIGUSR1);
  sigset_t mask;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &one, &mask), 0);
  int status = -1;
  const std::error_code error =
      // The shell becomes grep, which reads its own mask: the shell's would
      // show every signal blocked while it starts a command of its own.
      os::RunProcess("/bin/sh",
                     {"-c", "exec grep '^SigBlk:' /proc/self/status > '" + said.string() + "'"}, {},
                     {}, nullptr, &status);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  ASSERT_FALSE(error) << error.message();
  EXPECT_EQ(status, 0);
  std::string text;
  ASSERT_FALSE(os::ReadFile(said, &text));
  EXPECT_EQ(text, "SigBlk:\t0000000000000000\n");
}
#endif

TEST_F(OsTest, AMissingProgramIsAnErrorAndLeavesTheStatus) {
  int status = -1;
  EXPECT_TRUE(os::RunProcess(SettingsDir() / "no-such-program", {}, {}, &status));
  EXPECT_EQ(status, -1);
}

// The child: writes to the file ZYNTEST_OS_REPORT names what reached it (its
// test filter, ZYNTEST_OS_TEXT, whether its input had anything), prints a line
// on each output stream and exits with kChildStatus.
TEST_F(OsTest, DISABLED_ChildReportsWhatItReceived) {
  const char* reportVariable = os::EnvironmentValue("ZYNTEST_OS_REPORT");
  ASSERT_NE(reportVariable, nullptr);
  const fs::path report = os::PathFromUtf8(reportVariable);
  const char* text = os::EnvironmentValue("ZYNTEST_OS_TEXT");
  const std::string content = "filter=" + GTEST_FLAG_GET(filter) +
                              "\ntext=" + (text == nullptr ? "(unset)" : text) +
                              "\ninput=" + (std::getchar() == EOF ? "none" : "some") + "\n";
  os::OutputFile file;
  ASSERT_FALSE(file.Create(report));
  ASSERT_FALSE(file.Write(content));
  ASSERT_FALSE(file.Close());
  std::fputs("child output\n", stdout);
  std::fflush(stdout);
  std::fputs("child error\n", stderr);
  // Exiting skips the fixture's teardown: its folder goes first.
  std::error_code ignored;
  fs::remove_all(SettingsDir(), ignored);
  std::exit(kChildStatus);
}

}  // namespace
}  // namespace zyntest
