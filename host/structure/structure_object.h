// host/structure/structure_object.h - what every object of the host's product structures and
// navigator trees shares.
//
// StructureObject<Itf> is the base of those objects: it lets the control side
// make one object's query for one interface answer success with a null
// pointer (a platform that breaks its own contract), which the base object's
// query never does. NavigatorNode is what an object shows in the navigator:
// a name, attributes and children; BindNavigatorNode gives a component the
// ZYNIQXRNavObjAttrRead and ZYNINavigateObject extensions that serve them.
// BindNew binds a new extension; a host object that cannot be allocated while
// a structure is being built is reported as misuse (the control side asked
// for it), not returned.
#ifndef ZYNIMMQXRBASESERVICES_HOST_STRUCTURE_OBJECT_H
#define ZYNIMMQXRBASESERVICES_HOST_STRUCTURE_OBJECT_H

#include <string>
#include <string_view>
#include <utility>

#include "host/control/control.h"
#include "host/control/journal.h"
#include "host/object_model/live_registry.h"
#include "platform/base_unknown.h"
#include "platform/hresult.h"
#include "platform/zyn_collections.h"

namespace zynhost {

// Turns on or off the null answer of `implementation`'s component for `iid`.
void SetNullAnswer(const ZYNBaseUnknown* implementation, const IID& iid, bool on);
// Forgets every null answer.
void ClearNullAnswers();
// `status` as a query of `object` for `iid` gave it, or S_OK with *itf
// released and null when the control side asked for a null answer.
HRESULT ApplyNullAnswer(const ZYNBaseUnknown& object, const IID& iid, HRESULT status, void** itf);

template <class Itf>
class StructureObject : public Itf {
 public:
  using Itf::QueryInterface;
  HRESULT QueryInterface(const IID& iid, void** object) override {
    return ApplyNullAnswer(*this, iid, Itf::QueryInterface(iid, object), object);
  }

 protected:
  StructureObject() = default;
  ~StructureObject() override = default;
};

class NavigatorNode : public JournalSelfNamed {
 public:
  NavigatorNode() = default;
  NavigatorNode(const NavigatorNode&) = delete;
  NavigatorNode& operator=(const NavigatorNode&) = delete;
  virtual ~NavigatorNode() = default;

  // How the journal names the node.
  virtual const std::string& NodeName() const = 0;
  const std::string& JournalOwnName() const final { return NodeName(); }
  // The value of the attribute `name`, or null when the node has none.
  virtual const std::string* Attribute(std::string_view name) const = 0;
  // Appends a handle on each child (its implementation object), in order.
  virtual void AppendChildren(ZYNListValZYNBaseUnknown_var& children) const = 0;
};

// The journal's name for `node`: the name the control side gave its object,
// else the node's own name.
std::string JournalNodeName(const NavigatorNode& node);

// Binds a new `Ext(arguments...)` to `implementation`'s component as its
// interface `Itf`, and returns it (borrowed: the component holds it).
template <class Ext, class Itf, class... Args>
Ext* BindNew(ZYNBaseUnknown* implementation, Args&&... arguments) {
  auto* extension = new Ext(std::forward<Args>(arguments)...);
  if (extension == nullptr)
    Misuse("no memory for a " + ClassNameOf(*implementation) + " extension");
  control::BindExtension(implementation, extension, Itf::ClassId(), static_cast<Itf*>(extension));
  extension->Release();  // the binding handed the creator's reference to the component
  return extension;
}

// Gives `implementation` the attribute and children interfaces of `node`.
void BindNavigatorNode(ZYNBaseUnknown* implementation, const NavigatorNode& node);

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_STRUCTURE_OBJECT_H
