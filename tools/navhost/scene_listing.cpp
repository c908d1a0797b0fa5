// tools/navhost/scene_listing.cpp - reading the built scene back from the host, and printing it.
#include "tools/navhost/scene_listing.h"

#include <string>

#include "platform/frame.h"
#include "tools/navhost/frame_state.h"
#include "tools/navhost/output.h"
#include "tools/navhost/settings_command.h"
#include "tools/navhost/structure_state.h"

namespace navhost {

namespace {

// Whether the member `key` of `value` is there and true.
bool Flag(const Json& value, const char* key) {
  // Looks the key up with find, because operator[] on a const Json must not be given a key that is
  // absent. A missing key or a value that is no boolean counts as false, so PrintSceneText can ask
  // any window for "currentNavigator", which AddFrame writes for 3D navigator windows alone.
  const auto found = value.find(key);
  return found != value.end() && found->is_boolean() && found->get<bool>();
}

// Keeps the occurrences in the order the structure state holds them. PrintSceneText shows nesting
// by depth alone, so an occurrence reads as a child of the nearest shallower one above it, and
// sorting them here would break the printed tree.
Json TreesOf(RunContext& context) {
  Json trees = Json::array();
  for (const DrawnTree& tree : Structure(context).trees) {
    Json occurrences = Json::array();
    for (const DrawnOccurrence& occurrence : tree.occurrences) {
      Json item = {{"name", occurrence.name},
                   {"label", occurrence.label},
                   {"depth", occurrence.depth},
                   {"type", occurrence.type}};
      // Left out when empty, so Marks has to ask with contains before it reads the member.
      if (!occurrence.instanceType.empty()) item["instanceType"] = occurrence.instanceType;
      item["plmRoot"] = occurrence.plmRoot;
      occurrences.push_back(item);
    }
    trees.push_back({{"name", tree.name}, {"folders", tree.folders}, {"occurrences", occurrences}});
  }
  return trees;
}

// The selection set of `editor`: each element's path by its names (null for
// an element that is no path), or null when the editor has no set.
Json SelectionOf(ZYNFrmEditor* editor, const RunContext& context) {
  ZYNCSO* cso = editor->GetCSO();
  // Null and an empty array mean different things to PrintSceneText: "(no selection set)" for the
  // first, "(empty)" for the second.
  if (cso == nullptr) return nullptr;
  Json selection = Json::array();
  // The set's elements are numbered from 1, so the last index is GetSize() itself; a set of 3 is
  // read at 1, 2 and 3.
  for (int i = 1; i <= cso->GetSize(); ++i) {
    const ZYNPathElement* path = cso->GetElement(i);
    selection.push_back(path == nullptr ? Json() : context.PathNames(*path));
  }
  return selection;
}

// Appends to the "editors", "windows" and "adapters" arrays that SceneListing puts into the
// listing beforehand. The names come from the maps BuildFrame filled, while paths, selections and
// current choices are asked of the host, so the listing shows what the host holds now.
void AddFrame(RunContext& context, Json& listing) {
  FrameState& frame = Frame(context);
  const ZYNFrmEditor* currentEditor = ZYNFrmEditor::GetCurrentEditor();
  for (const auto& [name, editor] : frame.editors) {
    listing["editors"].push_back({{"name", name},
                                  {"current", editor == currentEditor},
                                  {"path", context.PathNames(editor->GetActivePath())},
                                  {"selection", SelectionOf(editor, context)}});
  }
  // BuildFrame makes a layout only when the scenario gives "windows", so without one there is no
  // current window to ask for.
  const ZYNFrmWindow* currentWindow =
      frame.layout == nullptr ? nullptr : frame.layout->GetCurrentWindow();
  const ZYN3DNFrmWindow* currentNavigator = ZYN3DNFrmWindow::GetCurrentWindow();
  for (const auto& [name, window] : frame.windows) {
    Json item = {{"name", name},
                 {"editor", NameOrNull(window->GetFrmEditor(), context)},
                 {"current", window == currentWindow}};
    // A 3D navigator window is stored under the same name in both maps; being found here is what
    // tells it from a plain window, and only then are "root" and "currentNavigator" added.
    const auto navigator = frame.navigatorWindows.find(name);
    item["navigator"] = navigator != frame.navigatorWindows.end();
    if (navigator != frame.navigatorWindows.end()) {
      item["root"] = NameOrNull(navigator->second->GetRoot().Get(), context);
      item["currentNavigator"] = navigator->second == currentNavigator;
    }
    listing["windows"].push_back(item);
  }
  for (const auto& [name, editor] : frame.adapterEditors) {
    Json item = {{"name", name}, {"editor", NameOrNull(editor, context)}};
    const auto in = frame.adapterIn.find(name);
    // Present only when the scenario named the component; an adapter on a component made for it
    // has no entry in adapterIn.
    if (in != frame.adapterIn.end()) item["in"] = in->second;
    listing["adapters"].push_back(item);
  }
}

// Gives the text between the parentheses of an occurrence line. The instance type
// "ProductInstance" is taken as the usual one and not printed: type "P" with instance type "Q" and
// a PLM root gives "P, instance Q, PLM root", but with "ProductInstance" it gives "P, PLM root".
std::string Marks(const Json& occurrence) {
  std::string marks = occurrence["type"].get<std::string>();
  if (occurrence.contains("instanceType") && occurrence["instanceType"] != "ProductInstance")
    marks += ", instance " + occurrence["instanceType"].get<std::string>();
  if (Flag(occurrence, "plmRoot")) marks += ", PLM root";
  return marks;
}

std::string NameText(const Json& name) {
  return name.is_null() ? "(none)" : OneLine(name.get<std::string>());
}

}  // namespace

Json SceneListing(const Json& scenario, RunContext& context,
                  const std::filesystem::path& settingsFolder, bool& clean) {
  // Held until the function returns, so it spans all the host calls made while the scene is read
  // back.
  const JournalPause pause;
  Json listing = Json::object();
  // All the arrays are created even when their section is absent, since PrintSceneText loops over
  // them without asking whether they exist.
  listing["trees"] = scenario.contains("structure") ? TreesOf(context) : Json::array();
  listing["sets"] = Json::array();
  if (scenario.contains("structure") && scenario["structure"].contains("sets")) {
    // The sets are copied from the scenario as written, not read back from the host.
    for (const auto& set : scenario["structure"]["sets"].items())
      listing["sets"].push_back({{"name", set.key()}, {"members", set.value()}});
  }
  listing["editors"] = Json::array();
  listing["windows"] = Json::array();
  listing["adapters"] = Json::array();
  if (scenario.contains("frame")) AddFrame(context, listing);
  listing["repositories"] = StoredRepositories(settingsFolder, clean);
  for (const char* kind : {"settings", "preferences"}) {
    if (!scenario.contains(kind)) continue;
    for (const auto& repository : scenario[kind].items()) {
      // BuildSettings and BuildPreferences hide a repository given as null, so it is added here
      // from the scenario instead: "settings": {"A": null} gives an entry that prints as
      // "settings/A: missing".
      if (repository.value().is_null())
        listing["repositories"].push_back(
            {{"kind", kind}, {"name", repository.key()}, {"missing", true}});
    }
  }
  return listing;
}

void PrintSceneText(std::ostream& out, const Json& listing) {
  for (const Json& tree : listing["trees"]) {
    out << "tree " << OneLine(tree["name"].get<std::string>()) << "\n";
    // Each folder is printed one step deeper than the one before, and the occurrences start below
    // the last. With two folders these stand at 2 and 4 spaces, an occurrence of depth 0 at 6 and
    // one of depth 1 at 8.
    std::string indent = "  ";
    for (const Json& folder : tree["folders"]) {
      out << indent << "[" << OneLine(folder.get<std::string>()) << "]\n";
      indent += "  ";
    }
    for (const Json& occurrence : tree["occurrences"]) {
      out << indent << std::string(2 * occurrence["depth"].get<std::size_t>(), ' ') << "- "
          << OneLine(occurrence["label"].get<std::string>()) << "  "
          << OneLine(occurrence["name"].get<std::string>()) << "  (" << Marks(occurrence) << ")\n";
    }
  }
  for (const Json& set : listing["sets"]) {
    std::string members;
    for (const Json& member : set["members"])
      members += (members.empty() ? "" : ", ") + NameText(member);
    out << "set " << OneLine(set["name"].get<std::string>()) << ": "
        << (members.empty() ? "(empty)" : members) << "\n";
  }
  for (const Json& editor : listing["editors"]) {
    out << "editor " << OneLine(editor["name"].get<std::string>())
        << (Flag(editor, "current") ? " (current)" : "") << "\n";
    out << "  path       " << PathText(editor["path"]) << "\n";
    if (editor["selection"].is_null()) {
      out << "  selection  (no selection set)\n";
      continue;
    }
    if (editor["selection"].empty()) out << "  selection  (empty)\n";
    bool first = true;
    for (const Json& selected : editor["selection"]) {
      // The padding is as wide as "  selection  ", 13 characters, so further paths line up under
      // the first.
      out << (first ? "  selection  " : "             ")
          << (selected.is_null() ? "(an object, not a path)" : PathText(selected)) << "\n";
      first = false;
    }
  }
  for (const Json& window : listing["windows"]) {
    out << "window " << OneLine(window["name"].get<std::string>())
        << (Flag(window, "navigator") ? " (3D navigator)" : "") << ": editor "
        << NameText(window["editor"]);
    if (window.contains("root")) out << ", root " << NameText(window["root"]);
    if (Flag(window, "current")) out << ", current window";
    if (Flag(window, "currentNavigator")) out << ", current 3D navigator";
    out << "\n";
  }
  for (const Json& adapter : listing["adapters"]) {
    out << "adapter " << OneLine(adapter["name"].get<std::string>()) << ": editor "
        << NameText(adapter["editor"]);
    if (adapter.contains("in")) out << ", in " << OneLine(adapter["in"].get<std::string>());
    out << "\n";
  }
  for (const Json& repository : listing["repositories"]) {
    out << repository["kind"].get<std::string>() << "/"
        << OneLine(repository["name"].get<std::string>());
    // An entry marked missing carries no "attributes" member, so it has to leave the loop before
    // the attributes are indexed below.
    if (repository.contains("missing")) {
      out << ": missing\n";
      continue;
    }
    if (repository.contains("error")) {
      out << ": refused: " << OneLine(repository["error"].get<std::string>()) << "\n";
      continue;
    }
    out << "\n";
    // dump writes the value as JSON, so a text appears in quotes with its line breaks escaped, and
    // each attribute stays on one line.
    for (const auto& attribute : repository["attributes"].items())
      out << "  " << OneLine(attribute.key()) << " = " << attribute.value().dump() << "\n";
  }
}

}  // namespace navhost
