// tests/host/repository_save_test.cpp - the merging atomic save, its failure at every step, and its
// lock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
// The two calls of <windows.h> the attribute test needs; the header itself
// clashes with the platform's declarations.
extern "C" __declspec(dllimport) int __stdcall SetFileAttributesW(const wchar_t* name,
                                                                  unsigned long attributes);
extern "C" __declspec(dllimport) unsigned long __stdcall GetFileAttributesW(const wchar_t* name);
// And those of the access control list test, from advapi32 and kernel32.
extern "C" __declspec(dllimport) int __stdcall ConvertStringSecurityDescriptorToSecurityDescriptorW(
    const wchar_t* text, unsigned long revision, void** descriptor, unsigned long* size);
// The text it hands back is memory the system allocated, so the caller frees it with LocalFree, as
// AccessControlListOf does.
extern "C" __declspec(dllimport) int __stdcall ConvertSecurityDescriptorToStringSecurityDescriptorW(
    void* descriptor, unsigned long revision, unsigned long information, wchar_t** text,
    unsigned long* length);
extern "C" __declspec(dllimport) int __stdcall SetFileSecurityW(const wchar_t* name,
                                                                unsigned long information,
                                                                void* descriptor);
// Meant to be called twice: with no buffer and size 0 it reports the length it needs, then it
// fills a buffer of that length.
extern "C" __declspec(dllimport) int __stdcall GetFileSecurityW(const wchar_t* name,
                                                                unsigned long information,
                                                                void* descriptor,
                                                                unsigned long size,
                                                                unsigned long* needed);
// Frees both kinds of memory the conversions above allocate: the descriptor made from text and the
// text made from a descriptor.
extern "C" __declspec(dllimport) void* __stdcall LocalFree(void* memory);
#else
#include <sys/stat.h>
#endif

#include "host/control/control.h"
#include "host/os/os.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace fs = std::filesystem;
using RepositorySaveTest = HostTest;

// Repository "A" is the file settings/A.json under SettingsDir(). Tests that damage the file or
// block its folder open the repository first, so that the trouble meets the save and not the
// opening.
ZYNSysSettingRepository* Settings(const char* name) {
  return ZYNSysSettingRepository::GetRepository(name, 0);
}

// Changes memory alone; the file follows at SaveRepository. An ASSERT inside a helper returns from
// the helper and not from the test, so a failed write is reported here while the calling test goes
// on.
void Write(ZYNSysSettingRepository* repository, const char* attribute, const char* text) {
  ZYNUnicodeString value(text);
  ASSERT_EQ(repository->WriteAttr(attribute, &value), 1);
}

// The result of ReadAttr is not checked. The value starts as "<missing>" instead, so a read that
// leaves it untouched shows up in the caller's comparison as that text and cannot pass for an
// empty attribute.
std::string Read(ZYNSysSettingRepository* repository, const char* attribute) {
  ZYNUnicodeString value("<missing>");
  repository->ReadAttr(attribute, &value);
  return value.ConvertToChar();
}

// The save is a three-way merge: the file as it is now is the base, and the attributes written
// here since the last save go over it. "theirs" comes out as 3 from the file, "mine" as 2 from
// this process although the file says 3, and "added" is taken over.
TEST_F(RepositorySaveTest, SaveMergesThisProcessesChangesIntoTheFileAsItIsNow) {
  const fs::path file = SettingsDir() / "settings" / "A.json";
  WriteBytes(file, R"({"kept": "1", "theirs": "1", "mine": "1"})");
  ZYNSysSettingRepository* repository = Settings("A");
  ASSERT_NE(repository, nullptr);
  Write(repository, "mine", "2");
  Write(repository, "new", "2");
  // Another process saves meanwhile: it changes one attribute and adds one.
  WriteBytes(file, R"({"kept": "1", "theirs": "3", "mine": "3", "added": "3"})");

  ASSERT_EQ(repository->SaveRepository(), S_OK);
  // The order is part of the check: attributes of the file keep their places, even when their
  // value is replaced, and an attribute the file did not have goes to the end.
  EXPECT_EQ(ReadBytes(file),
            "{\n  \"kept\": \"1\",\n  \"theirs\": \"3\",\n  \"mine\": \"2\",\n  \"added\": \"3\",\n"
            "  \"new\": \"2\"\n}\n");
  // Memory now holds what the file holds.
  EXPECT_EQ(Read(repository, "theirs"), "3");
  EXPECT_EQ(Read(repository, "added"), "3");
  EXPECT_EQ(Read(repository, "mine"), "2");

  // A later save does not bring back this process's older view of "theirs",
  // nor its own values that are saved already.
  WriteBytes(file, R"({"theirs": "4", "mine": "4"})");
  Write(repository, "new", "5");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  // Only "new" was written since the last save, so "mine" stays at the file's 4. "kept" and
  // "added" are gone from the file and do not return, although the last save had put them there.
  EXPECT_EQ(ReadBytes(file), "{\n  \"theirs\": \"4\",\n  \"mine\": \"4\",\n  \"new\": \"5\"\n}\n");
  // The lock file may stay beside the repository file, so it is left out of the listing; a
  // temporary file left by the save would show here.
  EXPECT_THAT(NamesInButLocks(file.parent_path()), testing::ElementsAre("A.json"));
}

