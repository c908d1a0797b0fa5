// tests/support/files.h - reading and writing whole files in tests, byte for byte.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_FILES_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_FILES_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_FILES_H
