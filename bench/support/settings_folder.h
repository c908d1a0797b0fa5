// bench/support/settings_folder.h - a temporary settings folder of the benchmark's own.
//
// While it exists, the host keeps its settings and preference repositories in
// a fresh folder under the system's temporary folder; the host is reset when
// it is made and when it goes, and the folder is removed with whatever the
// benchmark left in it. POSIX only (mkdtemp, setenv).
#ifndef ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_SETTINGS_FOLDER_H
#define ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_SETTINGS_FOLDER_H

#include <filesystem>

namespace zynbench {

class SettingsFolder {
 public:
  SettingsFolder();
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;
  ~SettingsFolder();

  // False when no folder could be made (the host then keeps its settings in
  // the current folder: a benchmark should skip).
  bool Ok() const { return !folder_.empty(); }
  const std::filesystem::path& Path() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace zynbench

#endif  // ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_SETTINGS_FOLDER_H
