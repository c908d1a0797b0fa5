// host/os/os_posix.cpp - the host's operating-system layer on POSIX systems (Linux).
//
// Locks are flock(2) locks on an open file description: they belong to that
// descriptor, so two FileLocks in one process exclude each other too, and the
// kernel drops them when the process dies; a bounded wait polls with
// LOCK_NB, backing off to a few milliseconds between tries. Durability
// follows the usual recipe: fsync the file, rename it over the target, fsync
// the folder. A regular file is read by opening it with O_NONBLOCK (a FIFO
// then opens at once) and checking its type with fstat before any read.
// The executable path is read from /proc/self/exe, which Linux provides.
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "host/control/fault_points.h"
#include "host/os/os.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere.

namespace zynhost::os {

namespace {

std::error_code LastError() { return {errno, std::system_category()}; }

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// close(2) that is not retried on EINTR: Linux has released the descriptor.
std::error_code CloseDescriptor(int descriptor) {
  if (::close(descriptor) != 0 && errno != EINTR) return LastError();
  return {};
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  for (;;) {
    const int descriptor = ::open(path, flags | O_CLOEXEC, mode);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
  }
}

std::string HomeFolder() {
  if (const char* home = EnvironmentValue("HOME"); home != nullptr && home[0] != '\0') return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

}  // namespace

const char* EnvironmentValue(const char* name) {
  if (name == nullptr) return nullptr;
  return std::getenv(name);
}

std::filesystem::path DefaultSettingsFolder() {
  // XDG: an unset, empty or relative XDG_CONFIG_HOME is ignored.
  const char* config = EnvironmentValue("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return PathFromUtf8(config) / "zynhost";
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return PathFromUtf8(home) / ".config" / "zynhost";
}

// Reads from the descriptor until its end, or until more than `maxBytes`
// were read (then file_too_large); closes it. The result is sized for
// `expected` and advised onto large pages before it is first touched; the
// bytes come through a small buffer that stays in the cache, so that a large
// file's memory is written once, not cleared first and then written again.
std::error_code ReadAndClose(int descriptor, std::uint64_t maxBytes, std::size_t expected,
                             std::string* bytes) {
  std::string content;
  content.reserve(expected);
  AdviseLargePages(content.data(), content.capacity());
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const std::error_code error = LastError();
      CloseDescriptor(descriptor);
      return error;
    }
    content.append(chunk, static_cast<std::size_t>(got));
    if (content.size() > maxBytes) {
      CloseDescriptor(descriptor);
      return std::make_error_code(std::errc::file_too_large);
    }
  }
  CloseDescriptor(descriptor);
  *bytes = std::move(content);
  return {};
}

std::error_code ReadFile(const std::filesystem::path& path, std::string* bytes) {
  const int descriptor = OpenRetrying(path.c_str(), O_RDONLY);
  if (descriptor < 0) return LastError();
  struct stat status {};
  std::size_t expected = 0;
  if (::fstat(descriptor, &status) == 0 && status.st_size > 0) {
    expected = static_cast<std::size_t>(status.st_size);
  }
  return ReadAndClose(descriptor, UINT64_MAX, expected, bytes);
}

std::error_code ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                std::string* bytes) {
  const int descriptor = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    const std::error_code error = LastError();
    struct stat link {};
    if (errno == ELOOP) return std::make_error_code(std::errc::not_supported);
    // A link whose target is missing is there, but is no file to read.
    if (errno == ENOENT && ::lstat(path.c_str(), &link) == 0) {
      return std::make_error_code(std::errc::not_supported);
    }
    return error;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const std::error_code error = LastError();
    CloseDescriptor(descriptor);
    return error;
  }
  if (!S_ISREG(status.st_mode)) {
    CloseDescriptor(descriptor);
    return std::make_error_code(std::errc::not_supported);
  }
  if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
    CloseDescriptor(descriptor);
    return std::make_error_code(std::errc::file_too_large);
  }
  return ReadAndClose(descriptor, maxBytes, static_cast<std::size_t>(status.st_size), bytes);
}

bool FileNameFits(std::string_view name) { return name.size() <= NAME_MAX; }

