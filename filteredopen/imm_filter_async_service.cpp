// filteredopen/imm_filter_async_service.cpp - the filtered open service: identifier, filter switch,
// density, load.
//
// OpenInHBQ follows a fixed order: the identifier lookup, always first; the
// checks (helpers, lookup status, null identifier), after which nothing else
// is touched on failure; the switch "HBQ_ApplyFilterOnExplore" from this
// operation's cache; the density level; PrepareLoad, then Commit only after a
// successful preparation. GetOpenedElement asks the helpers for their roots,
// then reads its own cache of the switch and chooses its path.
//
// Each cache is a function-local static of its operation, filled by the
// runtime's thread-safe one-time initialisation the first time the operation
// gets to it, and never refreshed; only whether the variable was defined is
// used.
#include "public/imm_filter_async_service.h"

#include <climits>

#include "filteredopen/imm_filter_session_helpers.h"
#include "platform/finder_services.h"
#include "platform/setting_repository.h"
#include "platform/system_services.h"

ZYNImmFilterSessionHelpers::~ZYNImmFilterSessionHelpers() = default;

namespace {

constexpr int kDefaultDensityLevel = 5;
constexpr const char* kApplyFilterOnExplore = "HBQ_ApplyFilterOnExplore";

// The density level from "QXRNavigator": the stored density minus 1, or the
// default when the repository or the attribute is missing, the stored value
// is 0, or its level would not fit an int.
int DensityLevel() {
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("QXRNavigator", 0);
  if (repository == nullptr) return kDefaultDensityLevel;
  // The variable is looked up on every call; the platform is asked only
  // when it is not defined.
  const bool cloud = ZYNGetEnv("QXRNav_CloudOnPremise") != nullptr ||
                     ZYNUNIFinderServices::IsCloudEnvironment() == 1;
  const char* attribute = cloud ? "Nav3DHDDensityCVCloud" : "Nav3DHDDensityCV";
  unsigned int value = 0;
  const int read = repository->ReadAttr(attribute, &value, 1);
  if (read < 0 || value == 0) return kDefaultDensityLevel;
  if (value - 1 > static_cast<unsigned int>(INT_MAX)) return kDefaultDensityLevel;
  return static_cast<int>(value - 1);
}

}  // namespace

ZYNImmFilterAsyncService::ZYNImmFilterAsyncService()
    : _pSessionHelpers(new ZYNImmFilterSessionHelpers()) {}

ZYNImmFilterAsyncService::~ZYNImmFilterAsyncService() {
  if (_pSessionHelpers != nullptr) {
    _pSessionHelpers->Release();
    _pSessionHelpers = nullptr;
  }
}

HRESULT ZYNImmFilterAsyncService::OpenInHBQ(ZYNIPLMQueryFilter* filter,
                                            ZYNIAdpPLMIdentificator* identificator,
                                            ZYNPLMQueryEngineCB* callback) {
  HRESULT result = E_FAIL;
  ZYNPLMID identifier(ZYNPLMID_Null);
  const HRESULT lookup = ZYNPLMID::GetPLMIDFromAdpIdentificator(identificator, identifier);
  if (_pSessionHelpers == nullptr || FAILED(lookup) || ZYNPLMID_Null == identifier) return result;

  static char* const applyFilterOnExplore = ZYNGetEnv(kApplyFilterOnExplore);
  const int applyFilter = applyFilterOnExplore != nullptr ? 1 : 0;
  const int densityLevel = DensityLevel();

  ZYNListValZYNPLMID identifiers;
  identifiers.Append(identifier);
  const HRESULT prepared = _pSessionHelpers->PrepareLoad(_PLMBag, filter, ZYNPLMQEState_Open,
                                                         identifiers, densityLevel, applyFilter);
  if (FAILED(prepared)) return result;
  if (SUCCEEDED(_pSessionHelpers->Commit(callback, nullptr))) result = S_OK;
  return result;
}

HRESULT ZYNImmFilterAsyncService::GetOpenedElement(ZYNBaseUnknown_var& element) {
  if (_pSessionHelpers == nullptr) return E_FAIL;
  ZYNListValZYNBaseUnknown_var roots;
  const HRESULT status = _pSessionHelpers->GetRoots(roots);
  const int rootCount = roots.Size();

  static char* const applyFilterOnExplore = ZYNGetEnv(kApplyFilterOnExplore);
  if (applyFilterOnExplore != nullptr) {
    // With the switch, the first root whatever the status; but there must be one.
    if (rootCount < 1) return E_FAIL;
    element = roots[1];
    return S_OK;
  }
  if (FAILED(status) || rootCount != 1) return E_FAIL;
  element = roots[1];
  return S_OK;
}
