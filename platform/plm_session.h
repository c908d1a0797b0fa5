// platform/plm_session.h - the PLM session's load helpers and the bag that keeps loaded objects.
//
// A load goes in two steps on one ZYNPLMSessionHelpers object: PrepareLoad
// checks and records what to load (the roots by identifier, the filter, the
// engine state, the density level, whether the filter also applies when the
// loaded objects are explored later), then Commit loads it: each root, and
// below it what the filter keeps, breadth first, every object once. Commit
// tells the engine callback as the load proceeds and puts every loaded object
// into the bag the load was prepared with; afterwards GetRoots gives the roots
// of that commit. Each commit replaces the roots of the one before. A commit
// loads all or nothing.
//
// The helpers are a base object: created with the class allocator (null when
// the memory cannot be had), started with one reference, given up with
// Release; the destructor is protected, as for every base object, and an
// application may derive a class of its own to create them with. The density level and
// the exploration flag are recorded with the load and mean nothing more to
// this platform's loading. Used from one thread at a time.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_PLM_SESSION_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_PLM_SESSION_H

#include <memory>

#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/host_export.h"
#include "platform/hresult.h"
#include "platform/plm_id.h"
#include "platform/plm_query.h"
#include "platform/zyn_collections.h"

namespace zynhost {
struct BagContents;
struct SessionHelpersState;
struct BagAccess;
}  // namespace zynhost

// Keeps loaded objects loaded: one reference on each object put into it,
// each object once, until the bag is emptied or destroyed. A bag is not
// copied. A load keeps no hold on its bag: a commit whose bag is gone fails.
class ZYNHOST_API ZYNPLMBag {
 public:
  ZYNPLMBag();
  ZYNPLMBag(const ZYNPLMBag&) = delete;
  ZYNPLMBag& operator=(const ZYNPLMBag&) = delete;
  ~ZYNPLMBag();

  // The number of objects the bag holds.
  int Size() const;
  // Non-zero when the bag holds the component of `object`.
  int Contains(const ZYNBaseUnknown* object) const;
  // Puts the component of `object` into the bag, unless null or held already.
  void Add(ZYNBaseUnknown* object);
  // Gives up every object the bag holds.
  void RemoveAll();

 private:
  friend struct zynhost::BagAccess;

  std::shared_ptr<zynhost::BagContents> contents_;
};

class ZYNHOST_API ZYNPLMSessionHelpers : public ZYNBaseUnknown {
 public:
  // Helpers with no load prepared and no roots.
  ZYNPLMSessionHelpers();

  // Records a load of the objects `ids` names into `bag`, `filter` (null: no
  // restriction) applied below them, for the engine state `state`. S_OK, and
  // the load replaces any load prepared before and not committed. Checked in
  // this order, each failure leaving the helpers as they were: E_INVALIDARG
  // for an empty list, a state outside ZYNPLMQEState, a negative density
  // level, a flag other than 0 or 1, a filter whose types cannot be read or
  // name a type no product structure has (a refused filter), a null
  // identifier; E_FAIL for an identifier that names no object of the session.
  HRESULT PrepareLoad(ZYNPLMBag& bag, ZYNIPLMQueryFilter* filter, ZYNPLMQEState state,
                      ZYNListValZYNPLMID& ids, int densityLevel, int applyFilterOnExplore);
  // Loads what was prepared, telling `callback` (null: nobody) and, of any
  // error, `monitor` (null: nobody): S_OK. E_FAIL when no load is prepared,
  // when its bag is gone, or when one of its identifiers no longer names an
  // object; nothing is loaded then and the roots stay as they were. The
  // prepared load is used up either way.
  HRESULT Commit(ZYNPLMQueryEngineCB* callback, ZYNIAdpErrorMonitor* monitor);
  // Appends a handle on each root of the latest successful commit, in the
  // order of their identifiers (none before a first commit): S_OK.
  HRESULT GetRoots(ZYNListValZYNBaseUnknown_var& roots) const;

  const ZYNMetaClass* GetMetaObject() const override;
  static const ZYNMetaClass* MetaObject();

 protected:
  ~ZYNPLMSessionHelpers() override;

 private:
  zynhost::SessionHelpersState* state_;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_PLM_SESSION_H
