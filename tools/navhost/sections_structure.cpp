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
// references first in the order given. "root": true marks a PLM root (the
// navigator attribute "IsRoot" reads "1"). Every name comes from the host's
// own scene: an instance without a "name" is named as the host names it
// ("R.k", the k-th unnamed instance of R), and a tree's occurrences are those
// the host's tree expands, each named by its instance path
// ("/Car/Axle.2/Wheel.1"), qualified by the tree's name ("Tree:/Car/...")
// when the scenario has more than one tree. The check builds the structure in
// a scene of its own, which it gives up again, so that it declares exactly
// the names a run will bind; it measures each tree before opening it, so that
// a structure too large to expand is refused without being expanded.
#include <set>

#include "host/structure/structure_scene.h"
#include "tools/navhost/bounds.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/structure_state.h"

namespace navhost {

namespace {

const ArgSpec kType{"type", ArgType::kString, false, "", {}, {}};
const ArgSpec kFlag{"flag", ArgType::kBool, false, "", {}, {}};
const ArgSpec kNames{"names", ArgType::kStringList, false, "", {}, {}};
const ArgSpec kSetMember{"member", ArgType::kName, false, "", {}, {"reference", "instance"}, true};

// What the section made in a scene, with the names the scene gave.
struct Made {
  std::vector<std::pair<std::string, ZYNBaseUnknown*>> components;  // references, then instances
  std::vector<DrawnTree> trees;
  std::vector<std::pair<std::string, ZYNBaseUnknown*>> sets;
};

bool IsTextMap(const Json& value) {
  if (!value.is_object()) return false;
  for (const auto& member : value.items()) {
    if (!member.value().is_string()) return false;
  }
  return true;
}

bool IsComponentName(const std::string& name) {
  return !name.empty() && name.find_first_of("/:") == std::string::npos;
}

void Declare(CheckContext& context, const std::string& pointer, const std::string& name,
             const std::string& kind) {
  if (!context.names.Declare(name, kind)) {
    context.diagnostics.AtPointer(pointer, "the name \"" + name + "\" is already taken");
  }
}

// The members of the section, in the order they are made: one walk
// (StructureMaker) checks and builds them alike.
const std::vector<SectionMember>& StructureMembers() {
  const Json flags = {{"type", {"boolean", "object"}}};
  static const std::vector<SectionMember> members = {
      {"references",
       "references (components) by name: an array of children, or {type, root, attributes, "
       "children}; a child names a reference, or is {of, name, type, root, attributes}",
       {{"type", "object"}, {"additionalProperties", {{"type", {"array", "object"}}}}}},
      {"trees",
       "navigator trees by name: {open: the references opened at its top, folders: UI nodes "
       "above them, uiNodes}",
       {{"type", "object"}, {"additionalProperties", {{"type", "object"}}}}},
      {"sets",
       "component sets by name (a 3D navigator window's root): the references they hold",
       {{"type", "object"},
        {"additionalProperties", {{"type", "array"}, {"items", {{"type", "string"}}}}}}},
  };
  return members;
}

std::vector<std::string> StructureMemberNames() {
  std::vector<std::string> names;
  for (const SectionMember& member : StructureMembers()) names.push_back(member.name);
  return names;
}

// Builds what a "structure" value describes in `scene`, reporting each fault
// at its pointer and building around it, and declares the names the scene
// gave. A run builds from a value that checked clean, into a context of its
// own whose diagnostics stay empty.
class StructureMaker {
 public:
  StructureMaker(zynhost::scene::StructureScene& scene, CheckContext& context)
      : scene_(scene), context_(context) {}

  Made Make(const Json& structure, const std::string& pointer) {
    if (!CheckMembers(structure, pointer, StructureMemberNames(), {}, context_) &&
        !structure.is_object())
      return std::move(made_);
    if (structure.contains("references"))
      MakeComponents(structure["references"], Member(pointer, "references"));
    if (structure.contains("trees")) MakeTrees(structure["trees"], Member(pointer, "trees"));
    if (structure.contains("sets")) MakeSets(structure["sets"], Member(pointer, "sets"));
    return std::move(made_);
  }

