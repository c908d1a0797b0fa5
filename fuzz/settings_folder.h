// fuzz/settings_folder.h - the host's settings folder for one run of a fuzz target.
//
// Each run gets a new folder of its own (named after the target, the process
// and an attempt number, so parallel runs never share one), the host reads and
// writes its repositories there with its trace and recording off, and the
// folder is removed when the process exits.
#ifndef ZYNIMMQXRBASESERVICES_FUZZ_SETTINGS_FOLDER_H
#define ZYNIMMQXRBASESERVICES_FUZZ_SETTINGS_FOLDER_H

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zynfuzz {

// The folder MakeSettingsFolder made; empty before.
inline std::filesystem::path& SettingsFolder() {
  static std::filesystem::path folder;
  return folder;
}

inline void RemoveSettingsFolder() {
  std::error_code error;
  std::filesystem::remove_all(SettingsFolder(), error);
}

// Where the folder goes: a memory file system when the system has one, since
// every save flushes to disk, else the temporary folder.
inline std::filesystem::path ScratchBase() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  return std::filesystem::temp_directory_path(error);
}

// Makes the settings folder of `target`'s run and points the host at it.
inline void MakeSettingsFolder(const std::string& target) {
  std::error_code error;
  const std::filesystem::path base = ScratchBase();
  for (int attempt = 0;; ++attempt) {
    SettingsFolder() =
        base / (target + "-" + std::to_string(getpid()) + "-" + std::to_string(attempt));
    if (std::filesystem::create_directories(SettingsFolder(), error)) break;
  }
  setenv("ZYNHOST_SETTINGS_DIR", SettingsFolder().c_str(), 1);
  unsetenv("ZYNHOST_TRACE");
  unsetenv("ZYNHOST_RECORD");
  std::atexit(RemoveSettingsFolder);
}

}  // namespace zynfuzz

#endif  // ZYNIMMQXRBASESERVICES_FUZZ_SETTINGS_FOLDER_H
