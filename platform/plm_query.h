// platform/plm_query.h - what a PLM load is prepared and committed with: query filter, engine
// callback, error monitor, state.
//
// A query filter (ZYNIPLMQueryFilter) restricts what a load brings in below
// its roots: how many levels deep it goes and which PLM types it keeps. The
// engine callback (ZYNPLMQueryEngineCB) is told as the load proceeds; it is a
// plain class that the caller derives from and owns, and its operations do
// nothing unless overridden. The error monitor (ZYNIAdpErrorMonitor) receives
// the errors of a commit, one call per error. ZYNPLMQEState is the state of
// the query engine a load is prepared for; what each state means to a load is
// the platform's.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_PLM_QUERY_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_PLM_QUERY_H

#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/host_export.h"
#include "platform/hresult.h"
#include "platform/zyn_collections.h"

// The query engine's states; a load is prepared for one of them. The
// underlying type is fixed, so that any int converts to a value the load
// preparation can check and refuse.
enum ZYNPLMQEState : int {
  ZYNPLMQEState_Idle = 0,     // NOLINT(readability-identifier-naming): the platform's names.
  ZYNPLMQEState_Query = 1,    // NOLINT(readability-identifier-naming)
  ZYNPLMQEState_Open = 2,     // NOLINT(readability-identifier-naming)
  ZYNPLMQEState_Explore = 3,  // NOLINT(readability-identifier-naming)
};

extern ZYNHOST_API const IID IID_ZYNIPLMQueryFilter;
extern ZYNHOST_API const IID IID_ZYNIAdpErrorMonitor;

class ZYNHOST_API ZYNIPLMQueryFilter : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIPLMQueryFilter; }

  // How many levels below a root the load goes (0: the roots alone); a
  // negative depth sets no limit.
  virtual int GetDepth() const = 0;
  // Appends the PLM types the load keeps below its roots (appending none
  // keeps every type): S_OK. A failure makes the filter unusable.
  virtual HRESULT GetTypes(ZYNListValZYNString& types) const = 0;
};

class ZYNHOST_API ZYNIAdpErrorMonitor : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIAdpErrorMonitor; }

  // Receives one error: its status and a text saying what went wrong (valid
  // during the call only). The monitor's own result is not used.
  virtual HRESULT AddError(HRESULT status, const char* text) = 0;
};

class ZYNHOST_API ZYNPLMQueryEngineCB {
 public:
  ZYNPLMQueryEngineCB();
  ZYNPLMQueryEngineCB(const ZYNPLMQueryEngineCB& other);
  ZYNPLMQueryEngineCB& operator=(const ZYNPLMQueryEngineCB& other);
  virtual ~ZYNPLMQueryEngineCB();

  // The load begins: `rootCount` roots are to be loaded, with what their
  // filter keeps below them.
  virtual void OnLoadStart(int rootCount);
  // `object` (borrowed) is loaded, `depth` levels below its root (0 for a
  // root). A parent is reported before its children.
  virtual void OnObjectLoaded(ZYNBaseUnknown* object, int depth);
  // The load ends with `status`; on a failure nothing was loaded.
  virtual void OnLoadEnd(HRESULT status);
};

// NOLINTBEGIN(readability-identifier-naming): the platform's names.
using ZYNIPLMQueryFilter_var = ZYNTypedVar<ZYNIPLMQueryFilter>;
using ZYNIAdpErrorMonitor_var = ZYNTypedVar<ZYNIAdpErrorMonitor>;
// NOLINTEND(readability-identifier-naming)

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_PLM_QUERY_H
