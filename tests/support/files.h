// tests/support/files.h - reading and writing whole files in tests, byte for byte, listing
// what a folder holds, and counting the files this process holds open.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_FILES_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_FILES_H

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zyntest {

// The whole content of `path`; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes `bytes` as the whole content of `path`, creating its folder.
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The names of the entries in `folder`, sorted; empty when there is no such
// folder.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// NamesIn without the lock files that stay beside repository files.
inline std::vector<std::string> NamesInButLocks(const std::filesystem::path& folder) {
  std::vector<std::string> names = NamesIn(folder);
  std::erase_if(names, [](const std::string& name) { return name.ends_with(".lock"); });
  return names;
}

// Every regular file under `folder`, as sorted paths relative to it with '/'
// between their folders; empty when there is no such folder.
inline std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file()) {
      files.push_back(std::filesystem::relative(it->path(), folder).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

#if defined(__linux__)
// The number of descriptors this process has open, so that a test can tell
// that a file it let go was closed.
inline std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for (auto entry = std::filesystem::directory_iterator("/proc/self/fd");
       entry != std::filesystem::directory_iterator(); ++entry) {
    ++count;
  }
  return count;
}
#endif

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_FILES_H
