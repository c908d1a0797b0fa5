// tools/navhost/settings_command.cpp - listing a settings folder, and attribute lists through the
// library.
#include "tools/navhost/settings_command.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <variant>

#include "host/control/control.h"
#include "host/os/os.h"
#include "platform/zyn_collections.h"
#include "public/plm_settings.h"
#include "tools/navhost/diagnostics.h"
#include "tools/navhost/output.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/runner.h"

namespace navhost {

namespace {

// The JSON form of a stored value: a string, or an array of numbers.
Json StoredValue(const std::variant<std::string, std::vector<std::uint32_t>>& value) {
  // get_if yields null when the variant holds the numbers, so the get below is reached only for
  // the other alternative.
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::get<std::vector<std::uint32_t>>(value);
}

}  // namespace

// `clean` is only ever cleared here, never set, so the caller must start it at true. A folder with
// neither subfolder gives an empty array and leaves `clean` as it was.
Json StoredRepositories(const std::filesystem::path& folder, bool& clean) {
  Json repositories = Json::array();
  std::error_code error;
  for (const char* kind : {"settings", "preferences"}) {
    const std::filesystem::path dir = folder / kind;
    // With the error_code overload a missing subfolder is skipped instead of throwing.
    if (!std::filesystem::is_directory(dir, error)) continue;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
      // What the host would look up: N.json, never its own .N.json.tmp or lock.
      const std::string name = zynhost::os::PathToUtf8(entry.path().filename());
      // Both tests are needed: ".12.json.tmp" falls out by its extension ".tmp", but ".12.json"
      // has the extension ".json" and only its leading dot excludes it.
      if (entry.path().extension() == ".json" && !name.empty() && name[0] != '.')
        files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting keeps the listing stable. Paths compare
    // as text, so "10.json" comes before "2.json".
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
      const zynhost::control::StoredRepository stored =
          zynhost::control::ReadRepositoryFile(zynhost::os::PathToUtf8(file));
      Json repository = {{"kind", kind}, {"name", zynhost::os::PathToUtf8(file.stem())}};
      // An entry gets either "error" or "attributes", never both; List relies on this when it
      // skips entries with an error before reading their attributes.
      if (!stored.refused.empty()) {
        clean = false;
        repository["error"] = stored.refused;
      } else {
        // Starts as an object so that a repository without attributes is stored as {} and not as
        // null.
        Json attributes = Json::object();
        for (const auto& [attribute, value] : stored.attributes)
          attributes[attribute] = StoredValue(value);
        repository["attributes"] = attributes;
      }
      repositories.push_back(repository);
    }
  }
  return repositories;
}

