// tools/navhost/sections_settings.cpp - the "settings" and "preferences" sections: repositories
// written before the steps.
//
// Each member names a repository and holds its attributes: in "settings" a
// text or an array of unsigned integers (a colour, a density), in
// "preferences" a text. A repository given as null is made missing for the
// run, so that its lookup gives null. The attributes are written and saved
// through the host's own repositories, so the files are in the host's format
// and the library reads them as it would any other.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "host/control/control.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/run_context.h"

namespace navhost {

namespace {

// Checks and writes the attribute repositories that a run starts with, in two sections that share
// one check and differ in the values they take. RegisterSettingsSections hands each section a
// check and a build function. The check only reports faults at their JSON pointers, while the
// build functions change the host's repositories and throw when the host refuses. The build
// functions convert values without testing them again, so they rely on the check having passed.
// IsUnsignedList sets the rule for number arrays: [0, 4294967295] passes, [] and [-1] do not.
bool IsUnsignedList(const Json& value) {
  if (!value.is_array() || value.empty()) return false;
  for (const Json& element : value) {
    if (!IntegerIn(element, 0, UINT32_MAX)) return false;
  }
  return true;
}

// Reports a fault and moves on to the next entry, so one pass can list several. Only a value that
// is no object at all ends it early. An empty object passes, both as the whole section and as a
// repository.
void CheckRepositories(const Json& value, const std::string& pointer, bool preferences,
                       CheckContext& context) {
  Diagnostics& diagnostics = context.diagnostics;
  if (!value.is_object()) {
    diagnostics.AtPointer(pointer, "expected an object of repositories, got " + TypeName(value));
    return;
  }
  for (const auto& repository : value.items()) {
    const std::string at = Member(pointer, repository.key());
    // The build functions pass the name on as a C string, which ends at the first NUL: a key of
    // "AB", NUL, "C" would reach the host as "AB". Such a key is refused before the host is asked
    // about it.
    if (repository.key().find('\0') != std::string::npos ||
        !zynhost::control::NamesRepository(repository.key())) {
      diagnostics.AtPointer(at, "\"" + repository.key() + "\" names no repository");
      continue;
    }
    if (repository.value().is_null()) continue;
    if (!repository.value().is_object()) {
      diagnostics.AtPointer(at,
                            "expected an object of attributes, or null for a missing "
                            "repository, got " +
                                TypeName(repository.value()));
      continue;
    }
    for (const auto& attribute : repository.value().items()) {
      const Json& stored = attribute.value();
      const std::string attributeAt = Member(at, attribute.key());
      if (attribute.key().empty()) {
        diagnostics.AtPointer(attributeAt, "an attribute needs a name");
        continue;
      }
      if (stored.is_string()) continue;
      // An array falls through to the report when it is empty, when an element is out of range, or
      // when preferences are being checked.
      if (!preferences && IsUnsignedList(stored)) continue;
      diagnostics.AtPointer(attributeAt,
                            preferences ? "expected a text, got " + TypeName(stored)
                                        : "expected a text or a non-empty array of integers from "
                                          "0 to 4294967295, got " +
                                              TypeName(stored));
    }
  }
}

// Expects a checked value: whatever is neither null nor a string is read as an array of numbers.
// Repositories are saved one by one, so a throw leaves those before it already saved.
void BuildSettings(const Json& value, RunContext& /*context*/) {
  for (const auto& repository : value.items()) {
    const std::string& name = repository.key();
    if (repository.value().is_null()) {
      // The flag tells the two kinds apart: false here, true in BuildPreferences.
      zynhost::control::HideRepository(name, false);
      continue;
    }
    ZYNSysSettingRepository* stored = ZYNSysSettingRepository::GetRepository(name.c_str(), 0);
    if (stored == nullptr) {
      throw std::runtime_error("the host gives no settings repository \"" + name +
                               "\" (is its file readable JSON?)");
    }
    for (const auto& attribute : repository.value().items()) {
      int written = 0;
      if (attribute.value().is_string()) {
        ZYNUnicodeString text(attribute.value().get<std::string>().c_str());
        written = stored->WriteAttr(attribute.key().c_str(), &text);
      } else {
        std::vector<unsigned int> numbers;
        // The check has held each element to 32 unsigned bits, so this conversion loses nothing.
        for (const Json& number : attribute.value()) numbers.push_back(number.get<unsigned int>());
        written = stored->WriteAttr(attribute.key().c_str(), numbers.data(),
                                    static_cast<int>(numbers.size()));
      }
      // Only 1 counts as written, for texts and arrays alike.
      if (written != 1) {
        throw std::runtime_error("cannot write \"" + attribute.key() + "\" of \"" + name + "\"");
      }
    }
    // Saved once, after the last attribute. A repository given as {} is saved too, with nothing
    // written to it here.
    if (FAILED(stored->SaveRepository(nullptr))) {
      throw std::runtime_error("cannot save the settings repository \"" + name + "\"");
    }
  }
}

// Works as BuildSettings does, but has no array branch: get<std::string>() throws on anything but
// a text, which the check has ruled out.
void BuildPreferences(const Json& value, RunContext& /*context*/) {
  for (const auto& repository : value.items()) {
    const std::string& name = repository.key();
    if (repository.value().is_null()) {
      zynhost::control::HideRepository(name, true);
      continue;
    }
    ZYNSysPreferenceRepository* stored =
        ZYNSysPreferenceRepository::GetPreferenceRepository(name.c_str());
    if (stored == nullptr) {
      throw std::runtime_error("the host gives no preference repository \"" + name +
                               "\" (is its file readable JSON?)");
    }
    for (const auto& attribute : repository.value().items()) {
      ZYNUnicodeString text(attribute.value().get<std::string>().c_str());
      // Unlike WriteAttr above, a negative result is the failure here, so 0 is accepted.
      if (stored->WritePreference(attribute.key().c_str(), &text) < 0) {
        throw std::runtime_error("cannot write \"" + attribute.key() + "\" of \"" + name + "\"");
      }
    }
    if (FAILED(stored->SaveRepository(nullptr))) {
      throw std::runtime_error("cannot save the preference repository \"" + name + "\"");
    }
  }
}

}  // namespace

void RegisterSettingsSections(Registry& registry) {
  registry.AddSection(SectionSpec{
      "settings",
      R"(settings repositories: {"NAME": {"ATTRIBUTE": "text" or [numbers]}}; null: missing)",
      10,
      [](const Json& value, const std::string& pointer, CheckContext& context) {
        // With false, arrays of unsigned integers are accepted beside texts.
        CheckRepositories(value, pointer, false, context);
      },
      BuildSettings,
      {},
      {"REPOSITORY",
       "a settings repository by name: its attributes, each a text or an array of integers from "
       "0 to 4294967295; null: the repository is missing",
       {{"type", {"object", "null"}},
        {"additionalProperties",
         {{"type", {"string", "array"}},
          {"items", {{"type", "integer"}, {"minimum", 0}, {"maximum", 4294967295U}}}}}}}});
  registry.AddSection(SectionSpec{
      "preferences",
      R"(preference repositories: {"NAME": {"ATTRIBUTE": "text"}}; null: missing)",
      11,
      [](const Json& value, const std::string& pointer, CheckContext& context) {
        // With true, an array such as [255] is reported, matching BuildPreferences, which reads
        // texts only.
        CheckRepositories(value, pointer, true, context);
      },
      BuildPreferences,
      {},
      {"REPOSITORY",
       "a preference repository by name: its attributes, each a text; null: the "
       "repository is missing",
       {{"type", {"object", "null"}}, {"additionalProperties", {{"type", "string"}}}}}});
}

}  // namespace navhost
