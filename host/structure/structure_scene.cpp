// host/structure/structure_scene.cpp - the control side's builder of product structures and
// navigator trees.
#include "host/structure/structure_scene.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/object_model/held.h"
#include "host/object_model/live_registry.h"
#include "host/structure/navigator_tree.h"
#include "host/structure/product_structure.h"
#include "host/structure/structure_object.h"

namespace zynhost::scene {

namespace {

// Builds product structures and navigator trees, either call by call or from a short text
// description, and hands the objects out as base pointers. Parse cuts a description into
// statements, from which Build makes the references and then the instances. State holds the
// structure, trees and sets, so the pointers returned for them are borrowed and the scene must
// outlive their use. Methods given such a pointer turn it back into the concrete class through its
// implementation object and report misuse if it is of another kind.
constexpr std::string_view kSpaces = " \t\r";
// Names and types both end at any of these characters and so cannot contain them. The newline is
// here but not among the spaces, because Parse treats it as the end of a statement.
constexpr std::string_view kNameEnds = " \t\r:;*@\n";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kSpaces);
  return text.substr(first, last - first + 1);
}

[[noreturn]] void BadDescription(std::string_view statement, const std::string& what) {
  Misuse("structure description: " + what + " in '" + std::string(statement) + "'");
}

// One "Name[*]" (and, for a head, "[@Type]") taken from the front of `text`.
struct Token {
  std::string name;
  bool marked = false;
  std::string type;
};

// Takes one token and moves `text` on to the next. From "Car*@Assembly: Wheel" a head token has
// the name Car, the mark and the type Assembly, and leaves ": Wheel".
Token TakeToken(std::string_view& text, std::string_view statement, bool head) {
  Token token;
  const std::size_t end = text.find_first_of(kNameEnds);
  token.name = std::string(text.substr(0, end));
  // Text that starts with an end character, such as '*' or ':', stops here. Each successful call
  // therefore consumes at least one character, which is what ends the child loop in Parse.
  if (token.name.empty()) BadDescription(statement, "a name is missing");
  text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  if (!text.empty() && text.front() == '*') {
    token.marked = true;
    text.remove_prefix(1);
  }
  // The star must come before the type: "A@T*" leaves "*", which Parse then refuses for want of a
  // ':'. For a child the '@' is left in place, so the next call reports a missing name.
  if (head && !text.empty() && text.front() == '@') {
    text.remove_prefix(1);
    const std::size_t typeEnd = text.find_first_of(kNameEnds);
    token.type = std::string(text.substr(0, typeEnd));
    if (token.type.empty()) BadDescription(statement, "a type is missing after '@'");
    text.remove_prefix(typeEnd == std::string_view::npos ? text.size() : typeEnd);
  }
  text = Trim(text);
  return token;
}

struct Statement {
  // A view into the description given to Parse, so it is valid only while that string lives. The
  // tokens hold copies.
  std::string_view text;
  Token head;
  std::vector<Token> children;
};

std::vector<Statement> Parse(std::string_view description) {
  std::vector<Statement> statements;
  while (!description.empty()) {
    const std::size_t end = description.find_first_of(";\n");
    std::string_view text = Trim(description.substr(0, end));
    description.remove_prefix(end == std::string_view::npos ? description.size() : end + 1);
    // Blank lines, doubled separators and a trailing ';' yield no statement.
    if (text.empty()) continue;
    Statement statement{text, {}, {}};
    std::string_view rest = text;
    statement.head = TakeToken(rest, text, true);
    if (!rest.empty()) {
      // A head may stand alone, as in "A" or "A:", and then has no children; anything else after
      // it must begin with ':'.
      if (rest.front() != ':') BadDescription(text, "':' expected after the reference");
      rest = Trim(rest.substr(1));
      while (!rest.empty()) statement.children.push_back(TakeToken(rest, text, false));
    }
    statements.push_back(std::move(statement));
  }
  return statements;
}

PLMComponent* AsComponent(const ZYNBaseUnknown* object) {
  // The cast is made on the implementation object, so a pointer to one of the component's
  // extensions is accepted as well as one to the component itself.
  auto* component = object == nullptr ? nullptr : dynamic_cast<PLMComponent*>(object->GetImpl());
  if (component == nullptr) Misuse("structure scene: not a PLM component");
  return component;
}

