// tools/navhost/scenario_file.h - replacing a scenario file whole, never leaving it half written.
//
// The new bytes go into a temporary file of its own beside the scenario (made
// new, never following a link), with the scenario's permission bits; it is
// flushed to the disk, closed and renamed over the scenario, and then the
// folder is flushed. A scenario that is a symbolic link stays one: the file
// it names is replaced. Until the rename, any failure removes the temporary
// file and leaves the scenario as it was; a crash leaves the old file or the
// new one, never a torn one. Only a failed flush of the folder comes after
// the rename: the new file is then in place, its durability not assured.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCENARIO_FILE_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCENARIO_FILE_H

#include <string>

namespace navhost {

struct FileReplacement {
  std::string problem;    // "" when the file was replaced and flushed; else the step and why
  bool replaced = false;  // the new bytes are in place (also when the folder flush failed)
};

// Replaces the file at `file` (UTF-8) with `bytes`.
FileReplacement ReplaceScenarioFile(const std::string& file, const std::string& bytes);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCENARIO_FILE_H
