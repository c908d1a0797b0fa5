// host/os/os.h - what the host does differently per operating system, behind one small interface.
//
// Each operating system has one source file (os_posix.cpp, os_windows.cpp)
// that implements these declarations; the rest of the host includes only this
// header and has no system-specific code. Texts are UTF-8 throughout: names
// and values of the environment, paths given as text, process arguments.
// Failures come back as std::error_code values that compare equal to the
// std::errc conditions they stand for, on every system. Outside the host,
// compare them through Is(): a Windows build links a C++ runtime into each
// DLL and program, whose error categories are objects of their own, so an
// error made in the host equals no condition made elsewhere.
//
// Exported from the host so that tests can drive it (lock files, child
// processes); it is no part of the platform.
//
// Guarantees: a FileLock dies with its process (a killed process never leaves
// a lock stuck) and waits no longer than it is told; ReplaceFile and
// RenameFile are atomic (a reader or a crash sees the old file or the new
// one, never a mixture), ReplaceFile durable once it returns; a file made by
// OutputFile::CreateNew is new, never something that was there (a link
// included); ReadRegularFile reads nothing but a regular file, never blocks
// on anything else and never reads more than it is allowed. Not guaranteed:
// durability against a disk that lies about its flushes.
#ifndef ZYNIMMQXRBASESERVICES_HOST_OS_OS_H
#define ZYNIMMQXRBASESERVICES_HOST_OS_OS_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "host/object_model/host_export.h"

namespace zynhost::os {

// True when `error` stands for `condition`, compared inside the host.
ZYNHOST_API bool Is(const std::error_code& error, std::errc condition);

// --- Environment ----------------------------------------------------------

// The value of the process environment variable `name` as UTF-8, or null when
// it is not defined (or `name` is null). The text stays valid at least until
// the variable changes. Safe to call during static initialisation.
ZYNHOST_API const char* EnvironmentValue(const char* name);

// Sets the process environment variable `name` to the UTF-8 text `value`, or
// removes it when `value` is null. Windows keeps no variable whose value is
// empty: there the empty text removes it too.
ZYNHOST_API std::error_code SetEnvironmentValue(const char* name, const char* value);

// --- Folders and paths ----------------------------------------------------

// The folder of the host's settings when ZYNHOST_SETTINGS_DIR does not name one:
// ${XDG_CONFIG_HOME:-$HOME/.config}/zynhost on POSIX systems, %APPDATA%\zynhost
// on Windows. Empty when the system gives no home for it.
ZYNHOST_API std::filesystem::path DefaultSettingsFolder();

// Paths to and from UTF-8 text, the same on every system (a narrow path on
// Windows would otherwise be read in the ANSI code page).
inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}
inline std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// --- Files ----------------------------------------------------------------

// The whole content of the file at `path` into *bytes (left untouched on
// failure). A missing file gives an error equal to
// std::errc::no_such_file_or_directory.
ZYNHOST_API std::error_code ReadFile(const std::filesystem::path& path, std::string* bytes);

// The whole content of the regular file at `path` (through a symbolic link
// to one) into *bytes, when it holds at most `maxBytes` bytes (left untouched
// on failure). Opening never blocks: a missing file gives an error equal to
// std::errc::no_such_file_or_directory; anything that is not a regular file
// (a folder, a FIFO, a device, a link that leads nowhere or in a loop) one
// equal to std::errc::not_supported, and is not read; a file over
// `maxBytes`, one equal to std::errc::file_too_large, and no more than
// `maxBytes` + 1 bytes of it are read.
ZYNHOST_API std::error_code ReadRegularFile(const std::filesystem::path& path,
                                            std::uint64_t maxBytes, std::string* bytes);

// --- Memory ---------------------------------------------------------------

// Asks the system to back the memory [start, start + bytes) with large pages
// where it can (2 MiB transparent huge pages on Linux, for the aligned blocks
// that lie wholly inside it): a large table read in random order then misses
// the address translation caches far less, and filling it faults once per
// block instead of once per 4 KiB. Only advice: memory not touched yet gains
// most, and nothing changes where the system declines (or, as on Windows,
// gives large pages to privileged processes only).
ZYNHOST_API void AdviseLargePages(void* start, std::size_t bytes);