NavigatorTree* AsTree(const ZYNBaseUnknown* object) {
  auto* tree = object == nullptr ? nullptr : dynamic_cast<NavigatorTree*>(object->GetImpl());
  if (tree == nullptr) Misuse("structure scene: not a navigator tree");
  return tree;
}

}  // namespace

struct StructureScene::State {
  // Being the first member, the structure is destroyed last, after the containers of trees and
  // sets.
  ProductStructure structure;
  std::vector<Held<NavigatorTree>> trees;
  std::vector<Held<zynhost::ComponentsSet>> sets;
  // How many names were generated so far for each reference name, whichever parent the instances
  // went to.
  std::map<std::string, int> instanceCounts;
  std::vector<std::pair<const ZYNBaseUnknown*, IID>> nullAnswers;
};

StructureScene::StructureScene() : state_(std::make_unique<State>()) {}

StructureScene::~StructureScene() {
  // Null answers live in a process-wide list and are matched by address. Left there, one could
  // apply to a later object allocated at the same address, so they are withdrawn while the objects
  // still exist.
  for (const auto& [implementation, iid] : state_->nullAnswers) {
    SetNullAnswer(implementation, iid, false);
  }
  // Someone else may still hold a set after the scene lets go of it. Clearing it drops its
  // handles, so it does not keep components alive.
  for (const Held<zynhost::ComponentsSet>& set : state_->sets) set->Clear();
  // All trees are closed before the first is released, and while the structure and its links are
  // still intact.
  for (const Held<NavigatorTree>& tree : state_->trees) tree->Close();
  // Last made first, as every scene gives up what it made.
  ReleaseLastFirst(state_->sets);
  ReleaseLastFirst(state_->trees);
  // The structure goes with the state: links cut, then its references given up.
}

ZYNBaseUnknown* StructureScene::Reference(const std::string& name, const std::string& type) {
  return state_->structure.NewReference(name, type);
}

ZYNBaseUnknown* StructureScene::Instance(ZYNBaseUnknown* parent, ZYNBaseUnknown* reference,
                                         const std::string& name, const std::string& type) {
  PLMComponent* instanced = AsComponent(reference);
  std::string instanceName = name;
  // The first unnamed instance of Wheel becomes Wheel.1 and the second Wheel.2, even under
  // different parents. A name given by the caller does not advance the count.
  if (instanceName.empty()) {
    instanceName = instanced->NodeName() + "." +
                   std::to_string(++state_->instanceCounts[instanced->NodeName()]);
  }
  return state_->structure.NewInstance(AsComponent(parent), instanced, instanceName, type);
}

ZYNBaseUnknown* StructureScene::Build(const std::string& description) {
  // The whole text is parsed before anything is created, so a syntax error leaves the structure
  // unchanged.
  const std::vector<Statement> statements = Parse(description);
  if (statements.empty()) Misuse("structure description: no statement");
  // References first, in the order of first mention, each with the type its
  // own statement gives.
  std::map<std::string, std::string, std::less<>> declaredTypes;
  for (const Statement& statement : statements) {
    // Types are gathered ahead of creation because a reference may be mentioned as a child before
    // its own statement. In "A: B; B@Part", B is created while A is handled and still gets the
    // type Part. If two statements give a name different types, the later one counts.
    if (!statement.head.type.empty()) declaredTypes[statement.head.name] = statement.head.type;
  }
  auto reference = [&](const std::string& name) -> PLMComponent* {
    // A component that already exists, perhaps from an earlier Build, is reused and keeps its type
    // whatever this description declares.
    if (PLMComponent* found = state_->structure.Find(name)) {
      if (found->Kind() != ComponentKind::kReference) {
        Misuse("structure description: '" + name + "' names an instance");
      }
      return found;
    }
    const auto declared = declaredTypes.find(name);
    return state_->structure.NewReference(
        name, declared == declaredTypes.end() ? "Product" : declared->second);
  };
  for (const Statement& statement : statements) {
    PLMComponent* head = reference(statement.head.name);
    if (statement.head.marked) MarkPLMRoot(head);
    for (const Token& child : statement.children) reference(child.name);
  }
  // Instances wait until every reference exists, which also fixes the ids. In an empty structure,
  // "A: B B; B: C" gives A, B and C the ids 1, 2 and 3, the two instances of B 4 and 5, and the
  // instance of C 6.
  for (const Statement& statement : statements) {
    PLMComponent* head = state_->structure.Find(statement.head.name);
    for (const Token& child : statement.children) {
      ZYNBaseUnknown* instance = Instance(head, state_->structure.Find(child.name));
      // A star on a child marks this one instance, while a star on a head marks the reference.
      if (child.marked) MarkPLMRoot(instance);
    }
  }
  return state_->structure.Find(statements.front().head.name);
}

