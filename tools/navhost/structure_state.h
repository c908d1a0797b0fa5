// tools/navhost/structure_state.h - the product structure of a run, shared by the "structure"
// section and its verbs.
//
// It owns the host's structure scene (components, navigator trees, component
// sets) and remembers each tree's occurrences in tree order with their depth,
// so that a verb can name what the library hands back and draw a tree.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_STRUCTURE_STATE_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_STRUCTURE_STATE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/structure/structure_scene.h"
#include "tools/navhost/run_context.h"

namespace navhost {

struct DrawnOccurrence {
  std::string name;                      // the name a scenario uses for it
  std::string label;                     // the last part of its path
  int depth = 0;                         // 0 for a root occurrence
  ZYNBaseUnknown* occurrence = nullptr;  // its implementation object
  std::string type;                      // the PLM type of its reference
  std::string instanceType;              // its instance's ("" for a root occurrence)
  bool plmRoot = false;                  // marked a PLM root, on its instance or reference
};

struct DrawnTree {
  std::string name;
  ZYNBaseUnknown* tree = nullptr;
  std::vector<std::string> folders;
  std::vector<DrawnOccurrence> occurrences;  // in tree order
};

class StructureState final : public RunState {
 public:
  StructureState() : scene(std::make_unique<zynhost::scene::StructureScene>()) {}
  ~StructureState() override = default;

  std::unique_ptr<zynhost::scene::StructureScene> scene;
  std::vector<DrawnTree> trees;
};

StructureState& Structure(RunContext& context);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_STRUCTURE_STATE_H