// Memory for a large table of `bytes` bytes (Windows: from operator new).
// From 8 MiB on, POSIX systems map it apart, aligned to 2 MiB and advised as
// above before anything touches it, so that every block of it can be a large
// page (memory the allocator hands out again has been touched in small pages
// already). Throws std::bad_alloc when there is none. FreeTableMemory takes
// it back, given the same size.
ZYNHOST_API void* AllocateTableMemory(std::size_t bytes);
ZYNHOST_API void FreeTableMemory(void* start, std::size_t bytes) noexcept;
// The bytes mapped apart by AllocateTableMemory and not yet freed (the
// allocator's own statistics do not see them).
ZYNHOST_API std::size_t TableMemoryMappedApart();

// True when `name` (UTF-8, one path component) fits the system's limit on the
// length of a file name: 255 bytes on POSIX systems, 255 UTF-16 units on
// Windows.
ZYNHOST_API bool FileNameFits(std::string_view name);

// Creates `folder` and each missing folder above it, each private to the
// user (0700 on POSIX systems), and flushes to disk the folder that holds
// each folder it created, so that the new folders survive a power loss.
// An existing folder is no error.
ZYNHOST_API std::error_code CreateFolders(const std::filesystem::path& folder);

// Creates the one folder `folder`, private to the user from its first moment
// (made 0700 on POSIX systems, never widened and narrowed afterwards). A folder
// or file already there is std::errc::file_exists; its parent must exist.
ZYNHOST_API std::error_code CreateNewFolder(const std::filesystem::path& folder);

// A file open for writing, closed (without flushing to disk) when destroyed.
class ZYNHOST_API OutputFile {
 public:
  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Close(); }

  // Creates the file at `path`, or empties it when it exists, and opens it.
  std::error_code Create(const std::filesystem::path& path);
  // Creates a new file at `path`, readable and writable by the user alone
  // (0600 on POSIX systems), and opens it; fails with an error equal to
  // std::errc::file_exists when anything is there already, a symbolic link
  // or reparse point included, which is never followed.
  std::error_code CreateNew(const std::filesystem::path& path);
  // Gives the open file the permission bits (on Windows, the attributes
  // hidden, system, archive and not-indexed) of the file at `model`; a
  // missing model is no error and changes nothing.
  std::error_code TakePermissionsOf(const std::filesystem::path& model);
  // Gives the open file the owner and group of the file at `model` where
  // this process may set them (POSIX systems: a process that is neither
  // privileged nor able to give the owner keeps the group alone when it
  // belongs to it, else the file stays its own; Windows keeps the owner of
  // the security descriptor, see TakeExtendedAttributesOf). A missing model
  // is no error and changes nothing. Call it before TakePermissionsOf: a
  // change of owner may clear the set-user-ID and set-group-ID bits.
  std::error_code TakeOwnerOf(const std::filesystem::path& model);
  // Copies every extended attribute of the file at `model` to the open file
  // (POSIX systems: the access control lists among them, which Linux keeps
  // as the attributes system.posix_acl_access and system.posix_acl_default;
  // Windows: the discretionary access control list of its security
  // descriptor). A model or file system without any is no error. When one
  // cannot be copied, *what names it ("the extended attribute user.x", "the
  // security descriptor") and the error says why. The fault point
  // "os::OutputFile::TakeExtendedAttributesOf" fails the first copy as a file
  // system that refuses it would (std::errc::not_supported).
  std::error_code TakeExtendedAttributesOf(const std::filesystem::path& model, std::string* what);
  // Writes all of `bytes` at the end of what was written so far.
  std::error_code Write(std::string_view bytes);
  // Waits until what was written is on the disk (fsync, FlushFileBuffers).
  std::error_code Flush();
  // Closes the file; an error reports a write the system could not complete.
  std::error_code Close();
  bool IsOpen() const { return handle_ != kNoHandle; }

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;  // a descriptor or a HANDLE
};

// Puts the file `from` in the place of `to` in one atomic step, replacing `to`
// when it exists; both are in the same folder. On return the change is on the
// disk (POSIX systems flush the folder too).
ZYNHOST_API std::error_code ReplaceFile(const std::filesystem::path& from,
                                        const std::filesystem::path& to);