// A save with nothing waiting must still create the file, as an empty object, when there is none.
// The second half checks that a preference repository goes through the same kind of save, in its
// own folder.
TEST_F(RepositorySaveTest, FirstSaveWritesEvenAnEmptyRepository) {
  ASSERT_EQ(Settings("Empty")->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(SettingsDir() / "settings" / "Empty.json"), "{}\n");
  ZYNSysPreferenceRepository* preferences =
      ZYNSysPreferenceRepository::GetPreferenceRepository("P");
  ZYNUnicodeString value("v");
  ASSERT_EQ(preferences->WritePreference("k", &value), 1);
  ASSERT_EQ(preferences->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(SettingsDir() / "preferences" / "P.json"), "{\n  \"k\": \"v\"\n}\n");
}

// One step of the save to fail. The injected result is also the status SaveRepository must return,
// so the test sees that the save passes a step's own result on.
struct StepRow {
  const char* step;
  HRESULT injected;
  const char* named;  // how the line on standard error names the step
};

// Test names and failure messages show the row by its name.
void PrintTo(const StepRow& row, std::ostream* out) {
  // Keeps what follows the "::": in "RepositorySave::Lock" it is found at 14, so the text from 16
  // on is "Lock". Each step therefore needs a "::" in its name; without one, find gives npos, the
  // sum wraps to 1, and just the first character is cut off.
  const std::string step = row.step;
  *out << step.substr(step.find("::") + 2);
}

class SaveStepFailureTest : public RepositorySaveTest,
                            public testing::WithParamInterface<StepRow> {};

// Saves "old" unhindered, then makes one step of saving "new" fail. The file must still hold the
// old bytes, whichever step failed, because the new content is written elsewhere and takes the
// file's place at the rename, the last of these steps.
TEST_P(SaveStepFailureTest, OldFileSurvivesAndNoTempFileIsLeft) {
  const StepRow& row = GetParam();
  const fs::path file = SettingsDir() / "settings" / "A.json";
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "old");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  const std::string before = ReadBytes(file);

  Write(repository, "a", "new");
  // The last argument lets the fault fire once. That is why the second save below succeeds without
  // the fault being cleared first.
  control::InjectResult(row.step, row.injected, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(repository->SaveRepository(), row.injected);
  const std::string report = testing::internal::GetCapturedStderr();
  // Counting newlines checks that a failed save reports exactly one line, so the path, the step
  // and the reason looked for below all stand in that line.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_THAT(report, testing::HasSubstr(file.string()));
  EXPECT_THAT(report, testing::HasSubstr(std::string("the ") + row.named + " step failed"));
  EXPECT_THAT(report,
              testing::HasSubstr(row.injected == E_FAIL ? "an injected failure (0x80004005)"
                                                        : "an injected failure (0x80070005)"));
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_THAT(NamesInButLocks(file.parent_path()), testing::ElementsAre("A.json"));

  // The change is still waiting in memory: the next save writes it.
  EXPECT_EQ(Read(repository, "a"), "new");
  // Nothing is written again before this save: a failed save must leave its changes marked as
  // unsaved, or this one would have nothing to add to the file's "old".
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(file), "{\n  \"a\": \"new\"\n}\n");
  EXPECT_THAT(NamesInButLocks(file.parent_path()), testing::ElementsAre("A.json"));
}

// The rows follow the order of the save's steps and use two different results, so a save that
// returned one fixed status would fail some row. The folder flush is not among them: it comes
// after the rename, when the old file is already replaced, and has a test of its own.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, SaveStepFailureTest,
    testing::Values(StepRow{"RepositorySave::Lock", E_FAIL, "lock"},
                    StepRow{"RepositorySave::Reread", E_ACCESSDENIED, "reread"},
                    StepRow{"RepositorySave::WriteTemp", E_FAIL, "write"},
                    StepRow{"RepositorySave::Flush", E_FAIL, "flush"},
                    StepRow{"RepositorySave::Rename", E_ACCESSDENIED, "rename"}),
    RowName());

// A regular file stands where the settings folder belongs, so the folder cannot be created. The
// lock file would lie in that folder, which is why the failure counts as one of the lock step. The
// blocking file must come through unchanged.
TEST_F(RepositorySaveTest, SaveWhoseFolderCannotBeMadeFailsAtTheLockStepSayingWhy) {
  ZYNSysSettingRepository* repository = Settings("A");  // no settings folder yet
  ASSERT_NE(repository, nullptr);
  Write(repository, "a", "1");
  WriteBytes(SettingsDir() / "settings", "a file where the folder would be");

  testing::internal::CaptureStderr();
  EXPECT_EQ(repository->SaveRepository(), E_FAIL);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_THAT(report, testing::HasSubstr((SettingsDir() / "settings" / "A.json").string()));
  EXPECT_THAT(report, testing::HasSubstr("the lock step failed: its folder cannot be made"));
  EXPECT_EQ(ReadBytes(SettingsDir() / "settings"), "a file where the folder would be");
}

