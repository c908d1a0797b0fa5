// host/settings_store/repository_file.h - reading repository files, and the steps of saving one.
//
// A repository file is one JSON object; each member is an attribute, a JSON
// string for a text, a JSON array of integers from 0 to 2^32 - 1 for unsigned
// integers. Anything else is a file that cannot be parsed: it is refused, one
// line on standard error names the file, the line and column and what is
// wrong, and it is never overwritten. Only a regular file is read, and only
// when it holds at most the size limit (256 MiB unless
// ZYNHOST_MAX_REPOSITORY_BYTES gives another number of bytes): anything else
// (a folder, a FIFO, a device, a link that leads to no regular file, a file
// over the limit) is refused in the same way, one line naming the file,
// without reading it or waiting for it.
//
// A repository file that is a symbolic link (or lies in a linked folder) is
// read and saved through it: the link stays as it is, and the lock, the
// temporary file and the rename all belong to the file it leads to, resolved
// once per save, so that every path to one file shares one lock and renames
// in that file's folder. Another hard link to the file keeps the old content:
// a save replaces the file, it never writes into it.
//
// A save runs lock, reread, merge, write temp, flush, rename, flush folder,
// unlock; each step is one function with its own status, and host fault
// injection can fail each of them ("RepositorySave::Lock",
// "RepositorySave::Reread", "RepositorySave::WriteTemp",
// "RepositorySave::Flush", "RepositorySave::Rename",
// "RepositorySave::FlushFolder": an injected failure status is returned by
// the step without doing its work; an injected success is ignored). Every
// failed step writes one line on standard error naming the repository file,
// the step (lock, reread, temporary file, write, flush, rename, folder
// flush) and why. Whatever step before the rename fails, the old file is left
// as it was and no temporary file of the save stays behind. The lock step
// creates the missing folders (0700, each flushed into the folder that holds
// it) and waits at most ZYNHOST_LOCK_TIMEOUT_MS milliseconds (default 10000)
// for another holder of the lock: then one line on standard error names the
// file and the wait, and the save fails with kLockTimedOut. While it waits,
// no lock of this process is held: other threads read and write the
// repository meanwhile.
//
// Each save's temporary file has a name of its own (.F.PID-N-R.tmp: F the
// name of the file replaced, PID the saver's process, N a count, R random),
// created new and never followed, so that no saver ever writes, reuses or
// removes another's; under the lock, the temporary files that savers which
// have gone left behind are removed. It takes the owner and group of the file
// it replaces where the process may set them (see os::OutputFile::TakeOwnerOf),
// its permission bits, its extended attributes and access control lists (on
// Windows its attributes and access control list); what cannot be carried
// fails the save. A new repository file is 0600. A save whose file would be
// larger than the size limit fails before anything is written.
//
// When the folder's flush after the rename fails, the save fails with that
// status, but the new file is already in place and memory holds what it holds:
// the change is saved, only its durability against a power loss is not
// assured. Saving again writes and flushes once more.
//
// The lock file (.F.lock) lives beside the file it guards and stays there;
// names beginning with '.' are no repository's. Guaranteed against a crash of
// the process or of the system at any moment: the file is the old one or the
// new one.
#ifndef ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_FILE_H
#define ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_FILE_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/os/os.h"
#include "host/settings_store/repository.h"
#include "platform/hresult.h"

