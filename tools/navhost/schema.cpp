// tools/navhost/schema.cpp - the scenario format's JSON Schema, verb by verb.
#include "tools/navhost/schema.h"

#include <climits>

namespace navhost {

namespace {

// The library reads a braced list as an object when each element is a pair starting with a string,
// and as an array otherwise. This one gives {"type": "array", "items": {"type": "string"}}; the
// schemas below are written the same way.
Json Strings() { return {{"type", "array"}, {"items", {{"type", "string"}}}}; }

Json ArgumentSchema(const ArgSpec& arg) {
  Json schema;
  switch (arg.type) {
    case ArgType::kString:
    case ArgType::kName:
      schema = {{"type", "string"}};
      break;
    case ArgType::kStringList:
    case ArgType::kNameList:
      schema = Strings();
      break;
    case ArgType::kPathList:
      schema = {{"type", "array"}, {"items", Strings()}};
      break;
    case ArgType::kInt:
      // A JSON integer has no limit of its own; the bounds keep the schema to what an int can
      // hold.
      schema = {{"type", "integer"}, {"minimum", INT_MIN}, {"maximum", INT_MAX}};
      break;
    case ArgType::kBool:
      schema = {{"type", "boolean"}};
      break;
    case ArgType::kChoice:
      schema = {{"enum", arg.choices}};
      break;
    case ArgType::kAny:
      // An empty schema accepts any value.
      schema = Json::object();
      break;
  }
  // Wrapped before the description is set, so that the description sits beside "anyOf". A nullable
  // text becomes {"anyOf": [{"type": "string"}, {"type": "null"}], "description": ...}, and a
  // nullable choice takes null without listing it in its "enum".
  if (arg.nullable) schema = {{"anyOf", Json::array({schema, {{"type", "null"}}})}};
  schema["description"] = arg.help;
  return schema;
}

Json ExpectSchema(const VerbSpec& verb) {
  Json properties = Json::object();
  if (verb.hasStatus) {
    properties["status"] = {{"type", "string"},
                            {"description", "S_OK, S_FALSE, E_FAIL, E_INVALIDARG or 0x..."}};
  }
  // The schema lets any value through for a result; CheckExpect is what judges its shape.
  for (const std::string& result : verb.results) properties[result] = Json::object();
  properties["raised"] = {{"type", "boolean"}, {"description", "whether the operation raises"}};
  properties["journal"] = {
      {"type", "array"},
      {"items", {{"type", "string"}, {"minLength", 1}}},
      {"description",
       "calls the step makes, in order: \"Class::Operation\" or with arguments, either "
       "followed by \" -> RESULT\" or not"}};
  return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
}

// The members of a step of `verb`, and which it needs.
Json StepSchema(const VerbSpec& verb) {
  // "additionalProperties" sees only the "properties" beside it in the same schema. This list
  // therefore has to name every member a step may have, "verb" included, although the enclosing
  // step schema lists the verb too.
  Json properties = Json::object();
  properties["verb"] = {{"const", verb.name}};
  properties["note"] = {{"type", "string"}};
  properties["todo"] = {{"type", "string"},
                        {"minLength", 1},
                        {"description",
                         "why the step is expected to fail: it is reported as a known failure, "
                         "and fails the run once it passes"}};
  properties["expect"] = ExpectSchema(verb);
  Json required = Json::array({"verb"});
  for (const ArgSpec& arg : verb.args) {
    properties[arg.name] = ArgumentSchema(arg);
    if (arg.required) required.push_back(arg.name);
  }
  return {{"description", verb.summary},
          {"properties", properties},
          {"required", required},
          {"additionalProperties", false}};
}

}  // namespace

Json ScenarioSchema(const Registry& registry) {
  Json properties = Json::object();
  properties["$schema"] = {{"type", "string"},
                           {"description", "this schema, for editors that complete and check"}};
  properties["description"] = {{"type", "string"},
                               {"description", "a text shown at the start of the run"}};
  properties["env"] = {
      {"type", "object"},
      {"additionalProperties", {{"type", {"string", "null"}}}},
      {"description", "variables set before the library is first called (null unsets)"}};
  // Each section as its declared members describe it.
  for (const SectionSpec* section : registry.Sections()) {
    Json described = {{"type", "object"}, {"description", section->summary}};
    // A section without fixed members takes names of the scenario's choosing, each value following
    // the one entry schema. A section with fixed members is closed to other names.
    if (section->members.empty()) {
      Json entry = section->entries.schema;
      entry["description"] = section->entries.description;
      described["additionalProperties"] = entry;
    } else {
      Json members = Json::object();
      for (const SectionMember& member : section->members) {
        members[member.name] = member.schema;
        // Set on the copy made above, so the registry's own schema stays as it is.
        members[member.name]["description"] = member.description;
      }
      described["properties"] = members;
      described["additionalProperties"] = false;
    }
    properties[section->name] = described;
  }
  Json verbs = Json::array();
  Json byVerb = Json::array();
  for (const VerbSpec& verb : registry.Verbs()) {
    verbs.push_back(verb.name);
    // Only the pair whose verb matches applies its step schema. A verb outside the registry
    // matches no pair, so it is the "enum" in the step below that refuses it. A step with no verb
    // meets every "if", since "properties" says nothing of a missing member; "required" refuses
    // that one.
    byVerb.push_back(
        {{"if", {{"properties", {{"verb", {{"const", verb.name}}}}}}}, {"then", StepSchema(verb)}});
  }
  const Json step = {{"type", "object"},
                     {"required", Json::array({"verb"})},
                     {"properties", {{"verb", {{"enum", verbs}}}}},
                     {"allOf", byVerb}};
  properties["steps"] = {{"type", "array"}, {"items", step}};
  // There is no "required" here, as CheckScenario also lets every member of a scenario be left
  // out.
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", "navhost scenario"},
          {"type", "object"},
          {"properties", properties},
          {"additionalProperties", false}};
}

}  // namespace navhost