// Merging needs the file's present content, so a file that cannot be parsed stops the save before
// anything is written. Otherwise the attributes that someone might still rescue from the damaged
// text would be lost.
TEST_F(RepositorySaveTest, FileThatTurnedUnparsableIsNeverOverwritten) {
  const fs::path file = SettingsDir() / "settings" / "A.json";
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "1");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  const std::string broken = "{\"a\": \"1\",";
  WriteBytes(file, broken);  // damaged behind this process's back

  Write(repository, "a", "2");
  testing::internal::CaptureStderr();
  EXPECT_EQ(repository->SaveRepository(), E_FAIL);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_THAT(report, testing::HasSubstr(file.string()));
  // The damaged text {"a": "1", has 10 characters, so the parser runs out of input at column 11,
  // just past the comma.
  EXPECT_THAT(report, testing::HasSubstr("line 1, column 11"));
  EXPECT_EQ(ReadBytes(file), broken);
  EXPECT_THAT(NamesInButLocks(file.parent_path()), testing::ElementsAre("A.json"));
}

TEST_F(RepositorySaveTest, SaveWaitsForTheLockWithoutStoppingOtherThreads) {
  const fs::path folder = SettingsDir() / "settings";
  fs::create_directories(folder);
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "1");

  zynhost::os::FileLock held;
  // Acquire returns an error code, so false means the lock was taken. The name must be the one the
  // save uses, a dot, the file's name and ".lock", or the save would not wait at all.
  ASSERT_FALSE(held.Acquire(folder / ".A.json.lock"));
  std::atomic<bool> saved{false};
  std::thread saver([&] {
    EXPECT_EQ(repository->SaveRepository(), S_OK);
    saved = true;
  });
  // Gives the saver time to reach the lock. On a slow machine the two checks below still pass, as
  // a saver that has not got that far has saved nothing either.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(saved);
  EXPECT_FALSE(fs::exists(folder / "A.json"));
  // The waiting save holds no lock of this process: another thread reads and
  // writes the same repository meanwhile.
  auto other = std::async(std::launch::async, [&] {
    Write(repository, "b", "2");
    return Read(repository, "a");
  });
  // Waiting with a limit turns a blocked reader into a failed expectation instead of a hanging
  // test: the lock is released below in either case, and the other thread can then finish.
  const bool otherDone = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(otherDone) << "reads and writes wait for the save's lock";
  EXPECT_FALSE(saved);
  // Must come before the join: the saver waits for this lock, and joining it while the lock is
  // held here would leave both waiting until the save gave up.
  held.Release();
  saver.join();
  EXPECT_EQ(other.get(), "1");
  EXPECT_TRUE(saved);
  const std::string bytes = ReadBytes(folder / "A.json");
  // Only "a" is looked for. "b" was written while the save was under way, and this test does not
  // settle whether that save or a later one carries it.
  EXPECT_THAT(bytes, testing::HasSubstr("\"a\": \"1\""));
}

TEST_F(RepositorySaveTest, SaveGivesUpOnALockHeldTooLongWithOneLine) {
  SetEnv("ZYNHOST_LOCK_TIMEOUT_MS", "300");
  // The restart comes after the variable is set, and the repository is opened after the restart,
  // so that the host this test saves through is one started with the short timeout.
  RestartHost();
  const fs::path folder = SettingsDir() / "settings";
  fs::create_directories(folder);
  WriteBytes(folder / "A.json", "{}");
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "1");

  zynhost::os::FileLock held;
  ASSERT_FALSE(held.Acquire(folder / ".A.json.lock"));
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  const HRESULT status = repository->SaveRepository();
  const auto waited = std::chrono::steady_clock::now() - start;
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(FAILED(status));
  // Only a lower bound: the save must not give up early. How much longer it takes depends on the
  // load of the machine, so an upper bound would make the test fail by chance.
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_THAT(report, testing::HasSubstr((folder / "A.json").string()));
  EXPECT_THAT(report, testing::HasSubstr("300 ms"));
  EXPECT_EQ(ReadBytes(folder / "A.json"), "{}");
  held.Release();

  // Once the lock is free, the change waiting in memory is saved.
  EXPECT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(folder / "A.json"), "{\n  \"a\": \"1\"\n}\n");
  SetEnv("ZYNHOST_LOCK_TIMEOUT_MS", nullptr);
}

// --- The files a save creates and replaces -------------------------------------

// Temporary names of savers that have gone: an older host's one name, and one
// of a process id that no process has.
constexpr const char* kLeftoverNames[] = {".A.json.tmp", ".A.json.4194399-0-0badf00d.tmp"};

