// host/session/plm_session.cpp - the PLM session's load helpers, the bag, and the engine callback's
// defaults.
//
// PrepareLoad checks its arguments in the order its declaration gives, then
// keeps what it needs for the commit (the identifiers, the filter's depth and
// types read once, a weak hold on the bag) and records the load in the
// session scene. Commit resolves every identifier again, so that a component
// gone in between fails the commit instead of being touched, and then walks
// from the roots breadth first: below a reference its instances, one level
// down; with an instance the reference it instantiates, on the same level
// (a double-ended queue keeps the walk in order of depth, so an object met
// along several routes is loaded at its smallest depth, once, and a structure
// whose references contain themselves is walked to its end).
#include "platform/plm_session.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/interface_names.h"
#include "host/object_model/object_access.h"
#include "host/session/plm_session_access.h"
#include "host/structure/product_structure.h"

ZYNHOST_DEFINE_IID(IID_ZYNIPLMQueryFilter, 0x5a1e0602U, 0x5e06U, 0x4f0bU, 0x8b, 0x21, 0x3c, 0x7d,
                   0x02, 0x8e, 0x4f, 0x62);
ZYNHOST_DEFINE_IID(IID_ZYNIAdpErrorMonitor, 0x5a1e0603U, 0x5e06U, 0x4f0bU, 0x8b, 0x21, 0x3c, 0x7d,
                   0x02, 0x8e, 0x4f, 0x63);

namespace zynhost {

struct BagContents {
  std::vector<ZYNBaseUnknown_var> objects;  // implementation objects, each once
};

struct BagAccess {
  static std::weak_ptr<BagContents> Contents(const ZYNPLMBag& bag) { return bag.contents_; }
};

struct PreparedLoad {
  std::weak_ptr<BagContents> bag;
  std::vector<ZYNPLMID> ids;
  int depth = -1;
  std::vector<std::string> types;
  session::Ticket ticket;
};

struct SessionHelpersState {
  std::optional<PreparedLoad> prepared;
  std::vector<ZYNBaseUnknown_var> roots;  // of the latest successful commit
};

namespace {

const ZYNBaseUnknown* ImplementationOf(const ZYNBaseUnknown* object) {
  return object == nullptr ? nullptr : ObjectAccess::Implementation(*object);
}

bool Holds(const BagContents& contents, const ZYNBaseUnknown* object) {
  const ZYNBaseUnknown* implementation = ImplementationOf(object);
  return std::any_of(contents.objects.begin(), contents.objects.end(),
                     [&](const ZYNBaseUnknown_var& held) { return held.Get() == implementation; });
}

void Put(BagContents& contents, ZYNBaseUnknown* object) {
  if (object == nullptr || Holds(contents, object)) return;
  contents.objects.emplace_back(ObjectAccess::Implementation(*object));
}

std::string IdsText(const ZYNListValZYNPLMID& ids) {
  std::string text;
  for (int i = 1; i <= ids.Size(); ++i) {
    if (i > 1) text += ' ';
    text += scene::SessionScene::IdText(ids[i]);
  }
  return text;
}

bool ValidState(ZYNPLMQEState state) {
  switch (state) {
    case ZYNPLMQEState_Idle:
    case ZYNPLMQEState_Query:
    case ZYNPLMQEState_Open:
    case ZYNPLMQEState_Explore:
      return true;
  }
  return false;
}

// Reads the filter's criteria into `load`: S_OK, or E_INVALIDARG when the
// filter is refused.
HRESULT ReadFilter(const ZYNIPLMQueryFilter* filter, PreparedLoad& load) {
  if (filter == nullptr) return S_OK;
  ZYNListValZYNString types;
  if (FAILED(filter->GetTypes(types))) return E_INVALIDARG;
  for (int i = 1; i <= types.Size(); ++i) {
    std::string type(static_cast<const char*>(types[i]));
    if (!ProductStructure::TypeKnown(type)) return E_INVALIDARG;
    load.types.push_back(std::move(type));
  }
  load.depth = filter->GetDepth();
  return S_OK;
}

struct Step {
  PLMComponent* component;
  int depth;
};

bool Kept(const PreparedLoad& load, const PLMComponent& component, int depth) {
  if (load.depth >= 0 && depth > load.depth) return false;
  if (load.types.empty()) return true;
  return std::find(load.types.begin(), load.types.end(), component.TypeName()) != load.types.end();
}

// Everything the load brings in, roots first, in order of depth.
std::vector<Step> Walk(const PreparedLoad& load, const std::vector<PLMComponent*>& roots) {
  std::deque<Step> queue;
  for (PLMComponent* root : roots) queue.push_back(Step{root, 0});
  std::unordered_set<const PLMComponent*> loaded;
  std::vector<Step> order;
  while (!queue.empty()) {
    const Step step = queue.front();
    queue.pop_front();
    if (!loaded.insert(step.component).second) continue;
    order.push_back(step);
    if (step.component->Kind() == ComponentKind::kInstance) {
      PLMComponent* reference = step.component->Instanced();
      if (reference != nullptr && Kept(load, *reference, step.depth)) {
        queue.push_front(Step{reference, step.depth});
      }
      continue;
    }
    for (PLMComponent* instance : step.component->Instances()) {
      if (Kept(load, *instance, step.depth + 1)) queue.push_back(Step{instance, step.depth + 1});
    }
  }
  return order;
}

// Ends a commit that loads nothing: the monitor hears of it, then the callback.
HRESULT FailCommit(ZYNPLMQueryEngineCB* callback, ZYNIAdpErrorMonitor* monitor,
                   const std::string& text) {
  if (monitor != nullptr) monitor->AddError(E_FAIL, text.c_str());
  if (callback != nullptr) callback->OnLoadEnd(E_FAIL);
  return E_FAIL;
}

}  // namespace

}  // namespace zynhost