namespace zynhost {

// What a save gives when another process held the lock for longer than the
// timeout (HRESULT_FROM_WIN32(ERROR_TIMEOUT)).
inline constexpr HRESULT kLockTimedOut = static_cast<HRESULT>(0x800705B4U);
// What a save gives when the file it would write is larger than the size
// limit (HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)).
inline constexpr HRESULT kFileTooLarge = static_cast<HRESULT>(0x800700DFU);

// Where and why a file cannot be parsed; line and column count from 1, the
// column in bytes.
struct ParseProblem {
  std::size_t line = 1;
  std::size_t column = 1;
  std::string what;
};

// The attributes of a file's bytes, the table keeping the bytes; nothing (and
// *problem filled) when the bytes are not a repository file.
std::optional<AttributeTable> ParseRepositoryFile(std::string bytes, ParseProblem* problem);

// Why a file that cannot be parsed is refused: "line L, column C: what".
std::string ReasonOf(const ParseProblem& problem);
// The one line on standard error about a refused file, newline included:
// "zynhost: refused repository file F: REASON (the file is left as it is)".
std::string RefusalLine(const std::filesystem::path& file, const std::string& reason);
// Writes a line to standard error at once.
void ReportLine(const std::string& line);

// What a repository file held when it was read: its attributes, with its
// bytes.
struct FileContent {
  bool exists = false;
  AttributeTable attributes;
};

// Reads the file's bytes into *bytes: S_OK and *exists true when it was read,
// S_OK and *exists false when there is no file. A file that is refused (not a
// regular file, over `maxBytes`) or cannot be read fails, *reason filled
// with why ("it is not a regular file", ...).
HRESULT ReadRepositoryBytes(const std::filesystem::path& file, std::uint64_t maxBytes, bool* exists,
                            std::string* bytes, std::string* reason);

// Reads and parses the file; a missing file gives an empty content. A file
// that is refused or cannot be read or parsed gives nothing, and *reason why
// (for a file that cannot be parsed, "line L, column C: what"). Touches
// nothing else and writes nothing to standard error: the loader of a lookup,
// and of anything that must agree with one.
std::optional<FileContent> ReadRepositoryContent(const std::filesystem::path& file,
                                                 std::uint64_t maxBytes, std::string* reason);

// ReadRepositoryContent, with a refusal reported on standard error.
std::optional<FileContent> LoadRepositoryFile(const std::filesystem::path& file,
                                              std::uint64_t maxBytes);

// --- The save and its steps ------------------------------------------------

// What a save writes: the repository's file, its limits, and its memory.
struct SaveTarget {
  std::filesystem::path file;
  RepositoryLimits limits;
  RepositoryMemory* memory;
};

// Runs every step; on success the attributes are what the file now holds,
// none marked changed, and their bytes are the file's. On a failure
// before the rename nothing changes in memory or on disk; after it (the
// folder's flush), memory is what the file holds, as on success.
HRESULT SaveRepositoryFile(const SaveTarget& target);

// The steps, in order. `file` is the repository file, named in every line a
// failed step writes; `destination` the file it resolves to.
// The lock file of a (resolved) file, beside it.
std::filesystem::path LockFileOf(const std::filesystem::path& file);
// A new temporary name for a (resolved) file, beside it, that no other save
// has had.
std::filesystem::path TempFileOf(const std::filesystem::path& file);
// Removes, beside a (resolved) file, the temporary files of savers that have
// gone; call it only while holding the file's lock.
void RemoveLeftoverTempFiles(const std::filesystem::path& file);
// Creates the file's folder when missing, resolves the file into
// *destination and waits for the exclusive lock of that, at most `timeout`
// (then reported, kLockTimedOut).
HRESULT LockStep(const std::filesystem::path& file, std::chrono::milliseconds timeout,
                 os::FileLock* lock, std::filesystem::path* destination);
// The file as it is now: nothing in *onDisk when it still holds the synced
// bytes, else its attributes (empty when it has gone). A file that is
// refused or cannot be parsed is reported and fails the step.
HRESULT RereadStep(const SaveTarget& target, const std::filesystem::path& destination,
                   std::optional<AttributeTable>* onDisk);
// The attributes to write: the current ones when the file is unchanged, else
// the file's with this process's changes applied; their bytes, and where each
// attribute lies in them.
AttributeTable* MergeStep(const SaveTarget& target, std::optional<AttributeTable>* onDisk,
                          std::string* bytes, AttributeTable::Relocation* relocation);
// Refuses bytes over the size limit (kFileTooLarge), removes leftover
// temporary files, creates `temp` new (*created then true) with the owner,
// permissions and extended attributes of `destination`, and writes the bytes.
HRESULT WriteTempStep(const SaveTarget& target, const std::filesystem::path& temp,
                      const std::filesystem::path& destination, std::string_view bytes,
                      os::OutputFile* output, bool* created);
// Flushes the temporary file to disk and closes it.
HRESULT FlushStep(const std::filesystem::path& file, os::OutputFile* output);
HRESULT RenameStep(const std::filesystem::path& file, const std::filesystem::path& temp,
                   const std::filesystem::path& destination);
// Flushes the folder's entries, the rename among them, to disk.
HRESULT FlushFolderStep(const std::filesystem::path& file, const std::filesystem::path& folder);
void UnlockStep(os::FileLock* lock);

// The status for a failed system call.
HRESULT StatusOf(const std::error_code& error);

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_FILE_H