ZYNBaseUnknown* StructureScene::Component(const std::string& name) const {
  PLMComponent* component = state_->structure.Find(name);
  if (component == nullptr) Misuse("structure scene: no component named '" + name + "'");
  return component;
}

ZYNBaseUnknown* StructureScene::Component(int id) const {
  PLMComponent* component = state_->structure.Find(id);
  if (component == nullptr) Misuse("structure scene: no component of id " + std::to_string(id));
  return component;
}

// Returns null for an unknown name, where Component reports misuse.
ZYNBaseUnknown* StructureScene::FindComponent(const std::string& name) const {
  return state_->structure.Find(name);
}

// Foretells the name Instance would give, without advancing the count, so the two must use the
// same scheme. After two generated names for Wheel it answers Wheel.3, and before the first
// Wheel.1.
std::string StructureScene::InstanceName(ZYNBaseUnknown* reference, const std::string& name) const {
  if (!name.empty()) return name;
  const std::string& of = AsComponent(reference)->NodeName();
  const auto counted = state_->instanceCounts.find(of);
  return of + "." +
         std::to_string(counted == state_->instanceCounts.end() ? 1 : counted->second + 1);
}

int StructureScene::Id(const ZYNBaseUnknown* component) const {
  return AsComponent(component)->Id();
}

const std::string& StructureScene::Name(const ZYNBaseUnknown* component) const {
  return AsComponent(component)->NodeName();
}

void StructureScene::SetAttribute(ZYNBaseUnknown* component, const std::string& name,
                                  const std::string& value) {
  AsComponent(component)->SetAttribute(name, value);
}

void StructureScene::MarkPLMRoot(ZYNBaseUnknown* component) {
  // TreeOccurrences recognises a root by exactly this name and value, so the two must change
  // together.
  SetAttribute(component, "IsRoot", "1");
}

void StructureScene::AddApplicative(const std::string& type, const std::string& name,
                                    control::ComponentFactory factory) {
  state_->structure.AddApplicative(type, name, factory);
}

ProductStructure& StructureScene::Structure() { return state_->structure; }

ZYNBaseUnknown* StructureScene::Tree(const std::string& name, TreeOptions options) {
  auto* tree = new NavigatorTree(name, options.uiNodes);
  if (tree == nullptr) throw std::runtime_error("structure scene: no memory for a navigator tree");
  state_->trees.push_back(Adopt(tree));
  return tree;
}

ZYNBaseUnknown* StructureScene::Open(ZYNBaseUnknown* tree, ZYNBaseUnknown* root) {
  return AsTree(tree)->Open(AsComponent(root));
}

ZYNBaseUnknown* StructureScene::Folder(ZYNBaseUnknown* tree, const std::string& name) {
  return AsTree(tree)->AddFolder(name);
}

void StructureScene::Close(ZYNBaseUnknown* tree) { AsTree(tree)->Close(); }

ZYNBaseUnknown* StructureScene::Occurrence(ZYNBaseUnknown* tree, const std::string& path) const {
  zynhost::Occurrence* occurrence = AsTree(tree)->FindOccurrence(path);
  if (occurrence == nullptr) Misuse("structure scene: no occurrence '" + path + "'");
  return occurrence;
}

ZYNBaseUnknown* StructureScene::OccurrenceNavigate(ZYNBaseUnknown* occurrence) const {
  auto* found =
      occurrence == nullptr ? nullptr : dynamic_cast<zynhost::Occurrence*>(occurrence->GetImpl());
  if (found == nullptr) Misuse("structure scene: not an occurrence");
  return found->Navigate();
}

std::vector<ZYNBaseUnknown*> StructureScene::Occurrences(ZYNBaseUnknown* tree,
                                                         ZYNBaseUnknown* component) const {
  const std::vector<zynhost::Occurrence*>& occurrences =
      AsTree(tree)->OccurrencesOf(AsComponent(component));
  // The list is copied, so later changes to the tree do not affect it; the occurrences themselves
  // are borrowed.
  return {occurrences.begin(), occurrences.end()};
}

