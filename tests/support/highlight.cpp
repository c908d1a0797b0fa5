// tests/support/highlight.cpp - highlight requests, the adapter's binding and names of occurrences
// and paths.
#include "tests/support/highlight.h"

#include <map>

#include "host/control/control.h"
#include "platform/x_manager.h"
#include "public/imm_x_manager_adapter.h"
#include "tests/support/host_test.h"

namespace zyntest {

// Builds highlight requests as nested pointer collections and turns occurrences, paths and
// selections back into names a test can compare. Each adding method returns the request, so calls
// can be chained. OccurrenceName is the one source of occurrence names, so with a single tree the
// name OccurrenceNamed looks up is the one PathNames gives.
HighlightRequest::HighlightRequest() = default;

HighlightRequest::HighlightRequest(std::initializer_list<ZYNBaseUnknown*> objects) {
  for (ZYNBaseUnknown* object : objects) Object(object);
}

HighlightRequest::~HighlightRequest() = default;

HighlightRequest& HighlightRequest::Object(ZYNBaseUnknown* object) { return Entry({object}); }

HighlightRequest& HighlightRequest::Entry(const std::vector<ZYNBaseUnknown*>& objects) {
  // The request stores a raw pointer to the inner collection, so each one is allocated separately:
  // its address stays the same when entries_ grows and moves its owners.
  auto& entry = entries_.emplace_back(std::make_unique<ZYNRawCollPV>());
  for (ZYNBaseUnknown* object : objects) entry->Append(object);
  request_.Append(entry.get());
  return *this;
}

HighlightRequest& HighlightRequest::NullEntry() {
  // Nothing goes into entries_ here, so its indexes need not match the positions in request_.
  request_.Append(nullptr);
  return *this;
}

ZYNEImmXManagerAdapter* BindHighlightAdapter(zynhost::scene::StructureScene& scene,
                                             ZYNBaseUnknown* component) {
  auto* adapter = new ZYNEImmXManagerAdapter;
  scene.Bind(component, adapter, IID_ZYNIVpdmXManager, static_cast<ZYNIVpdmXManager*>(adapter));
  return adapter;
}

std::string OccurrenceName(const zynhost::scene::TreeOccurrence& occurrence,
                           const std::string& treeName) {
  return (treeName.empty() ? "" : treeName + ":") + "/" + occurrence.path;
}

ZYNBaseUnknown* OccurrenceNamed(const zynhost::scene::StructureScene& scene, ZYNBaseUnknown* tree,
                                const std::string& name) {
  for (const zynhost::scene::TreeOccurrence& occurrence : scene.TreeOccurrences(tree)) {
    // Compared without a tree name: "/Car/Axle.1" can match, "Tree:/Car/Axle.1" cannot. The first
    // match wins.
    if (OccurrenceName(occurrence) == name) return occurrence.occurrence;
  }
  // The failure does not stop the test, so the caller still has to handle the null.
  FailAtCurrentTest("the tree shows no occurrence named \"" + name + "\"");
  return nullptr;
}

std::vector<std::string> PathNames(ZYNPathElement& path,
                                   const zynhost::scene::StructureScene& scene,
                                   const std::vector<ZYNBaseUnknown*>& trees) {
  // Both pointers a path may hold for an occurrence: its implementation
  // object (the leaf) and what its parent query gave (the ancestors).
  std::map<const ZYNBaseUnknown*, std::string> names;
  for (ZYNBaseUnknown* tree : trees) {
    const std::string treeName = trees.size() > 1 ? zynhost::control::JournalName(tree) : "";
    for (const zynhost::scene::TreeOccurrence& occurrence : scene.TreeOccurrences(tree)) {
      const std::string name = OccurrenceName(occurrence, treeName);
      // emplace keeps the first name stored for a pointer, so an object met again, under a later
      // tree say, keeps its earlier name.
      names.emplace(occurrence.occurrence, name);
      names.emplace(scene.OccurrenceNavigate(occurrence.occurrence), name);
    }
  }
  std::vector<std::string> elements;
  // The path carries its own position, which this walk moves; hence the rewind first and the
  // non-const parameter.
  path.InitToTopElement();
  for (ZYNBaseUnknown* e = path.NextChildElement(); e != nullptr; e = path.NextChildElement()) {
    const auto named = names.find(e);
    elements.push_back(named != names.end() ? named->second : zynhost::control::JournalName(e));
  }
  return elements;
}

std::vector<std::vector<std::string>> SelectionNames(ZYNFrmEditor* editor,
                                                     const zynhost::scene::StructureScene& scene,
                                                     const std::vector<ZYNBaseUnknown*>& trees) {
  std::vector<std::vector<std::string>> paths;
  ZYNCSO* selection = editor == nullptr ? nullptr : editor->GetCSO();
  if (selection == nullptr) return paths;
  for (int i = 1; i <= selection->GetSize(); ++i) {
    ZYNPathElement* path = selection->GetElement(i);
    // A null path still gets an empty list, so result index i - 1 stays the path at position i:
    // with the second of three null, the result is names, {}, names.
    paths.push_back(path == nullptr ? std::vector<std::string>{} : PathNames(*path, scene, trees));
  }
  return paths;
}

}  // namespace zyntest
