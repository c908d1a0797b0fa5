// tools/navhost/scenario_file.cpp - a scenario replaced through a temporary file beside it.
#include "tools/navhost/scenario_file.h"

#include <filesystem>
#include <system_error>

#include "host/os/os.h"

namespace navhost {

namespace {

// The most temporary names tried before giving up: each is made new, so a
// name taken by another process's update is skipped.
constexpr int kTemporaryNames = 100;

}  // namespace

FileReplacement ReplaceScenarioFile(const std::string& file, const std::string& bytes) {
  FileReplacement outcome;
  std::error_code error;
  // A symbolic link stays: the file it names is the one replaced.
  const std::filesystem::path target =
      std::filesystem::canonical(zynhost::os::PathFromUtf8(file), error);
  if (error) {
    outcome.problem = "cannot find the file: " + error.message();
    return outcome;
  }
  const std::filesystem::path folder = target.parent_path();
  zynhost::os::OutputFile temporary;
  std::filesystem::path temporaryPath;
  for (int attempt = 0;; ++attempt) {
    temporaryPath = folder / (".navhost-update-" + std::to_string(zynhost::os::CurrentProcessId()) +
                              "-" + std::to_string(attempt) + ".tmp");
    error = temporary.CreateNew(temporaryPath);
    if (!error) break;
    if (!zynhost::os::Is(error, std::errc::file_exists) || attempt + 1 == kTemporaryNames) {
      outcome.problem = "cannot create a temporary file beside it: " + error.message();
      return outcome;
    }
  }
  const auto failed = [&](const char* step) {
    temporary.Close();
    zynhost::os::RemoveFile(temporaryPath);
    outcome.problem = std::string(step) + ": " + error.message();
    return outcome;
  };
  if ((error = temporary.TakePermissionsOf(target)))
    return failed("cannot give the temporary file the file's permissions");
  if ((error = temporary.Write(bytes))) return failed("cannot write the temporary file");
  if ((error = temporary.Flush())) return failed("cannot flush the temporary file to the disk");
  if ((error = temporary.Close())) return failed("cannot close the temporary file");
  if ((error = zynhost::os::RenameFile(temporaryPath, target)))
    return failed("cannot rename the temporary file over it");
  outcome.replaced = true;
  if ((error = zynhost::os::FlushFolder(folder)))
    outcome.problem =
        "the new file is in place, but its folder could not be flushed to the disk (" +
        error.message() + "): it may not survive a system crash";
  return outcome;
}

}  // namespace navhost