 private:
  struct Marks {
    ZYNBaseUnknown* component;
    const Json* value;  // the object that may give "attributes" and "root", or null
    std::string pointer;
  };

  // The PLM type a reference or instance asks for, or `otherwise`.
  std::string TypeOf(const Json& value, const std::string& pointer, const std::string& otherwise) {
    if (!value.is_object() || !value.contains("type")) return otherwise;
    CheckValue(kType, value["type"], Member(pointer, "type"), context_);
    if (!value["type"].is_string()) return otherwise;
    if (value["type"].get<std::string>().empty()) {
      context_.diagnostics.AtPointer(Member(pointer, "type"), "a PLM type's name is not empty");
      return otherwise;
    }
    return value["type"].get<std::string>();
  }

  void Mark(const Marks& marks) {
    if (marks.value == nullptr) return;
    const Json& value = *marks.value;
    if (value.contains("attributes")) {
      if (!IsTextMap(value["attributes"])) {
        context_.diagnostics.AtPointer(
            Member(marks.pointer, "attributes"),
            "expected an object of texts, got " + TypeName(value["attributes"]));
      } else {
        for (const auto& attribute : value["attributes"].items())
          scene_.SetAttribute(marks.component, attribute.key(),
                              attribute.value().get<std::string>());
      }
    }
    if (value.contains("root")) {
      CheckValue(kFlag, value["root"], Member(marks.pointer, "root"), context_);
      if (value["root"].is_boolean() && value["root"].get<bool>())
        scene_.MarkPLMRoot(marks.component);
    }
  }

  void MakeComponents(const Json& references, const std::string& pointer) {
    if (!references.is_object()) {
      context_.diagnostics.AtPointer(
          pointer, "expected an object of references, got " + TypeName(references));
      return;
    }
    std::vector<std::string> referenceNames;
    std::vector<Marks> marks;
    for (const auto& member : references.items()) {
      const std::string at = Member(pointer, member.key());
      if (!IsComponentName(member.key())) {
        context_.diagnostics.AtPointer(at,
                                       "a reference's name is not empty and holds no '/' or ':'");
        continue;
      }
      const Json& value = member.value();
      if (value.is_object()) {
        CheckMembers(value, at, {"type", "root", "attributes", "children"}, {}, context_);
      } else if (!value.is_array()) {
        context_.diagnostics.AtPointer(
            at,
            "expected a reference (an object) or its children (an array), got " + TypeName(value));
      }
      ZYNBaseUnknown* reference = scene_.Reference(member.key(), TypeOf(value, at, "Product"));
      Declare(context_, at, member.key(), "reference");
      made_.components.emplace_back(member.key(), reference);
      referenceNames.push_back(member.key());
      marks.push_back(Marks{reference, value.is_object() ? &value : nullptr, at});
    }
    for (const auto& member : references.items()) {
      if (IsComponentName(member.key()))
        MakeInstances(member.key(), member.value(), pointer, referenceNames, marks);
    }
    for (const Marks& mark : marks) Mark(mark);
  }

