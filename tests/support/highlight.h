// tests/support/highlight.h - what a test of a cross-highlight needs: the request, the adapter in
// its component, the selection by name.
//
// A highlight request, as ZYNEImmXManagerAdapter::HighlightObject takes it, is
// a 1-based ZYNRawCollPV of entries, each a pointer to an inner ZYNRawCollPV
// of object pointers, of which the adapter highlights only the last; a null
// entry, an empty entry and a null last object are skipped. HighlightRequest
// builds one without that bookkeeping. Occurrences are named as navhost and
// scenarios name them: "/" and the instance path ("/Car/Axle.1/Wheel.1"),
// where the control side's StructureScene gives "Car/Axle.1/Wheel.1"; with
// several trees, the tree's name first ("Tree:/Car/Axle.1").
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_HIGHLIGHT_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_HIGHLIGHT_H

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/structure/structure_scene.h"
#include "platform/base_unknown.h"
#include "platform/frame.h"
#include "platform/path_element.h"
#include "platform/zyn_collections.h"

class ZYNEImmXManagerAdapter;

namespace zyntest {

// A highlight request. It owns its inner collections; the objects stay
// borrowed and must outlive the call they are passed to. Use it where a
// `const ZYNRawCollPV&` is taken.
class HighlightRequest {
 public:
  HighlightRequest();
  // One entry for each object, in order.
  HighlightRequest(std::initializer_list<ZYNBaseUnknown*> objects);
  ~HighlightRequest();
  HighlightRequest(const HighlightRequest&) = delete;
  HighlightRequest& operator=(const HighlightRequest&) = delete;

  // Adds an entry that highlights `object`.
  HighlightRequest& Object(ZYNBaseUnknown* object);
  // Adds an entry of `objects`, of which the adapter highlights the last (and
  // skips the entry when it is empty or its last object is null).
  HighlightRequest& Entry(const std::vector<ZYNBaseUnknown*>& objects);
  // Adds a null entry, which the adapter skips.
  HighlightRequest& NullEntry();

  // The request, for HighlightObject.
  const ZYNRawCollPV& Get() const { return request_; }
  // The request, where a `const ZYNRawCollPV&` is taken.
  operator const ZYNRawCollPV&() const { return request_; }  // NOLINT(google-explicit-constructor)

 private:
  ZYNRawCollPV request_;
  std::vector<std::unique_ptr<ZYNRawCollPV>> entries_;
};

// A new cross-highlight adapter bound into `component` (a navigator tree,
// say) as its ZYNIVpdmXManager, as the application binds it; the binding
// holds it, so it lives as long as the component. Borrowed.
ZYNEImmXManagerAdapter* BindHighlightAdapter(zynhost::scene::StructureScene& scene,
                                             ZYNBaseUnknown* component);

// The name navhost gives an occurrence the control side lists: "/" and its
// instance path, after `treeName` and ':' when `treeName` is not empty.
std::string OccurrenceName(const zynhost::scene::TreeOccurrence& occurrence,
                           const std::string& treeName = "");

// The occurrence of `tree` that navhost names `name` ("/Car/Axle.1"): its
// implementation object, borrowed; null, failing the running test at its own
// line, when the tree shows no such occurrence.
ZYNBaseUnknown* OccurrenceNamed(const zynhost::scene::StructureScene& scene, ZYNBaseUnknown* tree,
                                const std::string& name);

// The elements of `path`, top first, by the names navhost prints: an
// occurrence of one of `trees` (its implementation object, or what its
// parent query gives) by its occurrence name, with the tree's name first when
// there are several trees; any other object as the journal names it (the name
// given with control::NameInJournal, a tree node's own name, else
// "Class #n").
std::vector<std::string> PathNames(ZYNPathElement& path,
                                   const zynhost::scene::StructureScene& scene,
                                   const std::vector<ZYNBaseUnknown*>& trees);

// Each path of the editor's selection set by PathNames, in order; empty when
// the editor has no selection set.
std::vector<std::vector<std::string>> SelectionNames(ZYNFrmEditor* editor,
                                                     const zynhost::scene::StructureScene& scene,
                                                     const std::vector<ZYNBaseUnknown*>& trees);

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_HIGHLIGHT_H
