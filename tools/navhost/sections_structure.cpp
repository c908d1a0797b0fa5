// tools/navhost/sections_structure.cpp - the "structure" section: a product structure, its
// navigator trees and component sets.
//
//   "structure": {
//     "references": {
//       "Car":   ["Axle", "Axle", "Body"],                 children only
//       "Axle":  {"root": true, "children": ["Wheel", "Wheel"]},
//       "Body":  {"children": ["Door", {"of": "Door", "root": true}]},
//       "Wheel": {"type": "Part"},
//       "Door":  {"attributes": {"Colour": "red"}}
//     },
//     "trees": {"Tree": {"open": ["Car"], "folders": ["Cars"], "uiNodes": true}},
//     "sets":  {"Shown": ["Car"]}
//   }
//
// A child is an instance of the named reference, made in the order given,
// references first in the order given; an instance is named "R.k" (the k-th
// unnamed instance of R) unless it has a "name". "root": true marks a PLM
// root (the navigator attribute "IsRoot" reads "1"). A tree shows one
// occurrence per instance path of each reference it opens, named by that
// path ("/Car/Axle.2/Wheel.1"), qualified by the tree's name ("Tree:/Car/...")
// when the scenario has more than one tree. A reference that contains itself
// ends its branch, as in the host's trees.
#include <set>
#include <unordered_set>

#include "host/structure_scene.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/structure_state.h"

namespace navhost {

namespace {

// What a scenario's trees may expand to: occurrences, and path elements (the
// occurrences' depths added up, which a long chain of references makes grow
// with the square of its length).
constexpr std::size_t kMaxOccurrences = 100000;
constexpr std::size_t kMaxPathElements = 2000000;

struct PlannedComponent {
  std::string name;
  std::string type;
  bool root = false;
  Json attributes = Json::object();
  std::string parent;  // instances: the parent reference
  std::string of;      // instances: the reference instantiated
};

struct PlannedOccurrence {
  std::string name;
  std::string path;
  std::string label;
  int depth = 0;
};

struct PlannedTree {
  std::string name;
  bool uiNodes = true;
  std::vector<std::string> folders;
  std::vector<std::string> open;
  std::vector<PlannedOccurrence> occurrences;
};

struct Plan {
  std::vector<PlannedComponent> references;
  std::vector<PlannedComponent> instances;
  std::vector<PlannedTree> trees;
  std::vector<std::pair<std::string, std::vector<std::string>>> sets;
};

// Reports at `pointer` when diagnostics are given (the check); the build
// works from a plan that checked clean.
class Reporter {
 public:
  explicit Reporter(Diagnostics* diagnostics) : diagnostics_(diagnostics) {}
  void At(const std::string& pointer, const std::string& message) const {
    if (diagnostics_ != nullptr) diagnostics_->AtPointer(pointer, message);
  }