// --- ZYNPLMBag -------------------------------------------------------------------

ZYNPLMBag::ZYNPLMBag() : contents_(std::make_shared<zynhost::BagContents>()) {}

ZYNPLMBag::~ZYNPLMBag() { zynhost::JournalMemoryGone(this); }

int ZYNPLMBag::Size() const { return static_cast<int>(contents_->objects.size()); }

int ZYNPLMBag::Contains(const ZYNBaseUnknown* object) const {
  return object != nullptr && zynhost::Holds(*contents_, object) ? 1 : 0;
}

void ZYNPLMBag::Add(ZYNBaseUnknown* object) { zynhost::Put(*contents_, object); }

void ZYNPLMBag::RemoveAll() {
  std::vector<ZYNBaseUnknown_var> objects;
  objects.swap(contents_->objects);
}

// --- ZYNPLMSessionHelpers ------------------------------------------------------------

ZYNPLMSessionHelpers::ZYNPLMSessionHelpers() : state_(new zynhost::SessionHelpersState) {}

ZYNPLMSessionHelpers::~ZYNPLMSessionHelpers() { delete state_; }

const ZYNMetaClass* ZYNPLMSessionHelpers::MetaObject() {
  static const ZYNMetaClass meta("ZYNPLMSessionHelpers", ZYNBaseUnknown::MetaObject());
  return &meta;
}

const ZYNMetaClass* ZYNPLMSessionHelpers::GetMetaObject() const { return MetaObject(); }

HRESULT ZYNPLMSessionHelpers::PrepareLoad(ZYNPLMBag& bag, ZYNIPLMQueryFilter* filter,
                                          ZYNPLMQEState state, ZYNListValZYNPLMID& ids,
                                          int densityLevel, int applyFilterOnExplore) {
  constexpr const char* kCall = "ZYNPLMSessionHelpers::PrepareLoad";
  auto [entry, injected] = zynhost::Enter(
      kCall, [&] { return zynhost::JournalPointer(&bag, "ZYNPLMBag"); }, filter,
      static_cast<int>(state), [&] { return zynhost::IdsText(ids); }, densityLevel,
      applyFilterOnExplore);
  if (injected) return entry.Status(injected->result);
  if (ids.Size() == 0 || !zynhost::ValidState(state) || densityLevel < 0)
    return entry.Status(E_INVALIDARG);
  if (applyFilterOnExplore != 0 && applyFilterOnExplore != 1) return entry.Status(E_INVALIDARG);

  zynhost::PreparedLoad load;
  const HRESULT filterStatus = zynhost::ReadFilter(filter, load);
  if (FAILED(filterStatus)) return entry.Status(filterStatus);
  for (int i = 1; i <= ids.Size(); ++i) {
    if (zynhost::PLMIDAccess::Key(ids[i]) == 0) return entry.Status(E_INVALIDARG);
  }
  for (int i = 1; i <= ids.Size(); ++i) {
    if (zynhost::session::Resolve(ids[i]) == nullptr) return entry.Status(E_FAIL);
    load.ids.push_back(ids[i]);
  }

  load.bag = zynhost::BagAccess::Contents(bag);
  zynhost::scene::LoadRecord record;
  record.identifiers = load.ids;
  record.filter = filter;
  record.state = static_cast<int>(state);
  record.densityLevel = densityLevel;
  record.applyFilterOnExplore = applyFilterOnExplore;
  load.ticket = zynhost::session::RecordPrepared(std::move(record));
  state_->prepared = std::move(load);
  return entry.Status(S_OK);
}

