// host/settings_store/repository_listing.cpp - the control side's read of one repository file,
// through the host's own loader.
#include "host/control/control.h"
#include "host/os/os.h"
#include "host/settings_store/repository.h"
#include "host/settings_store/repository_file.h"

namespace zynhost::control {

StoredRepository ReadRepositoryFile(const std::string& file) {
  const std::filesystem::path path = os::PathFromUtf8(file);
  StoredRepository stored;
  std::string reason;
  const std::optional<FileContent> content =
      ReadRepositoryContent(path, StoreLimits().maxBytes, &reason);
  if (!content.has_value()) {
    ReportLine(RefusalLine(path, reason));  // as a lookup reports it
    stored.refused = reason;
    return stored;
  }
  if (!content->exists) {
    stored.refused = "it cannot be read: the file has gone";
    return stored;
  }
  const zynhost::AttributeTable& attributes = content->attributes;
  for (std::size_t position = 0; position < attributes.Size(); ++position) {
    stored.attributes.emplace_back(attributes.Name(position), attributes.Value(position));
  }
  return stored;
}

bool NamesRepository(const std::string& name) { return IsRepositoryName(name.c_str()); }

}  // namespace zynhost::control
