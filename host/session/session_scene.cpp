// host/session/session_scene.cpp - the control side of the PLM session: the served structure,
// identificators, filters, load records.
#include "host/session/session_scene.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "host/control/control.h"
#include "host/object_model/held.h"
#include "host/object_model/live_registry.h"
#include "host/object_model/object_access.h"
#include "host/session/plm_session_access.h"
#include "host/structure/product_structure.h"
#include "host/structure/structure_scene.h"

namespace zynhost {

namespace {

// An identificator made by a session scene: it names one identifier, or
// fails with a status of its own.
class Identificator final : public ZYNIAdpPLMIdentificator {
 public:
  Identificator(const ZYNPLMID& id, HRESULT status) : id_(id), status_(status) {
    control::ExposeInterface(this, IID_ZYNIAdpPLMIdentificator,
                             static_cast<ZYNIAdpPLMIdentificator*>(this));
  }

  HRESULT GetPLMID(ZYNPLMID& id) const override {
    if (FAILED(status_)) return status_;
    id = id_;
    return S_OK;
  }

 private:
  ~Identificator() override = default;

  const ZYNPLMID id_;
  const HRESULT status_;
};

class QueryFilter final : public ZYNIPLMQueryFilter {
 public:
  explicit QueryFilter(scene::FilterSpec wanted) : wanted_(std::move(wanted)) {
    control::ExposeInterface(this, IID_ZYNIPLMQueryFilter, static_cast<ZYNIPLMQueryFilter*>(this));
  }

  int GetDepth() const override { return wanted_.depth; }

  HRESULT GetTypes(ZYNListValZYNString& types) const override {
    for (const std::string& type : wanted_.types) types.Append(ZYNString(type.c_str()));
    return S_OK;
  }

 private:
  ~QueryFilter() override = default;

  const scene::FilterSpec wanted_;
};

// Allocates a base object of the scene's; the control side asked for it, so
// no memory for it (an injected allocation failure) raises to the caller
// rather than standing for a platform result.
template <class T, class... Args>
T* NewSceneObject(const char* what, Args&&... arguments) {
  T* object = new T(std::forward<Args>(arguments)...);
  if (object == nullptr)
    throw std::runtime_error(std::string("session scene: no memory for ") + what);
  return object;
}

}  // namespace

}  // namespace zynhost

