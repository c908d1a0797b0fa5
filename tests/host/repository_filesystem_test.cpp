// tests/host/repository_filesystem_test.cpp - saves against what the file system and an
// administrator do: other owners, access control lists and extended attributes, a full disk, no
// inodes left, a read-only mount, a planted lock link.
//
// The mounts need a process that may mount (root, as CI runs); a test that
// cannot make its mount or its attributes is skipped with the reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#if defined(__linux__)
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include "host/control/control.h"
#include "host/os/os.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace fs = std::filesystem;
using RepositoryFileSystemTest = HostTest;

#if defined(__linux__)

// The value of an extended attribute, or nothing when the file has none of
// that name.
std::optional<std::string> Attribute(const fs::path& file, const char* name) {
  char value[4096];
  const ssize_t size = ::getxattr(file.c_str(), name, value, sizeof value);
  if (size < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(size));
}

// Runs a program found on the PATH; its exit status, or -1.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', at), folders.size());
    const fs::path candidate = fs::path(folders.substr(at, end - at)) / program;
    at = end + 1;
    if (::access(candidate.c_str(), X_OK) != 0) continue;
    int status = -1;
    zynhost::os::StandardStreams quiet{zynhost::os::NullDevice(), zynhost::os::NullDevice(),
                                       zynhost::os::NullDevice()};
    if (zynhost::os::RunProcess(candidate, arguments, {}, quiet, &status)) return -1;
    return status;
  }
  return -1;
}

// Saves one attribute of repository A; the status and what standard error got.
HRESULT SaveCapturingErrors(const char* value, std::string* report) {
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("A", 0);
  if (repository == nullptr) return E_UNEXPECTED;
  ZYNUnicodeString text(value);
  repository->WriteAttr("a", &text);
  testing::internal::CaptureStderr();
  const HRESULT status = repository->SaveRepository();
  *report = testing::internal::GetCapturedStderr();
  return status;
}

TEST_F(RepositoryFileSystemTest, SaveKeepsAnotherUsersOwnershipOfTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may save another user's file";
  const fs::path file = SettingsDir() / "settings" / "A.json";
  WriteBytes(file, "{}");
  constexpr uid_t kUser = 54321;
  constexpr gid_t kGroup = 54322;
  ASSERT_EQ(::chown(file.c_str(), kUser, kGroup), 0) << std::strerror(errno);
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  std::string report;
  ASSERT_EQ(SaveCapturingErrors("1", &report), S_OK) << report;
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kUser);
  EXPECT_EQ(status.st_gid, kGroup);
  EXPECT_EQ(status.st_mode & 07777, 0600U);
  EXPECT_EQ(ReadBytes(file), "{\n  \"a\": \"1\"\n}\n");
}