 private:
  Diagnostics* diagnostics_;
};

bool IsTextMap(const Json& value) {
  if (!value.is_object()) return false;
  for (const auto& member : value.items()) {
    if (!member.value().is_string()) return false;
  }
  return true;
}

void ReadCommon(const Json& value, const std::string& pointer, PlannedComponent& component,
                const Reporter& report) {
  if (value.contains("type")) {
    if (value["type"].is_string() && !value["type"].get<std::string>().empty()) {
      component.type = value["type"].get<std::string>();
    } else {
      report.At(Member(pointer, "type"), "expected a PLM type's name");
    }
  }
  if (value.contains("root")) {
    if (value["root"].is_boolean()) {
      component.root = value["root"].get<bool>();
    } else {
      report.At(Member(pointer, "root"), "expected true or false");
    }
  }
  if (value.contains("attributes")) {
    if (IsTextMap(value["attributes"])) {
      component.attributes = value["attributes"];
    } else {
      report.At(Member(pointer, "attributes"), "expected an object of texts");
    }
  }
}

void AllowOnly(const Json& value, const std::string& pointer,
               const std::vector<std::string>& allowed, const Reporter& report) {
  for (const auto& member : value.items()) {
    if (std::find(allowed.begin(), allowed.end(), member.key()) != allowed.end()) continue;
    std::string known;
    for (const std::string& name : allowed) known += (known.empty() ? "" : ", ") + name;
    report.At(Member(pointer, member.key()),
              "unknown member \"" + member.key() + "\" (known: " + known + ")");
  }
}

void PlanComponents(const Json& references, const std::string& pointer, Plan& plan,
                    const Reporter& report) {
  if (!references.is_object()) {
    report.At(pointer, "expected an object of references, got " + TypeName(references));
    return;
  }
  std::set<std::string> referenceNames;
  for (const auto& member : references.items()) {
    const std::string at = Member(pointer, member.key());
    if (member.key().empty() || member.key().find('/') != std::string::npos ||
        member.key().find(':') != std::string::npos) {
      report.At(at, "a reference's name is not empty and holds no '/' or ':'");
      continue;
    }
    PlannedComponent reference;
    reference.name = member.key();
    reference.type = "Product";
    const Json& value = member.value();
    if (value.is_object()) {
      AllowOnly(value, at, {"type", "root", "attributes", "children"}, report);
      ReadCommon(value, at, reference, report);
    } else if (!value.is_array()) {
      report.At(at, "expected a reference (an object) or its children (an array), got " +
                        TypeName(value));
    }
    referenceNames.insert(reference.name);
    plan.references.push_back(reference);
  }
  std::map<std::string, int> counts;
  for (const auto& member : references.items()) {
    const Json& value = member.value();
    const Json children = value.is_array()    ? value
                          : value.is_object() ? value.value("children", Json::array())
                                              : Json::array();
    const std::string at = value.is_array() ? Member(pointer, member.key())
                                            : Member(Member(pointer, member.key()), "children");
    if (!children.is_array()) {
      report.At(at, "expected an array of children, got " + TypeName(children));
      continue;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Json& child = children[i];
      const std::string childAt = Element(at, i);
      PlannedComponent instance;
      instance.parent = member.key();
      instance.type = "ProductInstance";
      if (child.is_string()) {
        instance.of = child.get<std::string>();
      } else if (child.is_object()) {
        AllowOnly(child, childAt, {"of", "name", "type", "root", "attributes"}, report);
        if (!child.contains("of") || !child["of"].is_string()) {
          report.At(childAt, "an instance names its reference in \"of\"");
          continue;
        }
        instance.of = child["of"].get<std::string>();
        if (child.contains("name")) {
          if (!child["name"].is_string() || child["name"].get<std::string>().empty() ||
              child["name"].get<std::string>().find_first_of("/:") != std::string::npos) {
            report.At(Member(childAt, "name"),
                      "an instance's name is not empty and holds no '/' or ':'");
            continue;
          }
          instance.name = child["name"].get<std::string>();
        }
        ReadCommon(child, childAt, instance, report);
      } else {
        report.At(childAt,
                  "expected a reference's name or an instance (an object), got " + TypeName(child));
        continue;
      }
      if (referenceNames.count(instance.of) == 0) {
        report.At(child.is_string() ? childAt : Member(childAt, "of"),
                  "unknown reference \"" + instance.of + "\"" +
                      DidYouMean(instance.of, {referenceNames.begin(), referenceNames.end()}));
        continue;
      }
      if (instance.name.empty())
        instance.name = instance.of + "." + std::to_string(++counts[instance.of]);
      plan.instances.push_back(instance);
    }
  }
}

// The occurrences of `root` in tree order, as the host's tree expands them.
// `elements` counts the path elements of every tree planned so far.
bool PlanOccurrences(const Plan& plan, const std::string& root, const std::string& prefix,
                     std::vector<PlannedOccurrence>& occurrences, std::size_t& elements) {
  struct Step {
    std::string reference;
    std::string path;
    int depth;
    std::size_t next;
  };
  std::map<std::string, std::vector<const PlannedComponent*>> instancesOf;
  for (const PlannedComponent& instance : plan.instances)
    instancesOf[instance.parent].push_back(&instance);
  occurrences.push_back(PlannedOccurrence{prefix + "/" + root, root, root, 0});
  if (++elements > kMaxPathElements) return false;
  std::vector<Step> stack{{root, root, 0, 0}};
  std::unordered_set<std::string> route{root};
  while (!stack.empty()) {
    Step& step = stack.back();
    const std::vector<const PlannedComponent*>& instances = instancesOf[step.reference];
    if (step.next >= instances.size()) {
      route.erase(step.reference);
      stack.pop_back();
      continue;
    }
    const PlannedComponent* instance = instances[step.next++];
    elements += static_cast<std::size_t>(step.depth) + 2;
    if (elements > kMaxPathElements) return false;
    const std::string path = step.path + "/" + instance->name;
    const int depth = step.depth + 1;
    occurrences.push_back(PlannedOccurrence{prefix + "/" + path, path, instance->name, depth});
    if (occurrences.size() > kMaxOccurrences) return false;
    if (!route.insert(instance->of).second) continue;
    stack.push_back(Step{instance->of, path, depth, 0});
  }
  return true;
}

void PlanTrees(const Json& trees, const std::string& pointer, Plan& plan, const Reporter& report) {
  if (!trees.is_object()) {
    report.At(pointer, "expected an object of trees, got " + TypeName(trees));
    return;
  }
  std::set<std::string> references;
  for (const PlannedComponent& reference : plan.references) references.insert(reference.name);
  const bool qualified = trees.size() > 1;
  std::size_t elements = 0;
  for (const auto& member : trees.items()) {
    const std::string at = Member(pointer, member.key());
    PlannedTree tree;
    tree.name = member.key();
    const Json& value = member.value();
    if (!value.is_object()) {
      report.At(at, "expected a tree (an object), got " + TypeName(value));
      continue;
    }
    AllowOnly(value, at, {"open", "folders", "uiNodes"}, report);
    if (value.contains("uiNodes")) {
      if (value["uiNodes"].is_boolean()) {
        tree.uiNodes = value["uiNodes"].get<bool>();
      } else {
        report.At(Member(at, "uiNodes"), "expected true or false");
      }
    }
    for (const char* list : {"folders", "open"}) {
      if (!value.contains(list)) continue;
      const Json& names = value[list];
      if (!names.is_array()) {
        report.At(Member(at, list), "expected an array of names, got " + TypeName(names));
        continue;
      }
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].is_string() || names[i].get<std::string>().empty()) {
          report.At(Element(Member(at, list), i), "expected a name");
          continue;
        }
        const std::string name = names[i].get<std::string>();
        if (list == std::string("folders")) {
          tree.folders.push_back(name);
          continue;
        }
        if (references.count(name) == 0) {
          report.At(Element(Member(at, list), i),
                    "unknown reference \"" + name + "\"" +
                        DidYouMean(name, {references.begin(), references.end()}));
          continue;
        }
        tree.open.push_back(name);
      }
    }
    for (const std::string& root : tree.open) {
      if (!PlanOccurrences(plan, root, qualified ? tree.name + ":" : "", tree.occurrences,
                           elements)) {
        report.At(Member(at, "open"), "more than " + std::to_string(kMaxOccurrences) +
                                          " occurrences or " + std::to_string(kMaxPathElements) +
                                          " path elements: too large to show");
        break;
      }
    }
    plan.trees.push_back(tree);
  }
}

