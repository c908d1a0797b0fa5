// tools/navhost/settings_command.h - "navhost settings": a real settings folder, seen and changed
// through the library.
//
// "list" shows the repositories of the folder and their attributes as stored;
// "get" and "set" read and write an attribute list through the library's own
// GetAttrsList and SetAttrsList (list form), and "set" commits, so that what
// it writes is in the library's format. The folder is --settings-dir, or else
// the host's (ZYNHOST_SETTINGS_DIR, or the user's configuration folder).
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SETTINGS_COMMAND_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SETTINGS_COMMAND_H

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tools/navhost/registry.h"

namespace navhost {

// `arguments` follow the word "settings"; returns the exit status.
int SettingsCommand(const std::vector<std::string>& arguments, const std::string& settingsDir,
                    bool json, std::ostream& out, std::ostream& err);

// The repositories stored in the settings folder `folder`, settings first,
// each by name: {"kind", "name", "attributes"} as the host's own loader reads
// the file, or {"kind", "name", "error"} with the reason it refuses it (the
// host also says so on standard error), which clears `clean`.
Json StoredRepositories(const std::filesystem::path& folder, bool& clean);

// The usage lines of the command.
const char* SettingsUsage();

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SETTINGS_COMMAND_H
