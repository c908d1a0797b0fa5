// platform/path_element.h - the platform's path: an ordered chain of objects from a top object down
// to a leaf.
//
// A path holds one reference on each of its elements and gives them out
// borrowed. It is a base object (allocated with its class allocator, started
// with one reference and given up with Release) and a value too: a path may
// live on the stack or inside another object, and copying or assigning one
// copies its elements (each copy holding references of its own).
//
// A path has two walks: InitToTopElement then NextChildElement gives the top
// element first, then each element towards the leaf, then null;
// InitToLeafElement then NextFatherElement gives the leaf first, then each
// element towards the top, then null. The two walks move independently. A new
// path, a copy, an assigned path and a path whose chain was changed have both
// walks at their start. Positions are 1-based, counted from the top.
//
// The virtual operations keep the platform's slot order after the seventeen of
// the base; a class derived from this one appends its own after them. The
// class allocator never throws: it gives null when the memory cannot be had,
// and every form goes through the base object's allocator, so that the host's
// fault injection and quarantine apply to paths as to any base object.
// A path is used from one thread at a time.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_PATH_ELEMENT_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_PATH_ELEMENT_H

#include <cstddef>

#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/host_export.h"
#include "platform/hresult.h"

// A path that also records positions; this host has none, so the safe casts
// to it give null.
class ZYNPathElementWithPositions;

namespace zynhost {
// The host's chain of a path's elements, each with a reference of its own.
class PathChain;
}  // namespace zynhost

class ZYNHOST_API ZYNPathElement : public ZYNBaseUnknown {
 public:
  // A path holding `object` alone, or an empty path for null.
  explicit ZYNPathElement(const ZYNBaseUnknown* object = nullptr);
  ZYNPathElement(const ZYNPathElement& other);
  ZYNPathElement& operator=(const ZYNPathElement& other);
  // Public, unlike other base objects': a path is also a value. A path made
  // with new is still given up with Release.
  ~ZYNPathElement() override;

  // --- Overrides of the base ------------------------------------------------
  unsigned int AddRef() override;
  unsigned int Release() override;
  const ZYNMetaClass* GetMetaObject() const override;
  const char* IsA() const override;
  int IsAKindOf(const char* className) const override;

  // --- The path's own virtual operations, in slot order --------------------
  // Non-zero when both paths have as many elements and each pair stands for
  // the same object (IsEqual).
  virtual int operator==(const ZYNPathElement& other) const;
  // A new path with the same elements and one reference for the caller, or
  // null when it cannot be allocated.
  virtual ZYNPathElement* Clone() const;
  // Places `object` above the current top. `context` is not used. S_OK, or
  // E_INVALIDARG for a null object.
  virtual HRESULT AddFatherElement(const ZYNBaseUnknown* object, const ZYNBaseUnknown* context);
  // Places `object` below the current leaf. S_OK, or E_INVALIDARG for null.
  virtual HRESULT AddChildElement(const ZYNBaseUnknown* object, const ZYNBaseUnknown* context);
  // Replaces the leaf by `object`, a brother under the same father (on an
  // empty path: makes it the only element). S_OK, or E_INVALIDARG for null.
  virtual HRESULT AddBrotherElement(const ZYNBaseUnknown* object, const ZYNBaseUnknown* context);
  // Cuts the path above the first element that stands for `object`: that
  // element and every element below it go. S_OK, or S_FALSE when no element
  // stands for it (E_INVALIDARG for null).
  virtual HRESULT RemoveElement(const ZYNBaseUnknown* object);
  // A new path of the elements from position `from` to `to` inclusive, with
  // one reference for the caller; null when the range is not within 1..size.
  virtual ZYNPathElement* GetSubPath(int from, int to) const;
  // The position of the first element that stands for `object`, or 0.
  virtual int FindElement(const ZYNBaseUnknown* object) const;
  // The first element, from the search offset towards the leaf, whose class
  // is `className` or derives from it; borrowed, or null.
  virtual ZYNBaseUnknown* Search(const char* className) const;
  // Where Search starts: a position (values below 1 are taken as 1).
  virtual void SetOffsetForSearch(int position);
  // The object in whose context the path was built; the path holds a
  // reference on it. Null clears it.
  virtual void SetInteractiveContext(ZYNBaseUnknown* context);
  virtual ZYNBaseUnknown* GetInteractiveContext() const;
  // This path as a path with positions, or null (always null in this host).
  virtual const ZYNPathElementWithPositions* SafeCastToPathElementWithPositions() const;
  virtual ZYNPathElementWithPositions* SafeCastToPathElementWithPositions();
  // The first element, from the top, whose component offers the interface
  // `iid`; borrowed, or null.
  virtual ZYNBaseUnknown* FindObject(const IID& iid) const;
  // Removes the leaf. S_OK, or S_FALSE on an empty path.
  virtual HRESULT RemoveChildElement();

  // --- Size and walks -------------------------------------------------------
  int GetSize() const;
  void InitToTopElement();
  ZYNBaseUnknown* NextChildElement();
  void InitToLeafElement();
  ZYNBaseUnknown* NextFatherElement();

  static const ZYNMetaClass* MetaObject();

  // --- Class allocator: null on failure, never throws ----------------------
  static void* operator new(std::size_t size) noexcept;
  // The form a derived class of the navigator is allocated with; the three
  // extra arguments are not used.
  static void* operator new(std::size_t size, void* where, void* data, int flags) noexcept;
  static void operator delete(void* memory, void* where, void* data, int flags) noexcept;
  static void operator delete(void* memory) noexcept;

 private:
  // The chain of elements, top first, kept by the host in the room below: up
  // to the usual depth of a navigator tree in place, so that a path and its
  // chain are one block, a longer chain on the heap.
  zynhost::PathChain& Chain() noexcept;
  const zynhost::PathChain& Chain() const noexcept;
  void RestartWalks();

  // Sixteen elements in place, the chain's pointer to them and its two counts.
  static constexpr std::size_t kChainRoom = 18 * sizeof(void*);

  // The walks' places come first, beside the object's header and the
  // chain's pointer and counts, so that a walk's step reads one cache line.
  std::size_t nextChild_ = 0;   // index the top-down walk gives next
  std::size_t fatherLeft_ = 0;  // elements the leaf-up walk has still to give
  alignas(void*) std::byte chain_[kChainRoom];
  ZYNBaseUnknown_var context_;
  int searchOffset_ = 1;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_PATH_ELEMENT_H