void PlanSets(const Json& sets, const std::string& pointer, Plan& plan, const Reporter& report) {
  if (!sets.is_object()) {
    report.At(pointer, "expected an object of component sets, got " + TypeName(sets));
    return;
  }
  for (const auto& member : sets.items()) {
    const std::string at = Member(pointer, member.key());
    std::vector<std::string> members;
    if (!member.value().is_array()) {
      report.At(at,
                "expected an array of components (null allowed), got " + TypeName(member.value()));
      continue;
    }
    for (std::size_t i = 0; i < member.value().size(); ++i) {
      const Json& name = member.value()[i];
      if (!name.is_string() && !name.is_null()) {
        report.At(Element(at, i), "expected a component's name or null");
        continue;
      }
      members.push_back(name.is_null() ? std::string() : name.get<std::string>());
    }
    plan.sets.emplace_back(member.key(), members);
  }
}

Plan MakePlan(const Json& structure, const std::string& pointer, Diagnostics* diagnostics) {
  const Reporter report(diagnostics);
  Plan plan;
  if (!structure.is_object()) {
    report.At(pointer, "expected an object, got " + TypeName(structure));
    return plan;
  }
  AllowOnly(structure, pointer, {"references", "trees", "sets"}, report);
  if (structure.contains("references")) {
    PlanComponents(structure["references"], Member(pointer, "references"), plan, report);
  }
  if (structure.contains("trees"))
    PlanTrees(structure["trees"], Member(pointer, "trees"), plan, report);
  if (structure.contains("sets"))
    PlanSets(structure["sets"], Member(pointer, "sets"), plan, report);
  return plan;
}

void Declare(CheckContext& context, const std::string& pointer, const std::string& name,
             const std::string& kind) {
  if (!context.names.Declare(name, kind)) {
    context.diagnostics.AtPointer(pointer, "the name \"" + name + "\" is already taken");
  }
}

