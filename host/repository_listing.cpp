// host/repository_listing.cpp - the control side's read of one repository file, through the
// host's own loader.
#include "host/control.h"
#include "host/os/os.h"
#include "host/repository_file.h"

namespace zynhost::control {

namespace {

// Why the loader refused the file, in one line.
std::string RefusalOf(const std::filesystem::path& file) {
  std::string bytes;
  if (const std::error_code error = os::ReadFile(file, &bytes)) {
    return "it cannot be read: " + error.message();
  }
  ParseProblem problem;
  if (ParseRepositoryFile(bytes, &problem).has_value()) return "refused by the host";
  return "line " + std::to_string(problem.line) + ", column " + std::to_string(problem.column) +
         ": " + problem.what;
}

}  // namespace

StoredRepository ReadRepositoryFile(const std::string& file) {
  const std::filesystem::path path = os::PathFromUtf8(file);
  StoredRepository stored;
  const std::optional<FileContent> content = LoadRepositoryFile(path);
  if (!content.has_value()) {
    stored.refused = RefusalOf(path);
    return stored;
  }
  if (!content->exists) {
    stored.refused = "it cannot be read: the file has gone";
    return stored;
  }
  for (const Attribute& attribute : content->attributes.Attributes()) {
    stored.attributes.emplace_back(attribute.name, attribute.value);
  }
  return stored;
}

}  // namespace zynhost::control