  void MakeInstances(const std::string& parent, const Json& value, const std::string& pointer,
                     const std::vector<std::string>& referenceNames, std::vector<Marks>& marks) {
    // The children in place: a mark keeps a pointer to its instance's object.
    static const Json kNone = Json::array();
    const Json& children = value.is_array()                                  ? value
                           : value.is_object() && value.contains("children") ? value["children"]
                                                                             : kNone;
    const std::string at =
        value.is_array() ? Member(pointer, parent) : Member(Member(pointer, parent), "children");
    if (!children.is_array()) {
      context_.diagnostics.AtPointer(at,
                                     "expected an array of children, got " + TypeName(children));
      return;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Json& child = children[i];
      const std::string childAt = Element(at, i);
      std::string of;
      std::string name;
      if (child.is_string()) {
        of = child.get<std::string>();
      } else if (child.is_object()) {
        CheckMembers(child, childAt, {"of", "name", "type", "root", "attributes"}, {}, context_);
        if (!child.contains("of") || !child["of"].is_string()) {
          context_.diagnostics.AtPointer(childAt, "an instance names its reference in \"of\"");
          continue;
        }
        of = child["of"].get<std::string>();
        if (child.contains("name")) {
          if (!child["name"].is_string() || !IsComponentName(child["name"].get<std::string>())) {
            context_.diagnostics.AtPointer(
                Member(childAt, "name"), "an instance's name is not empty and holds no '/' or ':'");
            continue;
          }
          name = child["name"].get<std::string>();
        }
      } else {
        context_.diagnostics.AtPointer(
            childAt,
            "expected a reference's name or an instance (an object), got " + TypeName(child));
        continue;
      }
      if (std::find(referenceNames.begin(), referenceNames.end(), of) == referenceNames.end()) {
        context_.diagnostics.AtPointer(
            child.is_string() ? childAt : Member(childAt, "of"),
            "unknown reference \"" + of + "\"" + DidYouMean(of, referenceNames));
        continue;
      }
      ZYNBaseUnknown* reference = scene_.Component(of);
      const std::string given = scene_.InstanceName(reference, name);
      Declare(context_, Member(pointer, parent), given, "instance");
      if (scene_.FindComponent(given) != nullptr) continue;  // taken: reported above
      ZYNBaseUnknown* instance = scene_.Instance(scene_.Component(parent), reference, name,
                                                 TypeOf(child, childAt, "ProductInstance"));
      made_.components.emplace_back(given, instance);
      marks.push_back(Marks{instance, child.is_object() ? &child : nullptr, childAt});
    }
  }

  // The names of `list` in `tree` ("folders" or "open"), each checked.
  std::vector<std::string> NamesIn(const Json& tree, const char* list, const std::string& at) {
    std::vector<std::string> names;
    if (!tree.contains(list)) return names;
    const std::string listAt = Member(at, list);
    CheckValue(kNames, tree[list], listAt, context_);
    if (!tree[list].is_array()) return names;
    for (std::size_t i = 0; i < tree[list].size(); ++i) {
      const Json& name = tree[list][i];
      if (!name.is_string()) continue;
      if (name.get<std::string>().empty()) {
        context_.diagnostics.AtPointer(Element(listAt, i), "a name cannot be empty");
        continue;
      }
      names.push_back(name.get<std::string>());
    }
    return names;
  }

  void MakeTrees(const Json& trees, const std::string& pointer) {
    if (!trees.is_object()) {
      context_.diagnostics.AtPointer(pointer,
                                     "expected an object of trees, got " + TypeName(trees));
      return;
    }
    const bool qualified = trees.size() > 1;
    std::size_t elements = 0;
    for (const auto& member : trees.items()) {
      const std::string at = Member(pointer, member.key());
      const Json& value = member.value();
      if (!CheckMembers(value, at, {"open", "folders", "uiNodes"}, {}, context_) &&
          !value.is_object())
        continue;
      if (value.contains("uiNodes"))
        CheckValue(kFlag, value["uiNodes"], Member(at, "uiNodes"), context_);
      DrawnTree drawn;
      drawn.name = member.key();
      const bool uiNodes = !value.contains("uiNodes") || !value["uiNodes"].is_boolean() ||
                           value["uiNodes"].get<bool>();
      drawn.tree = scene_.Tree(drawn.name, zynhost::scene::TreeOptions{uiNodes});
      Declare(context_, at, drawn.name, "tree");
      for (const std::string& folder : NamesIn(value, "folders", at)) {
        made_.components.emplace_back(folder, scene_.Folder(drawn.tree, folder));
        Declare(context_, Member(at, "folders"), folder, "folder");
        drawn.folders.push_back(folder);
      }
      const std::vector<std::string> open = NamesIn(value, "open", at);
      std::size_t occurrences = 0;
      for (std::size_t i = 0; i < open.size(); ++i) {
        const std::string& root = open[i];
        if (context_.names.KindOf(root) != "reference") {
          context_.diagnostics.AtPointer(
              Element(Member(at, "open"), i),
              "unknown reference \"" + root + "\"" +
                  DidYouMean(root, context_.names.OfKinds({"reference"})));
          continue;
        }
        ZYNBaseUnknown* reference = scene_.Component(root);
        const zynhost::scene::TreeSize size = scene_.OpeningSize(
            reference, {kMaxOccurrences - occurrences, kMaxPathElements - elements});
        if (size.occurrences > kMaxOccurrences - occurrences ||
            size.pathElements > kMaxPathElements - elements) {
          context_.diagnostics.AtPointer(Member(at, "open"),
                                         "more than " + std::to_string(kMaxOccurrences) +
                                             " occurrences or " + std::to_string(kMaxPathElements) +
                                             " path elements: too large to show");
          break;
        }
        occurrences += size.occurrences;
        elements += size.pathElements;
        scene_.Open(drawn.tree, reference);
      }
      const std::string prefix = qualified ? drawn.name + ":" : "";
      for (const zynhost::scene::TreeOccurrence& shown : scene_.TreeOccurrences(drawn.tree)) {
        DrawnOccurrence occurrence{
            prefix + "/" + shown.path, shown.name,   shown.depth, shown.occurrence, shown.type,
            shown.instanceType,        shown.plmRoot};
        Declare(context_, Member(at, "open"), occurrence.name, "occurrence");
        drawn.occurrences.push_back(occurrence);
      }
      made_.trees.push_back(drawn);
    }
  }

