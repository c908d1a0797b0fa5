// platform/navigator_tree.h - the navigator's trees: attributes, navigation, occurrences, UI nodes
// and containers.
//
// A navigator tree (ZYNIQXRNavTOS) shows product structures as a tree of
// occurrences, one per instance path from a root reference. For a PLM
// component the tree gives a navigate object: an instance's answers
// ZYNIImmInstanceNavigate, a reference's ZYNIImmReferenceNavigate, and both
// list the component's occurrences in the tree. An occurrence knows its parent
// occurrence (ZYNIImmOccurrenceNavigate) and, when the tree shows it, its node
// in the navigator's UI tree (ZYNIImmUITreeNode). A component that lies in a
// navigator container answers ZYNIImmContainedObject. Any object of the tree
// may answer ZYNIQXRNavObjAttrRead (its navigator attributes) and
// ZYNINavigateObject (its children, level by level).
//
// What an operation puts into an out-pointer or a list carries one reference
// for the caller; a list of pointers does not release what it holds. A handle
// returned by value holds its own reference.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_NAVIGATOR_TREE_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_NAVIGATOR_TREE_H

#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/host_export.h"
#include "platform/hresult.h"
#include "platform/zyn_collections.h"
#include "platform/zyn_string.h"
#include "platform/zyn_unicode_string.h"

extern ZYNHOST_API const IID IID_ZYNIQXRNavObjAttrRead;
extern ZYNHOST_API const IID IID_ZYNINavigateObject;
extern ZYNHOST_API const IID IID_ZYNIQXRNavTOS;
extern ZYNHOST_API const IID IID_ZYNIImmInstanceNavigate;
extern ZYNHOST_API const IID IID_ZYNIImmReferenceNavigate;
extern ZYNHOST_API const IID IID_ZYNIImmOccurrenceNavigate;
extern ZYNHOST_API const IID IID_ZYNIImmUITreeNode;
extern ZYNHOST_API const IID IID_ZYNIImmContainedObject;
extern ZYNHOST_API const IID IID_ZYNIImmNavigateFactory;

// The navigator attributes of an object.
class ZYNHOST_API ZYNIQXRNavObjAttrRead : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIQXRNavObjAttrRead; }

  // The value of the attribute `name` into `value`: S_OK. E_FAIL, `value`
  // untouched, when the object has no such attribute.
  virtual HRESULT GetAttrValue(const ZYNString& name, ZYNUnicodeString& value) = 0;
};

// The children of an object in the navigator.
class ZYNHOST_API ZYNINavigateObject : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNINavigateObject; }

  // A newly allocated list of handles on the object's children, in order
  // (possibly empty), which the caller deletes; or null.
  virtual ZYNListValZYNBaseUnknown_var* GetChildNodes() = 0;
};

class ZYNIImmOccurrenceNavigate;

// A list of occurrence pointers, read as the pointer collection it is built on
// (position i holds a ZYNIImmOccurrenceNavigate* as void*). It does not own them.
class ZYNHOST_API ZYNListPtrZYNIImmOccurrenceNavigate : public ZYNRawCollPV {
 public:
  explicit ZYNListPtrZYNIImmOccurrenceNavigate(int initialSize = 0);
  ZYNListPtrZYNIImmOccurrenceNavigate(const ZYNListPtrZYNIImmOccurrenceNavigate& other);
  ZYNListPtrZYNIImmOccurrenceNavigate& operator=(const ZYNListPtrZYNIImmOccurrenceNavigate& other);
  ~ZYNListPtrZYNIImmOccurrenceNavigate() override;
};

// A navigator tree.
class ZYNHOST_API ZYNIQXRNavTOS : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIQXRNavTOS; }

  // Fills `navigate` (which should hold null) with the navigate object of the
  // PLM component `object` in this tree, carrying one reference for the
  // caller: S_OK. An object the tree does not show gives E_FAIL and nothing;
  // a null object E_INVALIDARG.
  virtual HRESULT GetNavigateObject(ZYNBaseUnknown* object, ZYNBaseUnknown*& navigate) = 0;
};