HRESULT ZYNPLMSessionHelpers::Commit(ZYNPLMQueryEngineCB* callback, ZYNIAdpErrorMonitor* monitor) {
  constexpr const char* kCall = "ZYNPLMSessionHelpers::Commit";
  auto [entry, injected] = zynhost::Enter(
      kCall, [&] { return zynhost::JournalPointer(callback, "ZYNPLMQueryEngineCB"); }, monitor);
  if (injected) return entry.Status(injected->result);
  if (!state_->prepared.has_value()) {
    return entry.Status(zynhost::FailCommit(callback, monitor, "no load is prepared"));
  }
  const zynhost::PreparedLoad load = std::move(*state_->prepared);
  state_->prepared.reset();

  const std::shared_ptr<zynhost::BagContents> bag = load.bag.lock();
  if (bag == nullptr)
    return entry.Status(zynhost::FailCommit(callback, monitor, "the load's bag is gone"));
  std::vector<zynhost::PLMComponent*> roots;
  for (const ZYNPLMID& id : load.ids) {
    zynhost::PLMComponent* root = zynhost::session::Resolve(id);
    if (root == nullptr) {
      return entry.Status(zynhost::FailCommit(
          callback, monitor,
          zynhost::scene::SessionScene::IdText(id) + " names no object any more"));
    }
    roots.push_back(root);
  }

  if (callback != nullptr) callback->OnLoadStart(static_cast<int>(roots.size()));
  std::vector<std::string> loadedNames;
  for (const zynhost::Step& step : zynhost::Walk(load, roots)) {
    zynhost::Put(*bag, step.component);
    loadedNames.push_back(step.component->NodeName());
    if (callback != nullptr) callback->OnObjectLoaded(step.component, step.depth);
  }
  std::vector<ZYNBaseUnknown_var> handles;
  std::vector<std::string> rootNames;
  for (zynhost::PLMComponent* root : roots) {
    handles.emplace_back(root);
    rootNames.push_back(root->NodeName());
  }
  state_->roots.swap(handles);
  zynhost::session::RecordCommitted(load.ticket, std::move(loadedNames), std::move(rootNames));
  if (callback != nullptr) callback->OnLoadEnd(S_OK);
  return entry.Status(S_OK);
}

HRESULT ZYNPLMSessionHelpers::GetRoots(ZYNListValZYNBaseUnknown_var& roots) const {
  constexpr const char* kCall = "ZYNPLMSessionHelpers::GetRoots";
  auto [entry, injected] = zynhost::Enter(kCall);
  const auto root = [&](int i) { return roots[i].Get(); };
  if (!zynhost::ReplacesWork(injected)) {
    HRESULT status = S_OK;
    if (zynhost::session::SteeredRoots(status, roots)) {
      return entry.StatusAndList(status, roots.Size(), root);
    }
    for (const ZYNBaseUnknown_var& held : state_->roots) roots.Append(held);
  }
  if (injected && injected->nullEntry) roots.Append(ZYNBaseUnknown_var());
  return entry.StatusAndList(zynhost::AnswerAfterWork(injected, S_OK), roots.Size(), root);
}

// --- ZYNPLMQueryEngineCB ------------------------------------------------------------

ZYNPLMQueryEngineCB::ZYNPLMQueryEngineCB() = default;
ZYNPLMQueryEngineCB::ZYNPLMQueryEngineCB(const ZYNPLMQueryEngineCB& /*other*/) = default;
ZYNPLMQueryEngineCB& ZYNPLMQueryEngineCB::operator=(const ZYNPLMQueryEngineCB& /*other*/) = default;
ZYNPLMQueryEngineCB::~ZYNPLMQueryEngineCB() { zynhost::JournalMemoryGone(this); }
void ZYNPLMQueryEngineCB::OnLoadStart(int /*rootCount*/) {}
void ZYNPLMQueryEngineCB::OnObjectLoaded(ZYNBaseUnknown* /*object*/, int /*depth*/) {}
void ZYNPLMQueryEngineCB::OnLoadEnd(HRESULT /*status*/) {}