// Plants each kind of leftover under each leftover name, 8 rows in all, and saves over it. A save
// that opened such a name for writing would change the precious file through either link, or
// create a file through the dangling one; instead the leftover itself must be gone and A.json be a
// file of its own.
TEST_F(RepositorySaveTest, LeftoverTemporaryFileIsRemovedNeverWrittenThrough) {
  const fs::path folder = SettingsDir() / "settings";
  const fs::path other = SettingsDir() / "other.txt";
  struct Row {
    const char* label;
    std::function<bool(const fs::path&)> plant;  // false: the system cannot make it
  };
  const Row rows[] = {{"a symbolic link to another file",
                       [&](const fs::path& temp) {
                         std::error_code error;
                         fs::create_symlink(other, temp, error);
                         return !error;
                       }},
                      {"a hard link to another file",
                       [&](const fs::path& temp) {
                         // A hard link is a second name of the same file, so bytes written to the
                         // temporary name would appear in other.txt, and no check for symbolic
                         // links would notice.
                         std::error_code error;
                         fs::create_hard_link(other, temp, error);
                         return !error;
                       }},
                      {"a dangling symbolic link",
                       [&](const fs::path& temp) {
                         std::error_code error;
                         fs::create_symlink(SettingsDir() / "made-by-the-save.txt", temp, error);
                         return !error;
                       }},
                      {"a stale temporary file", [&](const fs::path& temp) {
                         WriteBytes(temp, "stale");
                         return true;
                       }}};
  for (const char* leftover : kLeftoverNames) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.label) + " as " + leftover);
      // Each row starts afresh: a restarted host, no A.json and the other file's content restored,
      // so neither a repository still in memory nor an earlier row's damage can decide the
      // outcome.
      RestartHost();
      fs::create_directories(folder);
      fs::remove(folder / "A.json");
      WriteBytes(other, "precious");
      if (!row.plant(folder / leftover)) {
        std::printf("cannot plant %s here: row skipped\n", row.label);
        continue;
      }
      ZYNSysSettingRepository* repository = Settings("A");
      Write(repository, "a", "1");
      ASSERT_EQ(repository->SaveRepository(), S_OK);
      EXPECT_EQ(ReadBytes(other), "precious");
      EXPECT_FALSE(fs::exists(SettingsDir() / "made-by-the-save.txt"));
      EXPECT_FALSE(fs::is_symlink(folder / "A.json"));
      EXPECT_EQ(ReadBytes(folder / "A.json"), "{\n  \"a\": \"1\"\n}\n");
      EXPECT_THAT(NamesInButLocks(folder), testing::ElementsAre("A.json"));
    }
  }
}

// The counterpart of the leftover test: what a save must not remove. Each name misses one
// condition: its process is still running, its middle part does not have the expected form, it
// belongs to repository B, or its last part is not hexadecimal.
TEST_F(RepositorySaveTest, RunningSaversTemporaryFileAndOtherFilesAreLeftAlone) {
  const fs::path folder = SettingsDir() / "settings";
  std::vector<std::string> kept = {".A.json.1-0-00000000.tmp" /* not of a saver that has gone */,
                                   ".A.json.x.tmp", ".B.json.4194399-0-0badf00d.tmp",
                                   ".A.json.4194399-0-nothex.tmp"};
#if defined(_WIN32)
  // Removes the name with process id 1, so that name must stay first in the list.
  kept.erase(kept.begin());  // no process id is sure to be running there
#endif
  for (const std::string& name : kept) WriteBytes(folder / name, "theirs");
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "1");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  for (const std::string& name : kept) EXPECT_EQ(ReadBytes(folder / name), "theirs") << name;
  // The one extra name is A.json itself: 5 files where all four names are planted, 4 on Windows. A
  // temporary file of this save left behind would raise the count.
  EXPECT_EQ(NamesInButLocks(folder).size(), kept.size() + 1);
}

#if defined(_WIN32)
// The save puts a new file in the old one's place, and a new file starts with attributes of its
// own. The hidden flag survives only if the save carries it over.
TEST_F(RepositorySaveTest, SaveKeepsTheFilesAttributes) {
  const fs::path file = SettingsDir() / "settings" / "A.json";
  WriteBytes(file, "{}");
  constexpr unsigned long kHidden = 0x2;  // FILE_ATTRIBUTE_HIDDEN
  ASSERT_NE(::SetFileAttributesW(file.c_str(), kHidden), 0);
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "1");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(file), "{\n  \"a\": \"1\"\n}\n");
  EXPECT_NE(::GetFileAttributesW(file.c_str()) & kHidden, 0UL);
}

// The file's access control list in the system's text form; empty when it
// cannot be read.
std::wstring AccessControlListOf(const fs::path& file) {
  constexpr unsigned long kDacl = 0x4;  // DACL_SECURITY_INFORMATION
  unsigned long size = 0;
  ::GetFileSecurityW(file.c_str(), kDacl, nullptr, 0, &size);
  std::vector<unsigned char> descriptor(size);
  // The first call fails by design and leaves the needed length in size. A size still 0 means that
  // not even the length could be learned, and the empty result tells the caller so.
  if (size == 0 || ::GetFileSecurityW(file.c_str(), kDacl, descriptor.data(), size, &size) == 0) {
    return {};
  }
  wchar_t* text = nullptr;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), 1, kDacl, &text,
                                                             nullptr) == 0) {
    return {};
  }
  // Copied into the string before the system's buffer is freed on the next line.
  std::wstring result = text;
  ::LocalFree(text);
  return result;
}

