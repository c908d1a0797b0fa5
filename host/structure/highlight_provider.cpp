// host/structure/highlight_provider.cpp - the cross-highlighting provider "ZYNXHiliteProvider" and
// its registrations.
//
// Every provider works on one host-wide list of registered documents, in the
// order they were entered; the list holds no reference (a document is only
// compared by address, never touched). The control side reads and empties the
// list, and can make the next creations of a provider give another status,
// with or without a provider, as a platform that fails to create one would.
#include "platform/highlight_provider.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/control/resets.h"
#include "host/object_model/held.h"
#include "host/object_model/interface_names.h"
#include "host/object_model/object_access.h"
#include "host/structure/structure_object.h"
#include "host/structure/structure_scene.h"
#include "platform/x_manager.h"

ZYNHOST_DEFINE_IID(IID_ZYNIXHiliteProvider, 0x5a1e0520U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c, 0x7d,
                   0x02, 0x8e, 0x4f, 0x20);
ZYNHOST_DEFINE_IID(IID_ZYNIVpdmXManager, 0x5a1e0521U, 0x5e05U, 0x4f0bU, 0x8b, 0x21, 0x3c, 0x7d,
                   0x02, 0x8e, 0x4f, 0x21);

ZYNIVpdmXManager::ZYNIVpdmXManager() = default;
ZYNIVpdmXManager::~ZYNIVpdmXManager() = default;

namespace zynhost {

namespace {

struct Creation {
  HRESULT status;
  bool giveProvider;
  int remaining;
};

struct Registrations {
  std::mutex mutex;
  std::vector<const ZYNBaseUnknown*> documents;
  std::vector<Creation> creations;  // the next creations' answers, first first
  int created = 0;
};

Registrations& TheRegistrations() {
  static auto* registrations = new Registrations;  // never destroyed: calls may come during exit
  return *registrations;
}

class HiliteProvider final : public StructureObject<ZYNIXHiliteProvider> {
 public:
  HiliteProvider() {
    control::ExposeInterface(this, IID_ZYNIXHiliteProvider,
                             static_cast<ZYNIXHiliteProvider*>(this));
  }

  HRESULT RegisterDocument(const ZYNBaseUnknown* document) override {
    return Change("ZYNIXHiliteProvider::RegisterDocument", document, true);
  }

  HRESULT UnregisterDocument(const ZYNBaseUnknown* document) override {
    return Change("ZYNIXHiliteProvider::UnregisterDocument", document, false);
  }

 private:
  ~HiliteProvider() override = default;

  HRESULT Change(const char* call, const ZYNBaseUnknown* document, bool enter) {
    auto [entry, injected] = Enter(call, this, document);
    if (injected) return entry.Status(injected->result);
    if (document == nullptr) return entry.Status(E_INVALIDARG);
    Registrations& registrations = TheRegistrations();
    const std::lock_guard<std::mutex> lock(registrations.mutex);
    std::vector<const ZYNBaseUnknown*>& documents = registrations.documents;
    const auto found = std::find(documents.begin(), documents.end(), document);
    if (enter) {
      if (found != documents.end()) return entry.Status(S_FALSE);
      documents.push_back(document);
      return entry.Status(S_OK);
    }
    if (found == documents.end()) return entry.Status(S_FALSE);
    documents.erase(found);
    return entry.Status(S_OK);
  }
};

HRESULT CreateHiliteProvider(const IID& iid, void** object) {
  std::optional<Creation> answer;
  {
    Registrations& registrations = TheRegistrations();
    const std::lock_guard<std::mutex> lock(registrations.mutex);
    if (!registrations.creations.empty()) {
      Creation& next = registrations.creations.front();
      answer = next;
      if (--next.remaining == 0) registrations.creations.erase(registrations.creations.begin());
    }
  }
  if (answer && !answer->giveProvider) return answer->status;
  // Held while it is queried: a query that raises gives it up on the way out.
  const Held<HiliteProvider> provider = Adopt(new HiliteProvider);
  if (!provider) return E_OUTOFMEMORY;
  const HRESULT status = provider->QueryInterface(iid, object);
  if (SUCCEEDED(status)) {
    Registrations& registrations = TheRegistrations();
    const std::lock_guard<std::mutex> lock(registrations.mutex);
    ++registrations.created;
  }
  return answer ? answer->status : status;
}

struct ProviderClassRegistrar {
  ProviderClassRegistrar() {
    control::RegisterComponentClass("ZYNXHiliteProvider", CreateHiliteProvider);
  }
};
const ProviderClassRegistrar kProviderClass;

}  // namespace

}  // namespace zynhost

namespace zynhost::scene {

std::vector<const ZYNBaseUnknown*> RegisteredDocuments() {
  Registrations& registrations = TheRegistrations();
  const std::lock_guard<std::mutex> lock(registrations.mutex);
  return registrations.documents;
}

int HiliteProvidersCreated() {
  Registrations& registrations = TheRegistrations();
  const std::lock_guard<std::mutex> lock(registrations.mutex);
  return registrations.created;
}

void SetProviderCreation(HRESULT status, bool giveProvider, int times) {
  if (times <= 0) return;
  Registrations& registrations = TheRegistrations();
  const std::lock_guard<std::mutex> lock(registrations.mutex);
  registrations.creations.push_back(Creation{status, giveProvider, times});
}

void ResetHighlightProvider() {
  Registrations& registrations = TheRegistrations();
  const std::lock_guard<std::mutex> lock(registrations.mutex);
  registrations.documents.clear();
  registrations.creations.clear();
  registrations.created = 0;
}

}  // namespace zynhost::scene

void zynhost::ResetNavigatorServices() {
  scene::ResetHighlightProvider();
  ClearNullAnswers();
}