// Puts the file `from` in the place of `to` in one atomic step, replacing `to`
// when it exists; both are in the same folder. The folder is not flushed
// (FlushFolder does that); on Windows the move is written through.
ZYNHOST_API std::error_code RenameFile(const std::filesystem::path& from,
                                       const std::filesystem::path& to);

// Flushes the folder's entries to disk (POSIX systems: fsync of the folder;
// Windows has nothing to flush after a written-through move). On POSIX
// systems every flush, CreateFolders' included, is the fault point
// "os::FlushFolder": an injected result fails it as the disk would.
ZYNHOST_API std::error_code FlushFolder(const std::filesystem::path& folder);

// Removes a file; a missing file is no error.
ZYNHOST_API std::error_code RemoveFile(const std::filesystem::path& path);

// Opens the file at `path` for appending, creating it when missing, as a C
// stream that writes bytes as they are (no newline translation); null when it
// cannot be opened. Close it with std::fclose.
ZYNHOST_API std::FILE* OpenForAppend(const std::filesystem::path& path);

// An exclusive lock between processes (and between threads that each hold
// their own FileLock) on a lock file, released when the FileLock is released
// or destroyed, or when its process dies. The lock file stays in place.
class ZYNHOST_API FileLock {
 public:
  FileLock() = default;
  FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { Release(); }

  // Opens (creating when missing, private to the user; never through a
  // symbolic link) the lock file at `path` and waits until the exclusive lock
  // on it is ours, or for at most `timeout`: then it gives an error equal to
  // std::errc::timed_out. A zero timeout tries once.
  std::error_code Acquire(const std::filesystem::path& path, std::chrono::milliseconds timeout);
  std::error_code Acquire(const std::filesystem::path& path) {
    return Acquire(path, std::chrono::milliseconds::max());
  }
  void Release();
  bool IsHeld() const { return handle_ != kNoHandle; }

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;
};

// --- Processes ------------------------------------------------------------

// The system's id of this process.
ZYNHOST_API std::uint64_t CurrentProcessId();

// False only when the system says that no process with the id `id` runs; a
// process that runs but may not be asked (another user's) counts as running.
ZYNHOST_API bool ProcessMayBeRunning(std::uint64_t id);

// The path of the running executable; empty when the system does not tell.
ZYNHOST_API std::filesystem::path ExecutablePath();

// The arguments main() received (`argc`, `argv`, the program first) as UTF-8:
// argv itself on POSIX systems; on Windows, where argv is in the ANSI code
// page, the process's wide command line, split as the C runtime splits it.
ZYNHOST_API std::vector<std::string> CommandLineArguments(int argc, char** argv);

struct EnvironmentEntry {
  std::string name;
  std::string value;
};

// Where a child process's standard streams go. An empty path leaves that
// stream as this process's; otherwise input is read from the file, and output
// and error are written to theirs (created, or emptied when they exist; give
// two different files). NullDevice() reads nothing and keeps nothing.
struct StandardStreams {
  std::filesystem::path input;
  std::filesystem::path output;
  std::filesystem::path error;
};

// The system's empty device: /dev/null, or NUL on Windows.
ZYNHOST_API std::filesystem::path NullDevice();

// Runs `program` with `arguments` (not counting the program itself) and this
// process's environment, in which `extraEnvironment` sets or replaces
// variables; waits for it to end and puts its exit status into *exitStatus
// (128 + the signal number when a signal ended it). Its standard streams are
// this process's, or the files `streams` names. Each argument reaches the
// child as it was given (spaces, quotes and backslashes included).
ZYNHOST_API std::error_code RunProcess(const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments,
                                       const std::vector<EnvironmentEntry>& extraEnvironment,
                                       const StandardStreams& streams, int* exitStatus);
inline std::error_code RunProcess(const std::filesystem::path& program,
                                  const std::vector<std::string>& arguments,
                                  const std::vector<EnvironmentEntry>& extraEnvironment,
                                  int* exitStatus) {
  return RunProcess(program, arguments, extraEnvironment, StandardStreams{}, exitStatus);
}

}  // namespace zynhost::os

#endif  // ZYNIMMQXRBASESERVICES_HOST_OS_OS_H