TEST_F(RepositorySaveTest, SaveKeepsTheFilesAccessControlList) {
  const fs::path file = SettingsDir() / "settings" / "A.json";
  WriteBytes(file, "{}");
  // Protected, with the built-in users allowed to read and write.
  void* descriptor = nullptr;
  ASSERT_NE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:P(A;;FRFW;;;BU)(A;;FA;;;SY)(A;;FA;;;OW)", 1, &descriptor, nullptr),
            0);
  // The result is kept and judged further down, so that the descriptor is freed on the skipping
  // path too.
  const int set = ::SetFileSecurityW(file.c_str(), 0x4, descriptor);
  ::LocalFree(descriptor);
  const std::wstring before = AccessControlListOf(file);
  // A file system may accept the call and yet store nothing, so the list is read back and searched
  // for BU, the entry for the built-in users. Without it, the comparison at the end would prove
  // nothing.
  if (set == 0 || before.find(L"BU") == std::wstring::npos) {
    GTEST_SKIP() << "this system keeps no access control list on the file";
  }
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "1");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(file), "{\n  \"a\": \"1\"\n}\n");
  EXPECT_EQ(AccessControlListOf(file), before);
}
#else
TEST_F(RepositorySaveTest, SaveKeepsThePermissionBitsAndNewFilesArePrivate) {
  const fs::path folder = SettingsDir() / "settings";
  ZYNSysSettingRepository* fresh = Settings("Fresh");
  Write(fresh, "a", "1");
  ASSERT_EQ(fresh->SaveRepository(), S_OK);
  struct stat status {};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  // The mask 07777 drops the file type bits of st_mode and keeps the permission bits together with
  // set-user-id, set-group-id and sticky, so an unexpected special bit fails the check as well.
  EXPECT_EQ(status.st_mode & 07777, 0700U);
  ASSERT_EQ(::stat((folder / "Fresh.json").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600U);

  // 0400 shows that a file without write permission can still be saved: a rename needs write
  // permission on the folder and not on the file it replaces. The other modes show that the
  // private 0600 of new files is not forced on existing ones.
  for (const mode_t mode : {0400, 0600, 0640, 0664}) {
    SCOPED_TRACE(mode);
    const fs::path file = folder / "A.json";
    // Removing comes first because the round before leaves a file with its own mode; after 0400,
    // opening it for writing could be refused.
    fs::remove(file);
    WriteBytes(file, "{}");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    RestartHost();
    ZYNSysSettingRepository* repository = Settings("A");
    Write(repository, "a", "1");
    ASSERT_EQ(repository->SaveRepository(), S_OK);
    EXPECT_EQ(ReadBytes(file), "{\n  \"a\": \"1\"\n}\n");
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
  }
}
#endif

TEST_F(RepositorySaveTest, LinkedFileIsReadAndSavedThroughItsLink) {
  const fs::path versioned = SettingsDir() / "versioned";
  const fs::path target = versioned / "mine.json";
  const fs::path link = SettingsDir() / "settings" / "A.json";
  WriteBytes(target, R"({"a": "1"})");
  fs::create_directories(link.parent_path());
  std::error_code error;
  // A relative link is resolved from the folder it lies in, so from settings/ this leads to
  // versioned/mine.json. The text of the link is compared after the save, so a link rewritten as
  // an absolute path would be noticed.
  fs::create_symlink(fs::path("..") / "versioned" / "mine.json", link, error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();

  ZYNSysSettingRepository* repository = Settings("A");
  ASSERT_NE(repository, nullptr);
  EXPECT_EQ(Read(repository, "a"), "1");
  Write(repository, "b", "2");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), fs::path("..") / "versioned" / "mine.json");
  EXPECT_EQ(ReadBytes(target), "{\n  \"a\": \"1\",\n  \"b\": \"2\"\n}\n");
  // Both folders are listed, as a temporary file could be left beside the target or beside the
  // link.
  EXPECT_THAT(NamesInButLocks(versioned), testing::ElementsAre("mine.json"));
  EXPECT_THAT(NamesInButLocks(link.parent_path()), testing::ElementsAre("A.json"));

  // Another process saved through the link meanwhile: merged, still a link.
  WriteBytes(target, R"({"a": "1", "b": "2", "c": "3"})");
  Write(repository, "a", "4");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "{\n  \"a\": \"4\",\n  \"b\": \"2\",\n  \"c\": \"3\"\n}\n");

  // A link that came to lead nowhere is refused by the save, which creates nothing.
  fs::remove(target);
  Write(repository, "a", "5");
  testing::internal::CaptureStderr();
  EXPECT_EQ(repository->SaveRepository(), E_FAIL);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_THAT(report, testing::HasSubstr(link.string()));
  EXPECT_THAT(report, testing::HasSubstr("not a regular file"));
  // A dangling link must not be taken for a repository that has no file yet; a first save would
  // create the target here.
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(RepositorySaveTest, LinkedFileOfALongNameGetsItsLockAndTemporaryNamesCutToFit) {
  struct Row {
    const char* repository;
    std::string target;  // a name that fits, and leaves no room for ".NAME.lock"
    std::string lock;    // cut at a character
  };
  // File names are limited to 255 on the usual file systems. The full lock name would take 1 + 251
  // + 5 = 257, so the name inside is cut to 249, which gives exactly 255.
  std::vector<Row> rows = {{"Ascii", std::string(251, 'x'), "." + std::string(249, 'x') + ".lock"}};
#if !defined(_WIN32)
  std::string wide;  // 84 euro signs of 3 bytes
  for (int i = 0; i < 84; ++i) wide += "\xE2\x82\xAC";
  // 84 signs of 3 bytes make 252 bytes, and the limit is counted in bytes here. Cutting to 249
  // keeps 83 whole signs, so the lock's name stays valid UTF-8.
  rows.push_back({"Wide", wide, "." + wide.substr(0, 249) + ".lock"});
#endif
  const fs::path versioned = SettingsDir() / "versioned";
  fs::create_directories(SettingsDir() / "settings");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.repository);
    const fs::path target = versioned / row.repository / row.target;
    WriteBytes(target, R"({"a": "1"})");
    std::error_code error;
    fs::create_symlink(fs::path("..") / "versioned" / row.repository / row.target,
                       SettingsDir() / "settings" / (std::string(row.repository) + ".json"), error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
    ZYNSysSettingRepository* repository = Settings(row.repository);
    ASSERT_NE(repository, nullptr);
    Write(repository, "b", "2");
    EXPECT_EQ(repository->SaveRepository(), S_OK);
    EXPECT_EQ(ReadBytes(target), "{\n  \"a\": \"1\",\n  \"b\": \"2\"\n}\n");
    // Lists the lock files too, unlike most checks here, since the cut name of the lock is the
    // point. Nothing else may remain, so the temporary file is gone as well.
    EXPECT_THAT(NamesIn(target.parent_path()), testing::ElementsAre(row.lock, row.target));
  }
}