std::size_t StructureScene::OccurrenceCount(ZYNBaseUnknown* tree) const {
  return AsTree(tree)->Occurrences().size();
}

std::vector<TreeOccurrence> StructureScene::TreeOccurrences(ZYNBaseUnknown* tree) const {
  std::vector<TreeOccurrence> listed;
  std::unordered_map<const zynhost::Occurrence*, int> depths;
  for (const Held<zynhost::Occurrence>& held : AsTree(tree)->Occurrences()) {
    zynhost::Occurrence* occurrence = held.Get();
    const zynhost::Occurrence* parent = occurrence->Parent();
    // Relies on a parent being listed before its children, since its depth must already be in the
    // map. A root gets 0, its children 1 and their children 2.
    const int depth = parent == nullptr ? 0 : depths[parent] + 1;
    depths[occurrence] = depth;
    const PLMComponent* instance = occurrence->Instance();
    const std::string* isRoot = occurrence->Attribute("IsRoot");
    // An occurrence without an instance takes its component name from the reference and has an
    // empty instance type. The fields are filled by position, so their order must match
    // TreeOccurrence.
    listed.push_back(TreeOccurrence{
        occurrence, occurrence->NodeName(),
        instance != nullptr ? instance->NodeName() : occurrence->Reference()->NodeName(), depth,
        occurrence->Reference()->TypeName(), instance != nullptr ? instance->TypeName() : "",
        isRoot != nullptr && *isRoot == "1"});
  }
  return listed;
}

// Works out how large a tree opened on `root` would be without creating one. A result within both
// limits is the full size; a larger one only says that a limit was passed. The limit matters
// because a reference that contains itself could be expanded without end.
TreeSize StructureScene::OpeningSize(ZYNBaseUnknown* root, TreeSize limit) const {
  // The root counts as one occurrence with a path of one element, so a limit of zero is already
  // passed before any expansion.
  TreeSize size{1, 1};
  const auto passed = [&] {
    return size.occurrences > limit.occurrences || size.pathElements > limit.pathElements;
  };
  if (passed()) return size;
  ExpandOccurrences(AsComponent(root), 0,
                    [&](int depth, PLMComponent* /*instance*/,
                        PLMComponent* /*instanced*/) -> std::optional<int> {
                      ++size.occurrences;
                      // The count starts at 0 for the root's children, whose paths have two
                      // elements: the root and themselves. A root with two children, each with one
                      // child, gives 5 occurrences and 1 + 2 + 2 + 3 + 3 = 11 path elements.
                      size.pathElements += static_cast<std::size_t>(depth) + 2;
                      if (passed()) return std::nullopt;
                      return depth + 1;
                    });
  return size;
}

ZYNBaseUnknown* StructureScene::ComponentsSet(const std::vector<ZYNBaseUnknown*>& members) {
  auto* set = new zynhost::ComponentsSet(members);
  if (set == nullptr) throw std::runtime_error("structure scene: no memory for a component set");
  state_->sets.push_back(Adopt(set));
  return set;
}

void StructureScene::Bind(ZYNBaseUnknown* component, ZYNBaseUnknown* extension, const IID& iid,
                          void* itf) {
  if (component == nullptr || extension == nullptr) Misuse("structure scene: nothing to bind");
  // The extension is bound to the implementation object, so `component` may be any interface
  // pointer of the component. The caller's reference is used up and must not be released again.
  control::BindExtension(component->GetImpl(), extension, iid, itf);
  extension->Release();  // the binding took over the creator's reference
}

void StructureScene::AnswerNullInterface(ZYNBaseUnknown* object, const IID& iid) {
  if (object == nullptr) Misuse("structure scene: no object to answer for");
  // ApplyNullAnswer compares implementation objects, so that is what must be registered, not the
  // pointer passed in. The pair is also noted in the state, so the destructor can withdraw this
  // scene's answers and leave others alone.
  const ZYNBaseUnknown* implementation = object->GetImpl();
  SetNullAnswer(implementation, iid, true);
  state_->nullAnswers.emplace_back(implementation, iid);
}

}  // namespace zynhost::scene
