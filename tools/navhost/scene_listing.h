// tools/navhost/scene_listing.h - "navhost show": the scene a scenario builds, before any step.
//
// The listing reads back what the sections built in the host: each navigator
// tree with its occurrences in tree order, named exactly as "expect" and the
// journal name them ("/Car/Axle.1", "Tree:/Car/Axle.1" when there are several
// trees), with their PLM types and PLM-root marks; component sets; editors
// with their active paths and selections; windows with their editors and
// the roots of 3D navigator windows, and which are current; cross-highlight
// adapters; and the repositories as the host's loader reads them from the
// run's settings folder, with those the scenario makes missing. It is one
// JSON document, which the text form prints line by line.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCENE_LISTING_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCENE_LISTING_H

#include <filesystem>
#include <ostream>

#include "tools/navhost/registry.h"
#include "tools/navhost/run_context.h"

namespace navhost {

// The scene of `scenario`, built in `context`, with its repositories stored
// in `settingsFolder`: the members "trees", "sets", "editors", "windows",
// "adapters" and "repositories" (each an array, empty when the scenario has
// none). `clean` is cleared when the host refuses a repository file.
Json SceneListing(const Json& scenario, RunContext& context,
                  const std::filesystem::path& settingsFolder, bool& clean);

// The listing as text, one line per occurrence, editor, window or attribute.
void PrintSceneText(std::ostream& out, const Json& listing);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_SCENE_LISTING_H