// How many descriptors of this process are open on `file`: a save waiting for
// a lock keeps its lock file open. Linux shows them in /proc/self/fd.
std::size_t DescriptorsOpenOn(const fs::path& file) {
  std::size_t count = 0;
  std::error_code error;
  for (fs::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code unreadable;
    if (fs::read_symlink(entry->path(), unreadable) == file) ++count;
  }
  return count;
}

// True once another holder than the test (a save) has `lock` open beside the
// test's own descriptor, within 10 s: it waits for the lock the test holds.
bool SaveWaitsFor(const fs::path& lock) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The test's own lock accounts for one descriptor and the waiting save for the second. The
  // caller must therefore hold the lock already, or the count of 2 is not reached by one save.
  while (DescriptorsOpenOn(lock) < 2) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST_F(RepositorySaveTest, LinkChangedWhileTheSaveWaitedForTheLockIsSavedAtItsNewTarget) {
#if !defined(__linux__)
  GTEST_SKIP() << "the save's wait for the lock is seen through /proc/self/fd";
#endif
  const fs::path versioned = SettingsDir() / "versioned";
  const fs::path link = SettingsDir() / "settings" / "A.json";
  WriteBytes(versioned / "first.json", R"({"a": "1"})");
  WriteBytes(versioned / "second.json", R"({"a": "2"})");
  fs::create_directories(link.parent_path());
  std::error_code error;
  fs::create_symlink(fs::path("..") / "versioned" / "first.json", link, error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  ZYNSysSettingRepository* repository = Settings("A");
  ASSERT_NE(repository, nullptr);
  Write(repository, "b", "3");

  // The save resolves the link to the first file and waits for its lock.
  const fs::path firstLock = fs::canonical(versioned) / ".first.json.lock";
  zynhost::os::FileLock held;
  ASSERT_FALSE(held.Acquire(firstLock));
  auto saved = std::async(std::launch::async, [&] { return repository->SaveRepository(); });
  // The link may change only after the save has resolved it and opened the first lock. Changed
  // earlier, the save would go to the second file at once and the test would show nothing.
  ASSERT_TRUE(SaveWaitsFor(firstLock)) << "the save never waited for the lock";
  // Meanwhile the link comes to lead to the second file.
  fs::remove(link);
  fs::create_symlink(fs::path("..") / "versioned" / "second.json", link);
  held.Release();

  EXPECT_EQ(saved.get(), S_OK);
  // "a" is 2, the new target's value, and not the 1 read when the repository was opened: the merge
  // starts from the file the link leads to once the lock is held, and adds just the unsaved "b".
  EXPECT_EQ(ReadBytes(versioned / "second.json"), "{\n  \"a\": \"2\",\n  \"b\": \"3\"\n}\n");
  EXPECT_EQ(ReadBytes(versioned / "first.json"), R"({"a": "1"})");
  EXPECT_TRUE(fs::is_symlink(link));
  // Neither lock is held any longer.
  EXPECT_FALSE(held.Acquire(firstLock, std::chrono::milliseconds(0)));
  zynhost::os::FileLock second;
  EXPECT_FALSE(second.Acquire(versioned / ".second.json.lock", std::chrono::milliseconds(0)));
}

TEST_F(RepositorySaveTest, FolderLinkChangedWhileTheSaveWaitedTakesTheLockOfTheNewFolder) {
#if !defined(__linux__)
  GTEST_SKIP() << "the save's wait for the lock is seen through /proc/self/fd";
#endif
  // The settings folder is a link, and the file is not there yet.
  const fs::path first = SettingsDir() / "first";
  const fs::path second = SettingsDir() / "second";
  fs::create_directories(first);
  fs::create_directories(second);
  const fs::path link = SettingsDir() / "settings";
  std::error_code error;
  fs::create_symlink("first", link, error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  ZYNSysSettingRepository* repository = Settings("A");
  ASSERT_NE(repository, nullptr);
  Write(repository, "b", "3");

  zynhost::os::FileLock firstLock;
  zynhost::os::FileLock secondLock;
  ASSERT_FALSE(firstLock.Acquire(fs::canonical(first) / ".A.json.lock"));
  // The second lock is held as well, so that the save has to stop there and can be seen waiting.
  // Were it free, the save could pass through it unnoticed.
  ASSERT_FALSE(secondLock.Acquire(fs::canonical(second) / ".A.json.lock"));
  auto saved = std::async(std::launch::async, [&] { return repository->SaveRepository(); });
  EXPECT_TRUE(SaveWaitsFor(fs::canonical(first) / ".A.json.lock"));
  fs::remove(link);
  fs::create_symlink("second", link);
  firstLock.Release();
  // The save now waits for the lock of the file in the folder the link leads to.
  EXPECT_TRUE(SaveWaitsFor(fs::canonical(second) / ".A.json.lock"));
  secondLock.Release();

  EXPECT_EQ(saved.get(), S_OK);
  EXPECT_EQ(ReadBytes(second / "A.json"), "{\n  \"b\": \"3\"\n}\n");
  EXPECT_FALSE(fs::exists(first / "A.json"));
}

TEST_F(RepositorySaveTest, LinkThatKeepsChangingIsFollowedFourTimesAtMost) {
#if !defined(__linux__)
  GTEST_SKIP() << "the save's wait for the lock is seen through /proc/self/fd";
#endif
  const fs::path versioned = SettingsDir() / "versioned";
  const fs::path link = SettingsDir() / "settings" / "A.json";
  fs::create_directories(link.parent_path());
  const auto target = [&](int i) { return "t" + std::to_string(i) + ".json"; };
  for (int i = 1; i <= 5; ++i) WriteBytes(versioned / target(i), "{}");
  // Between the remove and the create there is no link at all. That does no harm after the first
  // call, because the link is changed while the save is blocked on a lock held here.
  const auto linkTo = [&](int i, std::error_code* error) {
    fs::remove(link);
    fs::create_symlink(fs::path("..") / "versioned" / target(i), link, *error);
  };
  std::error_code error;
  linkTo(1, &error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  ZYNSysSettingRepository* repository = Settings("A");
  ASSERT_NE(repository, nullptr);
  Write(repository, "b", "3");

  // The first four targets' locks are held; each time the save waits for
  // one, the link comes to lead to the next target and the lock is let go.
  std::vector<zynhost::os::FileLock> held(4);
  const auto lockOf = [&](int i) { return fs::canonical(versioned) / ("." + target(i) + ".lock"); };
  for (int i = 1; i <= 4; ++i) ASSERT_FALSE(held[i - 1].Acquire(lockOf(i)));
  auto saved = std::async(std::launch::async, [&] { return repository->SaveRepository(); });
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(target(i));
    EXPECT_TRUE(SaveWaitsFor(lockOf(i))) << "the save never waited for this lock";
    // The link changes before the lock is released. The other way round, the save could take the
    // lock, find the link still leading to the same file and finish there.
    linkTo(i + 1, &error);
    held[i - 1].Release();
  }

  // The fourth lock taken, the save stays with its file.
  EXPECT_EQ(saved.get(), S_OK);
  // The save locks t1, t2, t3 and t4 in turn, each time finding that the link has moved on. After
  // the fourth it stops following and writes t4, though the link leads to t5 by then. The limit
  // keeps a link that never settles from holding a save for ever.
  EXPECT_EQ(ReadBytes(versioned / target(4)), "{\n  \"b\": \"3\"\n}\n");
  for (const int untouched : {1, 2, 3, 5})
    EXPECT_EQ(ReadBytes(versioned / target(untouched)), "{}");
}

// The rename gives the name A.json to a new file, so the other name keeps the old file and its
// bytes, and the link count of the saved file drops from 2 to 1. Writing in place would have
// changed both names.
TEST_F(RepositorySaveTest, SaveReplacesTheFileSoAnotherHardLinkKeepsTheOldContent) {
  const fs::path file = SettingsDir() / "settings" / "A.json";
  const fs::path other = SettingsDir() / "other.json";
  WriteBytes(file, R"({"a": "old"})");
  std::error_code error;
  fs::create_hard_link(file, other, error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "new");
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(file), "{\n  \"a\": \"new\"\n}\n");
  EXPECT_EQ(ReadBytes(other), R"({"a": "old"})");
  EXPECT_EQ(fs::hard_link_count(file), 1U);
}

TEST_F(RepositorySaveTest, FailedFolderFlushAfterTheRenameKeepsTheNewFileAndSaysSo) {
  const fs::path file = SettingsDir() / "settings" / "A.json";
  ZYNSysSettingRepository* repository = Settings("A");
  Write(repository, "a", "old");
  ASSERT_EQ(repository->SaveRepository(), S_OK);

  Write(repository, "a", "new");
  control::InjectResult("RepositorySave::FlushFolder", E_FAIL, 1);
  // Not durable yet: a failure, though the new file is in place and memory
  // holds what it holds.
  testing::internal::CaptureStderr();
  EXPECT_EQ(repository->SaveRepository(), E_FAIL);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_THAT(report, testing::HasSubstr("the folder flush step failed"));
  EXPECT_THAT(report, testing::HasSubstr("the new file is in place"));
  EXPECT_EQ(ReadBytes(file), "{\n  \"a\": \"new\"\n}\n");
  EXPECT_THAT(NamesInButLocks(file.parent_path()), testing::ElementsAre("A.json"));
  EXPECT_EQ(Read(repository, "a"), "new");
  // Another process's change since then is kept by the next save, which
  // flushes again.
  WriteBytes(file, R"({"a": "new", "theirs": "1"})");
  EXPECT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(file), "{\n  \"a\": \"new\",\n  \"theirs\": \"1\"\n}\n");
}