namespace {

int List(const std::string& folder, bool json, std::ostream& out, std::ostream& err) {
  std::error_code error;
  if (!std::filesystem::is_directory(zynhost::os::PathFromUtf8(folder), error)) {
    const std::string problem = "no settings folder " + OneLine(folder);
    err << "navhost settings list: " << problem << "\n";
    // In JSON mode standard output still gets a document, so a program reading it can parse the
    // failure too.
    if (json) {
      out << ErrorDocument(problem).dump(2) << "\n";
    }
    return kExitBadInput;
  }
  Json listing = Document();
  listing["folder"] = folder;
  bool clean = true;
  listing["repositories"] = StoredRepositories(zynhost::os::PathFromUtf8(folder), clean);
  if (!json) {
    out << "settings folder: " << OneLine(folder) << "\n";
    // The text form is drawn from the JSON listing already built, so the two forms cannot disagree
    // on the contents.
    for (const Json& repository : listing["repositories"]) {
      if (repository.contains("error")) continue;  // the host has said why, on standard error
      out << repository["kind"].get<std::string>() << "/"
          << OneLine(repository["name"].get<std::string>()) << "\n";
      for (const auto& attribute : repository["attributes"].items()) {
        // dump() keeps the JSON form of the value: a string appears quoted with its control
        // characters escaped, and numbers as [1,2], so each attribute stays on one line.
        out << "  " << OneLine(attribute.key()) << " = " << attribute.value().dump() << "\n";
      }
    }
  }
  listing["ok"] = clean;
  if (json) out << listing.dump(2) << "\n";
  return clean ? kExitOk : kExitFailed;
}

struct ListRequest {
  std::string repository;
  // Handed unchanged to GetSettings: 1 unless --preference sets it to 0.
  unsigned char kind = 1;
  std::vector<std::string> keys;
  std::vector<std::string> values;
};

// Parses "[--preference] REPO KEY KEY... [-- VALUE...]"; false with a message.
bool ParseListRequest(const std::vector<std::string>& arguments, bool withValues,
                      ListRequest& request, std::string& problem) {
  // Element 0 is the word "get" or "set" itself.
  std::size_t i = 1;
  // Recognised only ahead of the repository name; further on, the same word would be taken as a
  // key part.
  if (i < arguments.size() && arguments[i] == "--preference") {
    request.kind = 0;
    ++i;
  }
  if (i >= arguments.size()) {
    problem = "missing the repository name";
    return false;
  }
  request.repository = arguments[i++];
  bool values = false;
  for (; i < arguments.size(); ++i) {
    // Only the first "--" of a "set" separates. "set R a b -- x -- y" gives the keys a, b and the
    // values x, --, y; for "get" a "--" is an ordinary key part.
    if (arguments[i] == "--" && withValues && !values) {
      values = true;
      continue;
    }
    (values ? request.values : request.keys).push_back(arguments[i]);
  }
  if (request.keys.size() < 2) {
    problem = "an attribute list needs at least two key parts";
    return false;
  }
  // Without this check "set R a b c", with the separator forgotten, would pass as three key parts
  // and an empty list of values.
  if (withValues && !values) {
    problem = "the values follow \"--\" (nothing after it stores an empty list)";
    return false;
  }
  return true;
}

int GetOrSet(const std::vector<std::string>& arguments, bool set, bool json, std::ostream& out,
             std::ostream& err) {
  ListRequest request;
  std::string problem;
  if (!ParseListRequest(arguments, set, request, problem)) {
    err << "navhost settings " << arguments[0] << ": " << problem << "\n" << SettingsUsage();
    return kExitBadInput;
  }
  // Owned by this function from here on and deleted below, on the single path that both branches
  // join.
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings(request.repository.c_str(), request.kind);
  ZYNListValZYNString keys;
  for (const std::string& key : request.keys) keys.Append(ZYNString(key.c_str()));
  Json report = Document();
  HRESULT status = S_OK;
  if (set) {
    ZYNListValZYNString values;
    for (const std::string& value : request.values) values.Append(ZYNString(value.c_str()));
    status = settings->SetAttrsList(keys, values);
    report["status"] = StatusName(status);
    // Nothing is committed after a failed SetAttrsList; "commit" is then absent from the report,
    // which is why the text output tests for it.
    if (SUCCEEDED(status)) {
      const HRESULT committed = settings->Commit();
      report["commit"] = StatusName(committed);
      // A failed commit replaces `status`, which decides "ok" and the exit status, while
      // report["status"] keeps the result of SetAttrsList.
      if (FAILED(committed)) status = committed;
    }
  } else {
    ZYNListValZYNString values;
    status = settings->GetAttrsList(keys, values);
    report["status"] = StatusName(status);
    // Set before the loop so that a failed or empty read still reports an array.
    report["values"] = Json::array();
    // The library's list is indexed from 1, so the last element is at Size().
    for (int i = 1; i <= values.Size(); ++i) {
      report["values"].push_back(std::string(values[i].CastToCharPtr()));
    }
  }
  // Must come before LeakReport, so that this object is gone when the leak check is made.
  delete settings;
  const std::string leaks = zynhost::control::LeakReport();
  report["ok"] = SUCCEEDED(status) && leaks.empty();

  if (json) {
    out << report.dump(2) << "\n";
  } else if (set) {
    out << "SetAttrsList: " << report["status"].get<std::string>() << "\n";
    if (report.contains("commit")) out << "Commit: " << report["commit"].get<std::string>() << "\n";
  } else {
    // The failure goes to standard error, leaving only values, one per line, on standard output.
    if (FAILED(status)) err << "GetAttrsList: " << report["status"].get<std::string>() << "\n";
    for (const Json& value : report["values"]) out << value.get<std::string>() << "\n";
  }
  // A leak fails the command even when the library calls succeeded; the report has already been
  // printed by then.
  if (!leaks.empty()) {
    err << "navhost: leak check failed: still alive at exit:\n" << leaks;
    return kExitFailed;
  }
  return FAILED(status) ? kExitFailed : kExitOk;
}

}  // namespace

const char* SettingsUsage() {
  return "usage: navhost settings [--settings-dir DIR] [--json] list\n"
         "       navhost settings [--settings-dir DIR] [--json] get [--preference] REPO KEY "
         "KEY...\n"
         "       navhost settings [--settings-dir DIR] [--json] set [--preference] REPO KEY KEY... "
         "-- [VALUE...]\n";
}

int SettingsCommand(const std::vector<std::string>& arguments, const std::string& settingsDir,
                    bool json, std::ostream& out, std::ostream& err) {
  if (arguments.empty()) {
    err << "navhost settings: missing list, get or set\n" << SettingsUsage();
    return kExitBadInput;
  }
  const std::string& what = arguments[0];
  if (what != "list" && what != "get" && what != "set") {
    err << "navhost settings: unknown command \"" << OneLine(what) << "\""
        << DidYouMean(what, {"list", "get", "set"}) << "\n"
        << SettingsUsage();
    return kExitBadInput;
  }
  // Only "list" is checked for extra words here; ParseListRequest judges those of "get" and "set".
  if (what == "list" && arguments.size() > 1) {
    err << "navhost settings list: takes no arguments\n" << SettingsUsage();
    return kExitBadInput;
  }
  // Done before Reset and SettingsFolder below, so that both run with the variable in place. An
  // empty `settingsDir` leaves the environment as it is.
  if (!settingsDir.empty()) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(settingsDir, error);
    // If the path cannot be made absolute, it is used as given. The temporary string from
    // PathToUtf8 lives until the call ends, so its c_str() stays valid throughout it.
    SetVariable("ZYNHOST_SETTINGS_DIR",
                error ? settingsDir.c_str() : zynhost::os::PathToUtf8(folder).c_str());
  }
  zynhost::control::Reset();
  const std::string folder = zynhost::control::SettingsFolder();
  if (what == "list") return List(folder, json, out, err);
  // `what` can only be "get" or "set" here, so one comparison tells them apart.
  return GetOrSet(arguments, what == "set", json, out, err);
}

}  // namespace navhost
