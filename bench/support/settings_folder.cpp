// bench/support/settings_folder.cpp - makes, points the host at, and removes a settings folder.
#include "bench/support/settings_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "host/control/control.h"

namespace zynbench {

SettingsFolder::SettingsFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zynbench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
  ::setenv("ZYNHOST_SETTINGS_DIR", folder_.string().c_str(), 1);
  zynhost::control::Reset();
}

SettingsFolder::~SettingsFolder() {
  zynhost::control::Reset();
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
}

}  // namespace zynbench
