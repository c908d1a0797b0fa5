// host/session/session_scene.h - the control side of the host's PLM session: what it serves, the
// identificators and filters it is given, what it recorded.
//
// A SessionScene serves the product structure of a StructureScene to the
// platform's PLM session helpers: while it lives, an identifier of one of that
// structure's components names it, so that helpers can prepare and commit
// loads of it. Every component has a PLM identifier (Id); the scene makes
// identificators that name a component, that stand for nothing (the null
// identifier) or whose lookup fails, and query filters by PLM type and depth.
// It records every load the helpers prepared while it served (Loads), with
// what the commit of that load did, and can steer GetRoots to give a status
// and roots of its choosing. Faults of the operations themselves are injected
// with control::InjectResult under their journal names:
//
//   "ZYNPLMID::GetPLMIDFromAdpIdentificator"   the lookup gives that status
//   "ZYNPLMSessionHelpers::PrepareLoad"         gives that status, records nothing
//   "ZYNPLMSessionHelpers::Commit"              gives that status, loads nothing
//   "ZYNPLMSessionHelpers::GetRoots"            gives that status, appends nothing
//   "ZYNUNIFinderServices::IsCloudEnvironment"  answers that value
//
// and control::FailAllocation(1) makes the next base-object allocation (the
// session helpers', say) give null. ZYNPLMID::operator== is journalled too,
// with both identifiers as text.
//
// One session scene at a time: a second one while the first lives is misuse.
// It must end before its StructureScene does (declare it after): it reads the
// structure without holding it. What it hands out is borrowed from it and
// given up when it ends; keep it local to the test body, so that it is gone
// before the fixture's leak check. Not thread-safe: built and used from one
// thread, the thread the helpers are called on.
//
// Example, opening Car with its first level (its instances, each with the
// reference it instantiates):
//
//   StructureScene structures;
//   ZYNBaseUnknown* car = structures.Build("Car: Axle Axle Body");
//   SessionScene session(structures);
//   ZYNImmFilterAsyncService service;
//   service.OpenInHBQ(session.Filter({.depth = 1}), session.Identificator(car), nullptr);
//   session.Loads().back().loaded   // {"Car", "Axle.1", "Axle", "Axle.2", "Body.1", "Body"}
#ifndef ZYNIMMQXRBASESERVICES_HOST_SESSION_SCENE_H
#define ZYNIMMQXRBASESERVICES_HOST_SESSION_SCENE_H

#include <memory>
#include <string>
#include <vector>

#include "host/object_model/host_export.h"
#include "platform/base_unknown.h"
#include "platform/hresult.h"
#include "platform/plm_id.h"
#include "platform/plm_query.h"

namespace zynhost::scene {

class StructureScene;

// What a query filter keeps below the roots of a load. The roots themselves
// are always loaded. Below a reference come its instances, one level down;
// with an instance comes the reference it instantiates, on the same level.
struct FilterSpec {
  std::vector<std::string> types;  // the PLM types kept; empty: every type
  int depth = -1;                  // the levels kept below a root; negative: no limit
};

// A load as PrepareLoad recorded it, and what its commit did.
struct LoadRecord {
  std::vector<ZYNPLMID> identifiers;           // the roots asked for, in order
  const ZYNIPLMQueryFilter* filter = nullptr;  // as passed (only to compare with)
  int state = 0;                               // the ZYNPLMQEState value
  // The density level the load was prepared with.
  int densityLevel = 0;
  // The apply-filter-on-explore switch the load was prepared with.
  int applyFilterOnExplore = 0;
  bool committed = false;           // whether a commit loaded it
  std::vector<std::string> loaded;  // the components loaded, by name, in load order
  std::vector<std::string> roots;   // the roots loaded, by name
};

// A builder of PLM sessions over a StructureScene's structure (see above).
class ZYNHOST_API SessionScene {
 public:
  // Serves the structure of `structures` until the scene ends.
  explicit SessionScene(StructureScene& structures);
  ~SessionScene();
  SessionScene(const SessionScene&) = delete;
  SessionScene& operator=(const SessionScene&) = delete;

  // The PLM identifier of `component` (a component of any structure).
  static ZYNPLMID Id(const ZYNBaseUnknown* component);
  // "plm:N" for an identifier, "plm:null" for the null one: as the journal
  // writes identifiers.
  static std::string IdText(const ZYNPLMID& id);

  // --- Identificators and filters (borrowed from the scene) ----------------------
  // An identificator whose lookup gives the identifier of `component`.
  ZYNIAdpPLMIdentificator* Identificator(const ZYNBaseUnknown* component);
  // An identificator whose lookup succeeds with the null identifier.
  ZYNIAdpPLMIdentificator* NullIdentificator();
  // An identificator whose lookup fails with `status` (a negative one).
  ZYNIAdpPLMIdentificator* FailingIdentificator(HRESULT status);
  // A query filter keeping what `wanted` says.
  ZYNIPLMQueryFilter* Filter(const FilterSpec& wanted);

  // --- What the session did and how GetRoots answers -----------------------------
  // Every load prepared while the scene served, first prepared first.
  std::vector<LoadRecord> Loads() const;
  // From now on GetRoots gives `status` and appends a handle on each of
  // `roots` (none for an empty list), whatever was committed.
  void AnswerRoots(HRESULT status, const std::vector<ZYNBaseUnknown*>& roots);
  // GetRoots gives the roots of the latest commit again.
  void ClearRootsAnswer();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zynhost::scene

#endif  // ZYNIMMQXRBASESERVICES_HOST_SESSION_SCENE_H