TEST_F(RepositorySaveTest, FailedSystemFlushFailsTheSaveWithTheSystemsReason) {
  struct Row {
    const char* operation;
    const char* named;  // how the line names the step
    bool replaced;      // the new file is in place
  };
  const fs::path file = SettingsDir() / "settings" / "A.json";
  // The reason is taken from the library and not spelled out, as the text for an input/output
  // error differs between systems.
  const std::string reason = std::make_error_code(std::errc::io_error).message();
  std::vector<Row> rows = {{"os::OutputFile::Flush", "the flush step failed: ", false}};
#if !defined(_WIN32)
  // Windows writes a move through: it has no folder to flush.
  rows.push_back({"os::FlushFolder", "the folder flush step failed: ", true});
#endif
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation);
    ZYNSysSettingRepository* repository = Settings("A");
    Write(repository, "a", "old");
    ASSERT_EQ(repository->SaveRepository(), S_OK);
    Write(repository, "a", "new");
    // This faults the system operation beneath the save's step, unlike the RepositorySave names
    // above. The report must then carry the system's own message, while the save's status is plain
    // E_FAIL.
    control::InjectResult(row.operation, 1, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(repository->SaveRepository(), E_FAIL);
    const std::string report = testing::internal::GetCapturedStderr();
    // Proves that the save really reached the operation and failed because of the fault, and not
    // for some other reason with the same status.
    EXPECT_EQ(control::FaultsFired(row.operation), 1U);
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_THAT(report, testing::HasSubstr(row.named + reason));
    // A failed file flush comes before the rename and leaves "old"; a failed folder flush comes
    // after it and leaves "new".
    EXPECT_EQ(ReadBytes(file),
              row.replaced ? "{\n  \"a\": \"new\"\n}\n" : "{\n  \"a\": \"old\"\n}\n");
    EXPECT_THAT(NamesInButLocks(file.parent_path()), testing::ElementsAre("A.json"));
    control::ClearFaults();
  }
}

