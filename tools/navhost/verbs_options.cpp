// tools/navhost/verbs_options.cpp - verbs over the option switches, the background colours and the
// record level.
#include <cmath>
#include <cstdio>
#include <string>

#include "public/immersive_vpdm_utilities.h"
#include "public/qxr_nav_options.h"
#include "public/qxr_nav_utilities.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/run_context.h"

namespace navhost {

namespace {

// Passes the name to the library and turns its answer into a JSON boolean, any nonzero value
// counting as on.
StepResult Option(const Json& step, RunContext& /*context*/) {
  StepResult result;
  const std::string name = step["name"].get<std::string>();
  result.results["active"] = ZYNQXRNavOptions::IsActive(name.c_str()) != 0;
  return result;
}

// "#RRGGBB" of a colour whose components are fractions of 255; a component
// outside 0..1 shows as its nearest end.
std::string Hex(float red, float green, float blue) {
  // Rounds first and clamps afterwards: 0.5 gives 127.5, which rounds to 128 and prints as 80,
  // while -1 gives -255 and prints as 00.
  const auto byte = [](float component) {
    const long value = std::lround(static_cast<double>(component) * 255.0);
    return static_cast<unsigned>(value < 0 ? 0 : (value > 255 ? 255 : value));
  };
  // Room for "#", six digits and the terminating zero. The clamp above keeps each component to two
  // digits, so the text fits exactly.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(red), byte(green), byte(blue));
  return text;
}

using ColorGetter = void (*)(float&, float&, float&);

// Shared body of the three colour verbs. It calls the getter once and reports the components both
// as numbers and as hex, together with a printed line.
StepResult Color(ColorGetter getter) {
  // The start values lie outside 0..1, so a component the getter leaves unwritten shows up as -1
  // in the results. The hex text cannot show this, as it clamps -1 to 00.
  float red = -1.0F;
  float green = -1.0F;
  float blue = -1.0F;
  getter(red, green, blue);
  StepResult result;
  result.results["red"] = static_cast<double>(red);
  result.results["green"] = static_cast<double>(green);
  result.results["blue"] = static_cast<double>(blue);
  result.results["hex"] = Hex(red, green, blue);
  char text[96];
  // The printed line rounds to six decimals; the results above keep the full values for
  // comparison.
  std::snprintf(text, sizeof text, "%.6f %.6f %.6f  %s", static_cast<double>(red),
                static_cast<double>(green), static_cast<double>(blue),
                Hex(red, green, blue).c_str());
  result.lines.emplace_back("color", text);
  return result;
}

// Covers two overloads of GetRecordLevel. Without "name" the level is the return value and there
// is no status; with "name" the level comes back through a reference and the return value is the
// status.
StepResult RecordLevel(const Json& step, RunContext& /*context*/) {
  StepResult result;
  if (!step.contains("name")) {
    result.results["level"] = ZYNQXRNavUtilities::GetRecordLevel();
    return result;
  }
  ZYNString name(step["name"].get<std::string>().c_str());
  // Stays -1 if the call does not write it. The level is reported whatever the status, so a failed
  // lookup can be told from a level that was found.
  int level = -1;
  // This assignment replaces the whole step result, so "level" has to be added after it.
  result = WithStatus(ZYNQXRNavUtilities::GetRecordLevel(name, level));
  result.results["level"] = level;
  return result;
}

// The call's outcome is not reported, so a scenario has to look at the effect through another
// step, such as "record-level" with the same name.
StepResult SetRecordLevel(const Json& step, RunContext& /*context*/) {
  ZYNString name(step["name"].get<std::string>().c_str());
  int level = step["level"].get<int>();
  ZYNQXRNavUtilities::SetRecordLevel(name, level);
  return StepResult{};
}

// Takes no arguments and reports nothing; which level is stored is up to the library.
StepResult StoreRecordLevel(const Json& /*step*/, RunContext& /*context*/) {
  ZYNQXRNavUtilities::StoreRecordLevel();
  return StepResult{};
}

}  // namespace

// The boolean before the result names is true for "record-level" alone, the one verb here whose
// handler can report a status.
void RegisterOptionVerbs(Registry& registry) {
  registry.AddVerb(VerbSpec{"option",
                            "options",
                            "IsActive: whether the named navigator option is on",
                            {ArgSpec{"name", ArgType::kString, true, "the option's name", {}, {}}},
                            false,
                            {"active"},
                            nullptr,
                            Option});
  // These names must match the keys that Color writes, since the three colour verbs declare them
  // as their results.
  const std::vector<std::string> colour = {"red", "green", "blue", "hex"};
  registry.AddVerb(VerbSpec{
      "nav-color",
      "colours",
      "GetQXRNavColor: the navigator's background colour",
      {},
      false,
      colour,
      nullptr,
      [](const Json&, RunContext&) { return Color(&ZYNImmersiveVpdmUtilities::GetQXRNavColor); }});
  // Color takes a getter, not a step and a context, so each colour verb wraps it in a lambda that
  // binds its own getter.
  registry.AddVerb(VerbSpec{"examine-color",
                            "colours",
                            "GetExamineNavColor: the examine mode's background colour",
                            {},
                            false,
                            colour,
                            nullptr,
                            [](const Json&, RunContext&) {
                              return Color(&ZYNImmersiveVpdmUtilities::GetExamineNavColor);
                            }});
  registry.AddVerb(VerbSpec{
      "tnb-color",
      "colours",
      "GetTNBNavColor: the sibling navigator's background colour",
      {},
      false,
      colour,
      nullptr,
      [](const Json&, RunContext&) { return Color(&ZYNImmersiveVpdmUtilities::GetTNBNavColor); }});
  registry.AddVerb(VerbSpec{
      "record-level",
      "record",
      "GetRecordLevel: the navigator's level, or with \"name\" the named level and a status",
      {ArgSpec{"name", ArgType::kString, false, "a level name", {}, {}}},
      true,
      {"level"},
      [](const Json& step, const std::string& pointer, CheckContext& context) {
        // Without "name" RecordLevel never goes through WithStatus, so an expected status would
        // have nothing to be compared with. It is reported at "expect"/"status" before the step
        // runs.
        if (!step.contains("name") && step.contains("expect") && step["expect"].is_object() &&
            step["expect"].contains("status")) {
          context.diagnostics.AtPointer(Member(Member(pointer, "expect"), "status"),
                                        "GetRecordLevel() gives no status; give \"name\" for one");
        }
      },
      RecordLevel});
  registry.AddVerb(VerbSpec{"set-record-level",
                            "record",
                            "SetRecordLevel: store a named level while capturing",
                            {ArgSpec{"name", ArgType::kString, true, "the level name", {}, {}},
                             ArgSpec{"level", ArgType::kInt, true, "the level", {}, {}}},
                            false,
                            {},
                            nullptr,
                            SetRecordLevel});
  registry.AddVerb(VerbSpec{"store-record-level",
                            "record",
                            "StoreRecordLevel: store the navigator's own level while capturing",
                            {},
                            false,
                            {},
                            nullptr,
                            StoreRecordLevel});
}

}  // namespace navhost