namespace zynhost::scene {

namespace {

// What a session scene serves and records.
struct Served {
  unsigned long long serial = 0;
  const ProductStructure* structure = nullptr;
  std::vector<LoadRecord> loads;
  bool rootsSteered = false;
  HRESULT rootsStatus = S_OK;
  std::vector<ZYNBaseUnknown_var> roots;
};

// The one live session scene, under its mutex.
struct Serving {
  std::mutex mutex;
  Served* state = nullptr;
  unsigned long long lastSerial = 0;
};

Serving& TheServing() {
  static auto* serving = new Serving;  // never destroyed: helpers may be called during exit
  return *serving;
}

}  // namespace

struct SessionScene::State : Served {
  std::vector<Held<ZYNBaseUnknown>> owned;  // identificators and filters
};

SessionScene::SessionScene(StructureScene& structures) : state_(std::make_unique<State>()) {
  state_->structure = &structures.Structure();
  Serving& serving = TheServing();
  const std::lock_guard<std::mutex> lock(serving.mutex);
  if (serving.state != nullptr) Misuse("session scene: another session scene is serving already");
  state_->serial = ++serving.lastSerial;
  serving.state = state_.get();
}

SessionScene::~SessionScene() {
  {
    Serving& serving = TheServing();
    const std::lock_guard<std::mutex> lock(serving.mutex);
    serving.state = nullptr;
  }
  state_->roots.clear();
  // Last made first, as every scene gives up what it made.
  ReleaseLastFirst(state_->owned);
}

ZYNPLMID SessionScene::Id(const ZYNBaseUnknown* component) {
  if (component == nullptr) Misuse("session scene: the identifier of a null component");
  return PLMIDAccess::Make(ObjectAccess::Record(*ObjectAccess::Implementation(*component))->serial);
}

std::string SessionScene::IdText(const ZYNPLMID& id) {
  const unsigned long long key = PLMIDAccess::Key(id);
  return key == 0 ? "plm:null" : "plm:" + std::to_string(key);
}

ZYNIAdpPLMIdentificator* SessionScene::Identificator(const ZYNBaseUnknown* component) {
  auto* identificator =
      NewSceneObject<zynhost::Identificator>("an identificator", Id(component), S_OK);
  state_->owned.push_back(Adopt<ZYNBaseUnknown>(identificator));
  return identificator;
}

ZYNIAdpPLMIdentificator* SessionScene::NullIdentificator() {
  auto* identificator =
      NewSceneObject<zynhost::Identificator>("an identificator", ZYNPLMID_Null, S_OK);
  state_->owned.push_back(Adopt<ZYNBaseUnknown>(identificator));
  return identificator;
}

ZYNIAdpPLMIdentificator* SessionScene::FailingIdentificator(HRESULT status) {
  if (SUCCEEDED(status)) Misuse("session scene: a failing identificator needs a failure status");
  auto* identificator =
      NewSceneObject<zynhost::Identificator>("an identificator", ZYNPLMID_Null, status);
  state_->owned.push_back(Adopt<ZYNBaseUnknown>(identificator));
  return identificator;
}

ZYNIPLMQueryFilter* SessionScene::Filter(const FilterSpec& wanted) {
  auto* filter = NewSceneObject<zynhost::QueryFilter>("a query filter", wanted);
  state_->owned.push_back(Adopt<ZYNBaseUnknown>(filter));
  return filter;
}

std::vector<LoadRecord> SessionScene::Loads() const {
  const std::lock_guard<std::mutex> lock(TheServing().mutex);
  return state_->loads;
}

void SessionScene::AnswerRoots(HRESULT status, const std::vector<ZYNBaseUnknown*>& roots) {
  std::vector<ZYNBaseUnknown_var> handles;
  handles.reserve(roots.size());
  for (ZYNBaseUnknown* root : roots) handles.emplace_back(root);
  const std::lock_guard<std::mutex> lock(TheServing().mutex);
  state_->rootsSteered = true;
  state_->rootsStatus = status;
  state_->roots.swap(handles);
}  // the handles given up here are released outside the lock

void SessionScene::ClearRootsAnswer() {
  std::vector<ZYNBaseUnknown_var> handles;
  const std::lock_guard<std::mutex> lock(TheServing().mutex);
  state_->rootsSteered = false;
  state_->roots.swap(handles);
}

}  // namespace zynhost::scene

namespace zynhost::session {

PLMComponent* Resolve(const ZYNPLMID& id) {
  const unsigned long long key = PLMIDAccess::Key(id);
  if (key == 0) return nullptr;
  scene::Serving& serving = scene::TheServing();
  const std::lock_guard<std::mutex> lock(serving.mutex);
  if (serving.state == nullptr) return nullptr;
  for (const Held<PLMComponent>& component : serving.state->structure->Components()) {
    if (ObjectAccess::Record(*component.Get())->serial == key) return component.Get();
  }
  return nullptr;
}

Ticket RecordPrepared(scene::LoadRecord record) {
  scene::Serving& serving = scene::TheServing();
  const std::lock_guard<std::mutex> lock(serving.mutex);
  if (serving.state == nullptr) return Ticket{};
  serving.state->loads.push_back(std::move(record));
  return Ticket{serving.state->serial, serving.state->loads.size() - 1};
}

void RecordCommitted(const Ticket& ticket, std::vector<std::string> loaded,
                     std::vector<std::string> roots) {
  scene::Serving& serving = scene::TheServing();
  const std::lock_guard<std::mutex> lock(serving.mutex);
  if (serving.state == nullptr || serving.state->serial != ticket.scene) return;
  scene::LoadRecord& record = serving.state->loads.at(ticket.index);
  record.committed = true;
  record.loaded = std::move(loaded);
  record.roots = std::move(roots);
}

bool SteeredRoots(HRESULT& status, ZYNListValZYNBaseUnknown_var& roots) {
  scene::Serving& serving = scene::TheServing();
  const std::lock_guard<std::mutex> lock(serving.mutex);
  if (serving.state == nullptr || !serving.state->rootsSteered) return false;
  for (const ZYNBaseUnknown_var& root : serving.state->roots) roots.Append(root);
  status = serving.state->rootsStatus;
  return true;
}

}  // namespace zynhost::session