TEST_F(RepositorySaveTest, SaveIntoNewFoldersFlushesEachIntoTheFolderHoldingIt) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows writes a new folder and a move through: it has no folder to flush";
#else
  // The settings folder and two folders above it are missing: the save makes
  // three folders, flushes each into the folder that holds it (three
  // flushes), then flushes the file's folder after the rename (a fourth).
  // Failing any one of them fails the save; the fifth flush is never asked.
  constexpr int kFlushes = 4;
  for (int failed = 0; failed <= kFlushes; ++failed) {
    SCOPED_TRACE("flush " + std::to_string(failed + 1) + " fails");
    // Each round gets folders of its own, new0/nested, new1/nested and so on. Folders made in an
    // earlier round would not be made again, and the number of flushes would no longer be four.
    const fs::path folder = SettingsDir() / ("new" + std::to_string(failed)) / "nested";
    SetEnv("ZYNHOST_SETTINGS_DIR", zynhost::os::PathToUtf8(folder).c_str());
    RestartHost();
    ZYNSysSettingRepository* repository = Settings("A");
    Write(repository, "a", "1");
    // The last argument is the number of calls that pass before the fault fires. With 0 the first
    // flush fails, with 3 the one after the rename; with 4 the fault waits for a fifth call that
    // does not come, and the save succeeds.
    control::InjectResult("os::FlushFolder", E_FAIL, 1, failed);
    const HRESULT saved = repository->SaveRepository();
    const bool asked = control::FaultsFired("os::FlushFolder") == 1;
    EXPECT_EQ(asked, failed < kFlushes);
    EXPECT_EQ(saved, asked ? E_FAIL : S_OK);
    // Before the rename a failure leaves no file; the last one leaves it saved.
    EXPECT_EQ(fs::exists(folder / "settings" / "A.json"), failed >= kFlushes - 1);
  }
#endif
}

}  // namespace
}  // namespace zyntest