void CheckStructure(const Json& structure, const std::string& pointer, CheckContext& context) {
  const Plan plan = MakePlan(structure, pointer, &context.diagnostics);
  const std::string references = Member(pointer, "references");
  for (const PlannedComponent& reference : plan.references) {
    Declare(context, Member(references, reference.name), reference.name, "reference");
  }
  for (const PlannedComponent& instance : plan.instances) {
    Declare(context, Member(references, instance.parent), instance.name, "instance");
  }
  for (const PlannedTree& tree : plan.trees) {
    const std::string at = Member(Member(pointer, "trees"), tree.name);
    Declare(context, at, tree.name, "tree");
    for (const std::string& folder : tree.folders)
      Declare(context, Member(at, "folders"), folder, "folder");
    for (const PlannedOccurrence& occurrence : tree.occurrences) {
      Declare(context, Member(at, "open"), occurrence.name, "occurrence");
    }
  }
  for (const auto& [name, members] : plan.sets) {
    const std::string at = Member(Member(pointer, "sets"), name);
    Declare(context, at, name, "set");
    for (std::size_t i = 0; i < members.size(); ++i) {
      const std::string kind = members[i].empty() ? "" : context.names.KindOf(members[i]);
      if (!members[i].empty() && kind != "reference" && kind != "instance") {
        context.diagnostics.AtPointer(Element(at, i),
                                      "\"" + members[i] + "\" is no component of the structure");
      }
    }
  }
}

void BuildStructure(const Json& structure, RunContext& context) {
  const Plan plan = MakePlan(structure, "", nullptr);
  StructureState& state = Structure(context);
  zynhost::scene::StructureScene& scene = *state.scene;
  for (const PlannedComponent& planned : plan.references) {
    context.Bind(planned.name, scene.Reference(planned.name, planned.type));
  }
  for (const PlannedComponent& planned : plan.instances) {
    context.Bind(planned.name,
                 scene.Instance(context.Object(planned.parent), context.Object(planned.of),
                                planned.name, planned.type));
  }
  for (const auto* list : {&plan.references, &plan.instances}) {
    for (const PlannedComponent& planned : *list) {
      ZYNBaseUnknown* component = context.Object(planned.name);
      for (const auto& attribute : planned.attributes.items()) {
        scene.SetAttribute(component, attribute.key(), attribute.value().get<std::string>());
      }
      if (planned.root) scene.MarkPLMRoot(component);
    }
  }
  for (const PlannedTree& planned : plan.trees) {
    DrawnTree drawn;
    drawn.name = planned.name;
    drawn.tree = scene.Tree(planned.name, zynhost::scene::TreeOptions{planned.uiNodes});
    context.Bind(planned.name, drawn.tree);
    for (const std::string& folder : planned.folders) {
      context.Bind(folder, scene.Folder(drawn.tree, folder));
      drawn.folders.push_back(folder);
    }
    for (const std::string& root : planned.open) scene.Open(drawn.tree, context.Object(root));
    for (const PlannedOccurrence& occurrence : planned.occurrences) {
      ZYNBaseUnknown* made = scene.Occurrence(drawn.tree, occurrence.path);
      context.Bind(occurrence.name, made);
      drawn.occurrences.push_back(
          DrawnOccurrence{occurrence.name, occurrence.label, occurrence.depth, made});
    }
    state.trees.push_back(drawn);
  }
  for (const auto& [name, members] : plan.sets) {
    std::vector<ZYNBaseUnknown*> components;
    for (const std::string& member : members) {
      components.push_back(member.empty() ? nullptr : context.Object(member));
    }
    context.Bind(name, scene.ComponentsSet(components));
  }
  // The navigator's occurrence pointers (what parent queries and occurrence
  // lists hand out) are named as their occurrences.
  auto navigates = std::make_shared<std::map<const ZYNBaseUnknown*, std::string>>();
  for (const DrawnTree& tree : state.trees) {
    for (const DrawnOccurrence& occurrence : tree.occurrences) {
      (*navigates)[scene.OccurrenceNavigate(occurrence.occurrence)] = occurrence.name;
    }
  }
  context.AddNamer([navigates](const ZYNBaseUnknown* object) {
    const auto found = navigates->find(object);
    return found == navigates->end() ? std::string() : found->second;
  });
}

}  // namespace

StructureState& Structure(RunContext& context) { return context.State<StructureState>(); }

void RegisterStructureSections(Registry& registry) {
  registry.AddSection(SectionSpec{
      "structure",
      "references (type, PLM-root mark, attributes, children), navigator trees, component sets", 20,
      CheckStructure, BuildStructure});
}

}  // namespace navhost
