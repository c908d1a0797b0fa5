// public/imm_filter_async_service.h - opening a PLM object through a query filter, and handing back
// what was opened.
//
// ZYNImmFilterAsyncService prepares and commits, through the platform's PLM
// session helpers, the load of the object an identificator stands for, with a
// query filter and an engine callback of the caller's, a density level read
// from the navigator's settings ("QXRNavigator": "Nav3DHDDensityCV", or
// "Nav3DHDDensityCVCloud" in a cloud deployment or when
// "QXRNav_CloudOnPremise" is defined) and the switch "HBQ_ApplyFilterOnExplore"
// from the environment. GetOpenedElement then hands back the root the helpers
// hold after their latest commit. Both operations give S_OK or E_FAIL only,
// never a platform status.
//
// The service owns one reference on its session helpers, given up by its
// destructor; it is neither copied nor moved. When the helpers cannot be
// allocated, the service exists but every call fails. Each operation reads
// "HBQ_ApplyFilterOnExplore" once per process, the first time it gets to it,
// and keeps that answer for good. Used from the caller's thread; nothing is
// locked but the runtime's one-time initialisation of those two answers.
#ifndef ZYNIMMQXRBASESERVICES_PUBLIC_IMM_FILTER_ASYNC_SERVICE_H
#define ZYNIMMQXRBASESERVICES_PUBLIC_IMM_FILTER_ASYNC_SERVICE_H

#include "platform/base_unknown_var.h"
#include "platform/hresult.h"
#include "platform/plm_id.h"
#include "platform/plm_query.h"
#include "platform/plm_session.h"
#include "public/export.h"

// Opens a PLM object through a query filter and hands back the opened root.
class ZYNIMM_API ZYNImmFilterAsyncService {
 public:
  ZYNImmFilterAsyncService();
  virtual ~ZYNImmFilterAsyncService();

  ZYNImmFilterAsyncService(const ZYNImmFilterAsyncService&) = delete;
  ZYNImmFilterAsyncService& operator=(const ZYNImmFilterAsyncService&) = delete;
  ZYNImmFilterAsyncService(ZYNImmFilterAsyncService&&) = delete;
  ZYNImmFilterAsyncService& operator=(ZYNImmFilterAsyncService&&) = delete;

  // Loads the object `identificator` stands for, `filter` applied below it,
  // telling `callback` as the load proceeds. S_OK when both the preparation
  // and the commit succeeded; E_FAIL without session helpers, when the
  // identificator gives no identifier, or when either step fails (after a
  // failed preparation nothing is committed). The identifier lookup is made
  // first in every case; nothing else is read or called on a path that fails
  // before the preparation.
  HRESULT OpenInHBQ(ZYNIPLMQueryFilter* filter, ZYNIAdpPLMIdentificator* identificator,
                    ZYNPLMQueryEngineCB* callback);

  // Puts the opened root into `element`: S_OK. With "HBQ_ApplyFilterOnExplore"
  // in force, the first root the helpers give, whatever the status of their
  // answer; otherwise their only root, when they answered with success and
  // exactly one. E_FAIL, `element` untouched, in every other case: no session
  // helpers, no root at all, or (without the switch) a failure or a number of
  // roots other than one.
  HRESULT GetOpenedElement(ZYNBaseUnknown_var& element);

 private:
  // NOLINTBEGIN(readability-identifier-naming): the platform's naming of data members.
  ZYNPLMBag _PLMBag;
  ZYNPLMSessionHelpers* _pSessionHelpers;  // one reference, or null
  // NOLINTEND(readability-identifier-naming)
};

#endif  // ZYNIMMQXRBASESERVICES_PUBLIC_IMM_FILTER_ASYNC_SERVICE_H
