// host/structure/structure_object.cpp - null answers to queries, and the navigator extensions of a
// node.
#include "host/structure/structure_object.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/object_access.h"
#include "platform/navigator_tree.h"

namespace zynhost {

namespace {

// Serves a node's attributes and children through two extension interfaces, and lets chosen
// queries succeed with a null pointer. BindNavigatorNode attaches both extensions, which read the
// node anew at each call and so show its current state. Null answers are pairs of implementation
// and interface in one process-wide list, changed under a mutex by SetNullAnswer and
// ClearNullAnswers. StructureObject passes the result of its own query through ApplyNullAnswer,
// which looks the pair up there.
struct NullAnswer {
  const ZYNBaseUnknown* implementation;
  IID iid;
};

struct NullAnswers {
  std::atomic<bool> any{false};
  std::mutex mutex;
  std::vector<NullAnswer> answers;
};

NullAnswers& TheNullAnswers() {
  static auto* answers = new NullAnswers;  // never destroyed: queries may come during exit
  return *answers;
}

// The extension that reads a node's navigator attributes.
class NodeAttrRead final : public StructureObject<ZYNIQXRNavObjAttrRead> {
 public:
  explicit NodeAttrRead(const NavigatorNode& node) : node_(node) {}

  HRESULT GetAttrValue(const ZYNString& name, ZYNUnicodeString& value) override {
    const char* text = name;
    auto [entry, injected] = Enter(
        "ZYNIQXRNavObjAttrRead::GetAttrValue", [&] { return JournalNodeName(node_); }, text);
    return entry.Status(WithTextAnswer(injected, value, [&] {
      const std::string* found = node_.Attribute(text);
      // A missing attribute is a failure and leaves `value` untouched, whereas an attribute set to
      // empty text succeeds.
      if (found == nullptr) return E_FAIL;
      value = found->c_str();
      return S_OK;
    }));
  }

 private:
  ~NodeAttrRead() override = default;

  const NavigatorNode& node_;
};

// The extension that lists a node's children.
class NodeChildren final : public StructureObject<ZYNINavigateObject> {
 public:
  explicit NodeChildren(const NavigatorNode& node) : node_(node) {}

  ZYNListValZYNBaseUnknown_var* GetChildNodes() override {
    // An injected answer gives no list, unless it asks for a null entry (after
    // the children when the work is done too).
    auto [entry, injected] =
        Enter("ZYNINavigateObject::GetChildNodes", [&] { return JournalNodeName(node_); });
    if (ReplacesWork(injected) && !injected->nullEntry) return entry.Object(nullptr);
    auto* children = new ZYNListValZYNBaseUnknown_var;
    if (!ReplacesWork(injected)) node_.AppendChildren(*children);
    if (injected && injected->nullEntry) children->Append(ZYNBaseUnknown_var());
    entry.List(children->Size(), [&](int i) { return (*children)[i].Get(); });
    // No pointer to the list is kept here, so it belongs to the caller from now on.
    return children;
  }

 private:
  ~NodeChildren() override = default;

  const NavigatorNode& node_;
};

}  // namespace

void SetNullAnswer(const ZYNBaseUnknown* implementation, const IID& iid, bool on) {
  NullAnswers& answers = TheNullAnswers();
  const std::lock_guard<std::mutex> lock(answers.mutex);
  // Removing the pair first keeps it in the list at most once, so a single call with `on` false
  // undoes any number of calls with `on` true.
  std::erase_if(answers.answers, [&](const NullAnswer& answer) {
    return answer.implementation == implementation && answer.iid == iid;
  });
  if (on) answers.answers.push_back(NullAnswer{implementation, iid});
  // The flag is updated while the mutex is still held, so that two concurrent changes cannot leave
  // it disagreeing with the list.
  answers.any.store(!answers.answers.empty(), std::memory_order_release);
}

void ClearNullAnswers() {
  NullAnswers& answers = TheNullAnswers();
  const std::lock_guard<std::mutex> lock(answers.mutex);
  answers.answers.clear();
  answers.any.store(false, std::memory_order_release);
}

HRESULT ApplyNullAnswer(const ZYNBaseUnknown& object, const IID& iid, HRESULT status, void** itf) {
  NullAnswers& answers = TheNullAnswers();
  // Queries are frequent and null answers rare, so the flag spares the usual query the mutex.
  if (!answers.any.load(std::memory_order_acquire)) return status;
  // Only a query that succeeded with a pointer is replaced; a failed one keeps its own status.
  if (FAILED(status) || itf == nullptr || *itf == nullptr) return status;
  // Entries name the implementation object, so the query's object is reduced to its implementation
  // before comparing.
  const ZYNBaseUnknown* implementation = ObjectAccess::Implementation(object);
  {
    const std::lock_guard<std::mutex> lock(answers.mutex);
    const bool asked =
        std::any_of(answers.answers.begin(), answers.answers.end(), [&](const NullAnswer& answer) {
          return answer.implementation == implementation && answer.iid == iid;
        });
    if (!asked) return status;
  }
  // The query's reference is given back here, or nulling the pointer would leak it. This happens
  // after the lock's scope has closed, because a release can run a destructor, and one that came
  // back to this list would deadlock.
  static_cast<ZYNBaseUnknown*>(*itf)->Release();
  *itf = nullptr;
  return S_OK;
}

void BindNavigatorNode(ZYNBaseUnknown* implementation, const NavigatorNode& node) {
  BindNew<NodeAttrRead, ZYNIQXRNavObjAttrRead>(implementation, node);
  BindNew<NodeChildren, ZYNINavigateObject>(implementation, node);
}

std::string JournalNodeName(const NavigatorNode& node) {
  // NavigatorNode is not itself a base object, so this casts across to the other base of the same
  // object. A node without that base is journalled under its own name.
  const auto* object = dynamic_cast<const ZYNBaseUnknown*>(&node);
  return object == nullptr ? node.NodeName() : JournalPointer(object);
}

}  // namespace zynhost