  void MakeSets(const Json& sets, const std::string& pointer) {
    if (!sets.is_object()) {
      context_.diagnostics.AtPointer(pointer,
                                     "expected an object of component sets, got " + TypeName(sets));
      return;
    }
    for (const auto& member : sets.items()) {
      const std::string at = Member(pointer, member.key());
      if (!member.value().is_array()) {
        context_.diagnostics.AtPointer(
            at, "expected an array of components (null allowed), got " + TypeName(member.value()));
        continue;
      }
      std::vector<ZYNBaseUnknown*> components;
      for (std::size_t i = 0; i < member.value().size(); ++i) {
        const Json& name = member.value()[i];
        CheckValue(kSetMember, name, Element(at, i), context_);
        components.push_back(name.is_string() ? scene_.FindComponent(name.get<std::string>())
                                              : nullptr);
      }
      Declare(context_, at, member.key(), "set");
      made_.sets.emplace_back(member.key(), scene_.ComponentsSet(components));
    }
  }

  zynhost::scene::StructureScene& scene_;
  CheckContext& context_;
  Made made_;
};

void CheckStructure(const Json& structure, const std::string& pointer, CheckContext& context) {
  zynhost::scene::StructureScene scene;
  StructureMaker(scene, context).Make(structure, pointer);
}

void BuildStructure(const Json& structure, RunContext& context) {
  StructureState& state = Structure(context);
  zynhost::scene::StructureScene& scene = *state.scene;
  Names names;
  Diagnostics diagnostics;
  CheckContext built{names, diagnostics};
  Made made = StructureMaker(scene, built).Make(structure, "");
  for (const auto& [name, component] : made.components) context.Bind(name, component);
  for (const auto& [name, set] : made.sets) context.Bind(name, set);
  // The navigator's occurrence pointers (what parent queries and occurrence
  // lists hand out) are named as their occurrences.
  auto navigates = std::make_shared<std::map<const ZYNBaseUnknown*, std::string>>();
  for (DrawnTree& tree : made.trees) {
    context.Bind(tree.name, tree.tree);
    for (const DrawnOccurrence& occurrence : tree.occurrences) {
      context.Bind(occurrence.name, occurrence.occurrence);
      (*navigates)[scene.OccurrenceNavigate(occurrence.occurrence)] = occurrence.name;
    }
    state.trees.push_back(std::move(tree));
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
      "references (type, PLM-root mark, attributes, children), navigator trees, component sets",
      20,
      CheckStructure,
      BuildStructure,
      StructureMembers(),
      {}});
}

}  // namespace navhost