namespace {

constexpr std::size_t kLargePageBytes = std::size_t{1} << 21;
constexpr std::size_t kMapApartFrom = std::size_t{8} << 20;
std::atomic<std::size_t> tableBytesMappedApart{0};

// The size of the mapping for a table of `bytes`: whole large pages.
std::size_t MappedSize(std::size_t bytes) {
  return (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
}

}  // namespace

void AdviseLargePages(void* start, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLargePage = kLargePageBytes;
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  if (bytes < kLargePage || begin > UINTPTR_MAX - bytes) return;
  const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
  if (first >= last) return;
  // Advice: a system without transparent huge pages refuses it, and nothing
  // changes.
  (void)::madvise(static_cast<char*>(start) + (first - begin), last - first, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}

void* AllocateTableMemory(std::size_t bytes) {
  if (bytes < kMapApartFrom) return ::operator new(bytes);
  if (bytes > SIZE_MAX - 2 * kLargePageBytes) throw std::bad_alloc();
  const std::size_t size = MappedSize(bytes);
  // One large page more than needed, then what lies before and after the
  // aligned part is given back.
  void* const mapped = ::mmap(nullptr, size + kLargePageBytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  char* const raw = static_cast<char*>(mapped);
  const auto at = reinterpret_cast<std::uintptr_t>(raw);
  const std::size_t before = ((at + kLargePageBytes - 1) & ~(kLargePageBytes - 1)) - at;
  char* const start = raw + before;
  if (before > 0) ::munmap(raw, before);
  ::munmap(start + size, kLargePageBytes - before);
  AdviseLargePages(start, size);
  tableBytesMappedApart += size;
  return start;
}

void FreeTableMemory(void* start, std::size_t bytes) noexcept {
  if (start == nullptr) return;
  if (bytes < kMapApartFrom) {
    ::operator delete(start);
    return;
  }
  const std::size_t size = MappedSize(bytes);
  ::munmap(start, size);
  tableBytesMappedApart -= size;
}

std::size_t TableMemoryMappedApart() { return tableBytesMappedApart.load(); }

std::error_code CreateFolders(const std::filesystem::path& folder) {
  // The missing folders, deepest first, up to the first one that exists.
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
    struct stat status {};
    if (::stat(at.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) return std::make_error_code(std::errc::not_a_directory);
      break;
    }
    if (errno != ENOENT) return LastError();
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  std::reverse(missing.begin(), missing.end());  // the outermost first
  std::vector<std::filesystem::path> created;
  for (const std::filesystem::path& at : missing) {
    if (::mkdir(at.c_str(), 0700) == 0) {
      created.push_back(at);
      continue;
    }
    if (errno != EEXIST) return LastError();  // made meanwhile by someone else: fine
  }
  for (const std::filesystem::path& made : created) {
    std::filesystem::path holder = made.parent_path();
    if (const std::error_code error = FlushFolder(holder.empty() ? "." : holder)) return error;
  }
  return {};
}

std::error_code CreateNewFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0) return LastError();
  return {};
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

std::error_code OutputFile::Create(const std::filesystem::path& path) {
  Close();
  const int descriptor = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (descriptor < 0) return LastError();
  handle_ = descriptor;
  return {};
}

std::error_code OutputFile::CreateNew(const std::filesystem::path& path) {
  Close();
  const int descriptor =
      OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0600);
  if (descriptor < 0) return LastError();
  handle_ = descriptor;
  return {};
}

// Writing, flushing and changing the permissions change the file the object
// stands for, though none of its members: they stay non-const.
// NOLINTNEXTLINE(readability-make-member-function-const): changes the file
std::error_code OutputFile::TakePermissionsOf(const std::filesystem::path& model) {
  if (!IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  struct stat status {};
  if (::stat(model.c_str(), &status) != 0) {
    if (errno == ENOENT) return {};
    return LastError();
  }
  if (::fchmod(Descriptor(handle_), status.st_mode & 07777) != 0) return LastError();
  return {};
}

// NOLINTNEXTLINE(readability-make-member-function-const): changes the file
std::error_code OutputFile::TakeOwnerOf(const std::filesystem::path& model) {
  if (!IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  struct stat wanted {};
  if (::stat(model.c_str(), &wanted) != 0) {
    if (errno == ENOENT) return {};
    return LastError();
  }
  struct stat current {};
  if (::fstat(Descriptor(handle_), &current) != 0) return LastError();
  if (current.st_uid == wanted.st_uid && current.st_gid == wanted.st_gid) return {};
  if (::fchown(Descriptor(handle_), wanted.st_uid, wanted.st_gid) == 0) return {};
  if (errno != EPERM) return LastError();
  // Not allowed to give the file away: its group still, where this process
  // belongs to it; otherwise the file stays this process's own.
  if (current.st_gid == wanted.st_gid) return {};
  if (::fchown(Descriptor(handle_), static_cast<uid_t>(-1), wanted.st_gid) == 0) return {};
  if (errno != EPERM) return LastError();
  return {};
}

namespace {

// The names of the extended attributes of the file at `path`, or an error.
std::error_code ExtendedAttributeNames(const std::filesystem::path& path,
                                       std::vector<std::string>* names) {
  std::vector<char> list;
  for (;;) {
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0) {
      // A file system without extended attributes has none to carry.
      if (errno == ENOTSUP || errno == ENOENT) return {};
      return LastError();
    }
    list.resize(static_cast<std::size_t>(size));
    if (size == 0) break;
    const ssize_t filled = ::listxattr(path.c_str(), list.data(), list.size());
    if (filled >= 0) {
      list.resize(static_cast<std::size_t>(filled));
      break;
    }
    if (errno != ERANGE) return LastError();  // grown meanwhile: ask again
  }
  for (std::size_t at = 0; at < list.size();) {
    const std::string name(list.data() + at);
    at += name.size() + 1;
    if (!name.empty()) names->push_back(name);
  }
  return {};
}

// The value of one extended attribute, of the file at `path` or (empty path)
// of the open `descriptor`.
std::error_code ExtendedAttributeValue(const std::filesystem::path& path, int descriptor,
                                       const std::string& name, std::vector<char>* value) {
  for (;;) {
    const ssize_t size = path.empty() ? ::fgetxattr(descriptor, name.c_str(), nullptr, 0)
                                      : ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return LastError();
    value->resize(static_cast<std::size_t>(size));
    if (size == 0) return {};
    const ssize_t filled =
        path.empty() ? ::fgetxattr(descriptor, name.c_str(), value->data(), value->size())
                     : ::getxattr(path.c_str(), name.c_str(), value->data(), value->size());
    if (filled >= 0) {
      value->resize(static_cast<std::size_t>(filled));
      return {};
    }
    if (errno != ERANGE) return LastError();
  }
}

}  // namespace

// NOLINTNEXTLINE(readability-make-member-function-const): changes the file
std::error_code OutputFile::TakeExtendedAttributesOf(const std::filesystem::path& model,
                                                     std::string* what) {
  if (!IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  std::vector<std::string> names;
  if (const std::error_code error = ExtendedAttributeNames(model, &names)) {
    *what = "the extended attributes";
    return error;
  }
  const bool refuse = !names.empty() && InjectedResult("os::OutputFile::TakeExtendedAttributesOf");
  for (const std::string& name : names) {
    *what = (name.rfind("system.posix_acl_", 0) == 0 ? "the access control list "
                                                     : "the extended attribute ") +
            name;
    if (refuse) return std::make_error_code(std::errc::not_supported);
    std::vector<char> value;
    if (const std::error_code error = ExtendedAttributeValue(model, -1, name, &value)) {
      if (error == std::errc::no_message_available) continue;  // removed meanwhile
      return error;
    }
    // One the system gave the new file already (a security label, say) is
    // left as it is.
    std::vector<char> present;
    if (!ExtendedAttributeValue({}, Descriptor(handle_), name, &present) && present == value) {
      continue;
    }
    if (::fsetxattr(Descriptor(handle_), name.c_str(), value.data(), value.size(), 0) != 0) {
      return LastError();
    }
  }
  what->clear();
  return {};
}

// NOLINTNEXTLINE(readability-make-member-function-const): changes the file
std::error_code OutputFile::Write(std::string_view bytes) {
  if (!IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  while (!bytes.empty()) {
    const ssize_t written = ::write(Descriptor(handle_), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// NOLINTNEXTLINE(readability-make-member-function-const): changes the file
std::error_code OutputFile::Flush() {
  if (!IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  // A fault point, so that a test can tell that a save flushes what it wrote:
  // an injected result fails the flush as the disk would.
  if (InjectedResult("os::OutputFile::Flush")) return std::make_error_code(std::errc::io_error);
  if (::fsync(Descriptor(handle_)) != 0) return LastError();
  return {};
}

std::error_code OutputFile::Close() {
  if (!IsOpen()) return {};
  return CloseDescriptor(Descriptor(std::exchange(handle_, kNoHandle)));
}

std::error_code FlushFolder(const std::filesystem::path& folder) {
  // A fault point, so that a test can tell which flushes a save makes: an
  // injected result fails the flush as the disk would.
  if (InjectedResult("os::FlushFolder")) return std::make_error_code(std::errc::io_error);
  const int descriptor =
      OpenRetrying(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return LastError();
  std::error_code error;
  if (::fsync(descriptor) != 0) error = LastError();
  const std::error_code closeError = CloseDescriptor(descriptor);
  return error ? error : closeError;
}

std::error_code RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
  return {};
}

std::error_code ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const std::error_code error = RenameFile(from, to)) return error;
  return FlushFolder(to.parent_path());
}

std::error_code RemoveFile(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return LastError();
  return {};
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

std::error_code FileLock::Acquire(const std::filesystem::path& path,
                                  std::chrono::milliseconds timeout) {
  Release();
  const int descriptor = OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY, 0600);
  if (descriptor < 0) return LastError();
  const auto start = std::chrono::steady_clock::now();
  std::chrono::microseconds pause(200);
  while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      const std::error_code error = LastError();
      CloseDescriptor(descriptor);
      return error;
    }
    std::chrono::microseconds sleep = pause;
    if (timeout != std::chrono::milliseconds::max()) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      if (waited >= timeout) {
        CloseDescriptor(descriptor);
        return std::make_error_code(std::errc::timed_out);
      }
      sleep = std::min<std::chrono::microseconds>(sleep, timeout - waited);
    }
    std::this_thread::sleep_for(sleep);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
  handle_ = descriptor;
  return {};
}

void FileLock::Release() {
  if (!IsHeld()) return;
  // Closing the only descriptor of the open file description drops the lock.
  CloseDescriptor(Descriptor(std::exchange(handle_, kNoHandle)));
}

std::uint64_t CurrentProcessId() { return static_cast<std::uint64_t>(::getpid()); }

bool ProcessMayBeRunning(std::uint64_t id) {
  if (id == 0 || id > static_cast<std::uint64_t>(INT_MAX)) return false;
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

std::filesystem::path ExecutablePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return path;
}

std::error_code SetEnvironmentValue(const char* name, const char* value) {
  if (name == nullptr) return std::make_error_code(std::errc::invalid_argument);
  const int result = value == nullptr ? ::unsetenv(name) : ::setenv(name, value, 1);
  if (result != 0) return LastError();
  return {};
}

bool Is(const std::error_code& error, std::errc condition) { return error == condition; }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  if (argv == nullptr || argc <= 0) return {};
  return {argv, argv + argc};
}

std::FILE* OpenForAppend(const std::filesystem::path& path) {
  return std::fopen(path.c_str(), "ab");
}

std::filesystem::path NullDevice() { return "/dev/null"; }

namespace {

// The file actions that point the child's standard streams at `streams`.
class SpawnFileActions {
 public:
  SpawnFileActions() : error_(::posix_spawn_file_actions_init(&actions_)) {}
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  ~SpawnFileActions() {
    if (error_ == 0) ::posix_spawn_file_actions_destroy(&actions_);
  }

  int Redirect(const StandardStreams& streams) {
    if (error_ != 0) return error_;
    const int written = O_WRONLY | O_CREAT | O_TRUNC;
    if (int failed = Open(STDIN_FILENO, streams.input, O_RDONLY); failed != 0) return failed;
    if (int failed = Open(STDOUT_FILENO, streams.output, written); failed != 0) return failed;
    return Open(STDERR_FILENO, streams.error, written);
  }
  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  int Open(int descriptor, const std::filesystem::path& path, int flags) {
    if (path.empty()) return 0;
    return ::posix_spawn_file_actions_addopen(&actions_, descriptor, path.c_str(), flags, 0666);
  }

  posix_spawn_file_actions_t actions_{};
  int error_;  // after actions_, which the initialisation fills
};

}  // namespace

std::error_code RunProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::vector<EnvironmentEntry>& extraEnvironment,
                           const StandardStreams& streams, int* exitStatus) {
  if (exitStatus == nullptr) return std::make_error_code(std::errc::invalid_argument);

  std::vector<std::string> argumentTexts;
  argumentTexts.reserve(arguments.size() + 1);
  argumentTexts.push_back(program.string());
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());

  // This process's environment less the variables given, then the variables given.
  std::vector<std::string> environmentTexts;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (const EnvironmentEntry& extra : extraEnvironment) {
      if (text.size() > extra.name.size() && text.substr(0, extra.name.size()) == extra.name &&
          text[extra.name.size()] == '=') {
        replaced = true;
        break;
      }
    }
    if (!replaced) environmentTexts.emplace_back(text);
  }
  for (const EnvironmentEntry& extra : extraEnvironment) {
    environmentTexts.push_back(extra.name + "=" + extra.value);
  }

  auto pointersTo = [](std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  };
  std::vector<char*> argv = pointersTo(argumentTexts);
  std::vector<char*> envp = pointersTo(environmentTexts);

  SpawnFileActions actions;
  if (const int failed = actions.Redirect(streams); failed != 0) {
    return {failed, std::system_category()};
  }
  pid_t child = 0;
  const int spawnError =
      ::posix_spawn(&child, program.c_str(), actions.Get(), nullptr, argv.data(), envp.data());
  if (spawnError != 0) return {spawnError, std::system_category()};

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return LastError();
  }
  if (WIFEXITED(status)) {
    *exitStatus = WEXITSTATUS(status);
    return {};
  }
  *exitStatus = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 255;
  return {};
}

}  // namespace zynhost::os