// Without privilege: the owner keeps the file's group (one it belongs to),
// and a saver that may not give the file back to its owner keeps the group
// where it belongs to it and owns the new file itself.
TEST_F(RepositoryFileSystemTest, UnprivilegedSaverKeepsWhatItMayOfOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "switching to other users needs a privileged process";
  constexpr uid_t kOwner = 54321;
  constexpr uid_t kOther = 54325;
  constexpr gid_t kShared = 54322;   // the file's group; both users belong to it
  constexpr gid_t kPrimary = 54329;  // the savers' own group
  struct Row {
    const char* label;
    uid_t saver;
    uid_t ownerAfter;
  };
  const Row rows[] = {{"the owner saves", kOwner, kOwner},
                      {"another user of the group saves", kOther, kOther}};
  const fs::path folder = SettingsDir() / "settings";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fs::path file = folder / "A.json";
    fs::remove_all(folder);
    WriteBytes(file, "{}");
    ASSERT_EQ(::chown(SettingsDir().c_str(), 0, kShared), 0);
    ASSERT_EQ(::chmod(SettingsDir().c_str(), 0770), 0);
    ASSERT_EQ(::chown(folder.c_str(), kOwner, kShared), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
    ASSERT_EQ(::chown(file.c_str(), kOwner, kShared), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    RestartHost();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const gid_t groups[] = {kShared};
      if (::setgroups(1, groups) != 0 || ::setgid(kPrimary) != 0 || ::setuid(row.saver) != 0) {
        ::_exit(3);
      }
      ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("A", 0);
      ZYNUnicodeString text("1");
      if (repository == nullptr || repository->WriteAttr("a", &text) != 1) ::_exit(4);
      ::_exit(repository->SaveRepository() == S_OK ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    struct stat saved {};
    ASSERT_EQ(::stat(file.c_str(), &saved), 0);
    EXPECT_EQ(ReadBytes(file), "{\n  \"a\": \"1\"\n}\n");
    EXPECT_EQ(saved.st_uid, row.ownerAfter);
    EXPECT_EQ(saved.st_gid, kShared);
    EXPECT_EQ(saved.st_mode & 07777, 0660U);
  }
}

TEST_F(RepositoryFileSystemTest, SaveKeepsAccessControlListsAndExtendedAttributes) {
  const fs::path file = SettingsDir() / "settings" / "A.json";
  WriteBytes(file, "{}");
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  if (::setxattr(file.c_str(), "user.origin", "admin", 5, 0) != 0) {
    GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
  }
  if (RunProgram("setfacl", {"-m", "u:54321:rw", file.string()}) != 0) {
    GTEST_SKIP() << "setfacl cannot give this file an access control list here";
  }
  const std::optional<std::string> acl = Attribute(file, "system.posix_acl_access");
  ASSERT_TRUE(acl.has_value());
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  std::string report;
  ASSERT_EQ(SaveCapturingErrors("1", &report), S_OK) << report;
  EXPECT_EQ(ReadBytes(file), "{\n  \"a\": \"1\"\n}\n");
  EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
  EXPECT_EQ(Attribute(file, "user.origin"), std::optional<std::string>("admin"));
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);

  // A file system that refuses one of them fails the save, naming it, and
  // leaves the old file and no temporary one.
  const std::string saved = ReadBytes(file);
  zynhost::control::InjectResult("os::OutputFile::TakeExtendedAttributesOf", E_FAIL, 1);
  EXPECT_EQ(SaveCapturingErrors("2", &report), E_FAIL);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_THAT(report, testing::HasSubstr(file.string()));
  EXPECT_THAT(report, testing::HasSubstr("the temporary file step failed"));
  EXPECT_THAT(report, testing::ContainsRegex("the (extended attribute|access control list) "
                                             "[a-z_.]+ of the file cannot be kept"));
  EXPECT_EQ(ReadBytes(file), saved);
  EXPECT_THAT(NamesIn(file.parent_path()), testing::ElementsAre(".A.json.lock", "A.json"));
}

TEST_F(RepositoryFileSystemTest, PlantedLockLinkFailsTheSaveSayingSo) {
  const fs::path folder = SettingsDir() / "settings";
  fs::create_directories(folder);
  WriteBytes(SettingsDir() / "elsewhere", "precious");
  fs::create_symlink(SettingsDir() / "elsewhere", folder / ".A.json.lock");
  std::string report;
  EXPECT_EQ(SaveCapturingErrors("1", &report), E_FAIL);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_THAT(report, testing::HasSubstr((folder / "A.json").string()));
  EXPECT_THAT(report, testing::HasSubstr("the lock step failed"));
  EXPECT_THAT(report, testing::HasSubstr("symbolic link, which is never followed"));
  EXPECT_EQ(ReadBytes(SettingsDir() / "elsewhere"), "precious");
  EXPECT_FALSE(fs::exists(folder / "A.json"));
}

// A file system mounted for one test, unmounted at its end.
class Mount {
 public:
  // A tmpfs with the options given ("size=...,nr_inodes=...").
  static Mount Tmpfs(const fs::path& at, const std::string& options) {
    Mount mount(at);
    fs::create_directories(at);
    if (::mount("zyntest", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      mount.why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
    return mount;
  }
  // `from` again at `at`, read-only.
  static Mount ReadOnlyBind(const fs::path& from, const fs::path& at) {
    Mount mount(at);
    fs::create_directories(at);
    // A bind mount ignores the type; "none" rather than null, which valgrind
    // takes for a bad pointer.
    if (::mount(from.c_str(), at.c_str(), "none", MS_BIND, nullptr) != 0) {
      mount.why_ = std::string("cannot bind-mount here: ") + std::strerror(errno);
      return mount;
    }
    if (::mount(from.c_str(), at.c_str(), "none", MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      mount.why_ = std::string("cannot make a bind mount read-only here: ") + std::strerror(errno);
    }
    return mount;
  }
  // The file `from` in place of the file `at`, which must exist: a mount
  // point that no rename may replace.
  static Mount FileBind(const fs::path& from, const fs::path& at) {
    Mount mount(at);
    if (::mount(from.c_str(), at.c_str(), "none", MS_BIND, nullptr) != 0) {
      mount.why_ = std::string("cannot bind-mount a file here: ") + std::strerror(errno);
    }
    return mount;
  }
  Mount(Mount&& other) noexcept : at_(std::move(other.at_)), why_(std::move(other.why_)) {
    other.at_.clear();
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  Mount& operator=(Mount&&) = delete;
  ~Mount() {
    if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
  }
  // Why the mount could not be made; empty when it was.
  const std::string& Failure() const { return why_; }

 private:
  explicit Mount(fs::path at) : at_(std::move(at)) {}
  fs::path at_;
  std::string why_;
};

// Fills the file system of `folder` until it gives no more room: with one
// file (no space) or with empty files (no inodes).
void Fill(const fs::path& folder, bool inodes) {
  if (inodes) {
    for (int i = 0; i < 100000; ++i) {
      std::FILE* file = std::fopen((folder / ("f" + std::to_string(i))).c_str(), "w");
      if (file == nullptr) return;
      std::fclose(file);
    }
    return;
  }
  std::FILE* file = std::fopen((folder / "filler").c_str(), "w");
  const std::string block(4096, 'f');
  while (std::fwrite(block.data(), 1, block.size(), file) == block.size() &&
         std::fflush(file) == 0) {
  }
  std::fclose(file);
}

TEST_F(RepositoryFileSystemTest, SaveOntoAFullFileSystemFailsNamingTheStepAndTheReason) {
  struct Row {
    const char* label;
    const char* options;
    bool inodes;
    const char* step;
  };
  const Row rows[] = {{"no space left", "size=256k,nr_inodes=1000", false, "write"},
                      {"no inodes left", "size=4m,nr_inodes=64", true, "temporary file"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fs::path mounted = SettingsDir() / (std::string("mount-") + (row.inodes ? "i" : "s"));
    const Mount mount = Mount::Tmpfs(mounted, row.options);
    if (!mount.Failure().empty()) GTEST_SKIP() << mount.Failure();
    SetEnv("ZYNHOST_SETTINGS_DIR", mounted.c_str());
    RestartHost();
    std::string report;
    ASSERT_EQ(SaveCapturingErrors("old", &report), S_OK) << report;
    const fs::path file = mounted / "settings" / "A.json";
    const std::string before = ReadBytes(file);
    Fill(mounted, row.inodes);

    EXPECT_EQ(SaveCapturingErrors(std::string(std::size_t{64} * 1024, 'n').c_str(), &report),
              E_FAIL);
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_THAT(report, testing::HasSubstr(file.string()));
    EXPECT_THAT(report, testing::HasSubstr(std::string("the ") + row.step + " step failed"));
    EXPECT_THAT(report, testing::HasSubstr("No space left on device"));
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_THAT(NamesIn(file.parent_path()), testing::ElementsAre(".A.json.lock", "A.json"));
  }
}

TEST_F(RepositoryFileSystemTest, SaveOntoAReadOnlyMountFailsNamingTheStepAndTheReason) {
  const fs::path writable = SettingsDir() / "writable";
  SetEnv("ZYNHOST_SETTINGS_DIR", writable.c_str());
  RestartHost();
  std::string report;
  ASSERT_EQ(SaveCapturingErrors("old", &report), S_OK) << report;
  const fs::path readOnly = SettingsDir() / "read-only";
  const Mount mount = Mount::ReadOnlyBind(writable, readOnly);
  if (!mount.Failure().empty()) GTEST_SKIP() << mount.Failure();
  SetEnv("ZYNHOST_SETTINGS_DIR", readOnly.c_str());
  RestartHost();
  const fs::path file = readOnly / "settings" / "A.json";
  const std::string before = ReadBytes(file);

  EXPECT_EQ(SaveCapturingErrors("new", &report), E_ACCESSDENIED);  // a read-only file system
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_THAT(report, testing::HasSubstr(file.string()));
  EXPECT_THAT(report, testing::HasSubstr("the lock step failed"));
  EXPECT_THAT(report, testing::HasSubstr("Read-only file system"));
  EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(RepositoryFileSystemTest, FileThatIsAMountPointFailsTheSaveAtTheRenameStepSayingWhy) {
  std::string report;
  ASSERT_EQ(SaveCapturingErrors("old", &report), S_OK) << report;
  const fs::path file = SettingsDir() / "settings" / "A.json";
  const fs::path elsewhere = SettingsDir() / "elsewhere.json";
  WriteBytes(elsewhere, R"({"a": "mounted"})");
  const Mount mount = Mount::FileBind(elsewhere, file);
  if (!mount.Failure().empty()) GTEST_SKIP() << mount.Failure();

  // The file reads and merges as any other; only its replacement fails.
  EXPECT_EQ(SaveCapturingErrors("new", &report), E_FAIL);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_THAT(report, testing::HasSubstr(file.string()));
  EXPECT_THAT(report, testing::HasSubstr("the rename step failed"));
  EXPECT_THAT(report, testing::HasSubstr(std::strerror(EBUSY)));
  EXPECT_EQ(ReadBytes(elsewhere), R"({"a": "mounted"})");
  EXPECT_THAT(NamesIn(file.parent_path()), testing::ElementsAre(".A.json.lock", "A.json"));
}

#else

TEST_F(RepositoryFileSystemTest, OwnersModesAndMountsAreLinuxOnly) {
  GTEST_SKIP() << "owners, POSIX access control lists and mounts are tested on Linux";
}

#endif

}  // namespace
}  // namespace zyntest