// The navigate object of an instance.
class ZYNHOST_API ZYNIImmInstanceNavigate : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIImmInstanceNavigate; }

  // Appends every occurrence of the instance in the tree, in tree order: S_OK.
  virtual HRESULT GetOccurrences(ZYNListPtrZYNIImmOccurrenceNavigate& occurrences) = 0;
};

// The navigate object of a reference.
class ZYNHOST_API ZYNIImmReferenceNavigate : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIImmReferenceNavigate; }

  // Appends every occurrence of the reference in the tree, in tree order: S_OK.
  virtual HRESULT GetOccurrences(ZYNListPtrZYNIImmOccurrenceNavigate& occurrences) = 0;
};

// An occurrence of a navigator tree.
class ZYNHOST_API ZYNIImmOccurrenceNavigate : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIImmOccurrenceNavigate; }

  // Fills `parent` with the parent occurrence, carrying one reference for the
  // caller: S_OK. At the top it sets `parent` to null and gives S_FALSE.
  virtual HRESULT GetParentOccurrence(ZYNIImmOccurrenceNavigate*& parent) = 0;
};

class ZYNIImmUITreeNode;
// NOLINTBEGIN(readability-identifier-naming): the platform's handle names.
using ZYNIImmUITreeNode_var = ZYNTypedVar<ZYNIImmUITreeNode>;
// NOLINTEND(readability-identifier-naming)

// A node of the navigator's UI tree.
class ZYNHOST_API ZYNIImmUITreeNode : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIImmUITreeNode; }

  // The parent node, null at the top.
  virtual ZYNIImmUITreeNode_var GetParentNode() = 0;
};

// A component that lies in a navigator container.
class ZYNHOST_API ZYNIImmContainedObject : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIImmContainedObject; }

  // Fills `container` with the container (a navigator tree), carrying one
  // reference for the caller: S_OK. With no container left it sets
  // `container` to null and gives S_FALSE.
  virtual HRESULT GetContainer(ZYNBaseUnknown*& container) = 0;
};

// The navigate factory of a PLM type, registered for the type under
// "NavigateFactory": it makes the navigate objects of that type's components.
class ZYNHOST_API ZYNIImmNavigateFactory : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIImmNavigateFactory; }

  // As ZYNIQXRNavTOS::GetNavigateObject in `tree`, for a component of the
  // factory's type; a component of another type gives E_INVALIDARG.
  virtual HRESULT CreateNavigateObject(ZYNIQXRNavTOS* tree, ZYNBaseUnknown* object,
                                       ZYNBaseUnknown*& navigate) = 0;
};

// NOLINTBEGIN(readability-identifier-naming): the platform's handle names.
using ZYNIQXRNavObjAttrRead_var = ZYNTypedVar<ZYNIQXRNavObjAttrRead>;
using ZYNINavigateObject_var = ZYNTypedVar<ZYNINavigateObject>;
using ZYNIQXRNavTOS_var = ZYNTypedVar<ZYNIQXRNavTOS>;
using ZYNIImmInstanceNavigate_var = ZYNTypedVar<ZYNIImmInstanceNavigate>;
using ZYNIImmReferenceNavigate_var = ZYNTypedVar<ZYNIImmReferenceNavigate>;
using ZYNIImmOccurrenceNavigate_var = ZYNTypedVar<ZYNIImmOccurrenceNavigate>;
using ZYNIImmContainedObject_var = ZYNTypedVar<ZYNIImmContainedObject>;
using ZYNIImmNavigateFactory_var = ZYNTypedVar<ZYNIImmNavigateFactory>;
// NOLINTEND(readability-identifier-naming)

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_NAVIGATOR_TREE_H
