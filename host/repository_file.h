// host/repository_file.h - reading repository files, and the steps of saving one.
//
// A repository file is one JSON object; each member is an attribute, a JSON
// string for a text, a JSON array of integers from 0 to 2^32 - 1 for unsigned
// integers. Anything else is a file that cannot be parsed: it is refused, one
// line on standard error names the file, the line and column and what is
// wrong, and it is never overwritten.
//
// A save runs lock, reread, merge, write temp, flush, rename, unlock; each step
// is one function with its own status, and host fault injection can fail each
// of them ("RepositorySave::Lock", "RepositorySave::Reread",
// "RepositorySave::WriteTemp", "RepositorySave::Flush",
// "RepositorySave::Rename": an injected failure status is returned by the step
// without doing its work; an injected success is ignored). Whatever step
// fails, the old file is left as it was and no temporary file stays behind.
// The temporary file (.N.json.tmp) and the lock file (.N.json.lock) live
// beside the repository file; names beginning with '.' are no repository's.
// Guaranteed against a crash of the process or of the system at any moment:
// the file is the old one or the new one. Not guaranteed: that a save waiting
// for another process's lock ever gives up.
#ifndef ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_FILE_H
#define ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_FILE_H

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/os/os.h"
#include "host/repository.h"
#include "platform/hresult.h"

namespace zynhost {

// Where and why a file cannot be parsed; line and column count from 1, the
// column in bytes.
struct ParseProblem {
  std::size_t line = 1;
  std::size_t column = 1;
  std::string what;
};

// The attributes of a file's bytes; nothing (and *problem filled) when the
// bytes are not a repository file.
std::optional<AttributeTable> ParseRepositoryFile(std::string_view bytes, ParseProblem* problem);

// Fills attribute.member when it is empty. False when the name cannot be
// written as JSON (it is not valid UTF-8).
bool EncodeMember(Attribute& attribute);

// The bytes of a file holding these attributes, in their order (encoding on
// the way those that are not encoded yet).
std::string SerializeRepositoryFile(AttributeTable& attributes);

// The one line on standard error about a refused file.
void ReportRefusedFile(const std::filesystem::path& file, const ParseProblem& problem);

// What a repository file held when it was read.
struct FileContent {
  bool exists = false;
  std::string bytes;
  AttributeTable attributes;
};

// Reads and parses the file; a missing file gives an empty content. A file
// that cannot be read or parsed is reported and gives nothing.
std::optional<FileContent> LoadRepositoryFile(const std::filesystem::path& file);

// --- The save and its steps ------------------------------------------------

// What the repository knows of its file: its attributes (changed ones marked)
// and the bytes the file had when this process last read or wrote it.
struct SaveTarget {
  std::filesystem::path file;
  AttributeTable* attributes;
  std::string* syncedBytes;
  bool* syncedExists;
};

// Runs every step; on success the attributes are what the file now holds,
// none marked changed, and the synced bytes are the file's. On failure nothing
// changes in memory or on disk.
HRESULT SaveRepositoryFile(const SaveTarget& target);

// The steps, in order.
std::filesystem::path LockFileOf(const std::filesystem::path& file);
std::filesystem::path TempFileOf(const std::filesystem::path& file);
// Creates the file's folder when missing and waits for the exclusive lock.
HRESULT LockStep(const std::filesystem::path& file, os::FileLock* lock);
// The file as it is now: nothing in *onDisk when it still holds the synced
// bytes, else its attributes (empty when it has gone). A file that cannot be
// parsed is reported and fails the step.
HRESULT RereadStep(const SaveTarget& target, std::optional<AttributeTable>* onDisk);
// The attributes to write: the current ones when the file is unchanged, else
// the file's with this process's changes applied; and their bytes.
AttributeTable* MergeStep(const SaveTarget& target, std::optional<AttributeTable>* onDisk,
                          std::string* bytes);
HRESULT WriteTempStep(const std::filesystem::path& temp, std::string_view bytes,
                      os::OutputFile* output);
// Flushes the temporary file to disk and closes it.
HRESULT FlushStep(os::OutputFile* output);
HRESULT RenameStep(const std::filesystem::path& temp, const std::filesystem::path& file);
void UnlockStep(os::FileLock* lock);

// The status for a failed system call.
HRESULT StatusOf(const std::error_code& error);

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_FILE_H
