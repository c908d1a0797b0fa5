// navigation/path_inclusion.cpp - whether a path lies inside a root path, with its trace.
//
// The root path is the beginning of the other path when their elements agree
// pair by pair from the top, a leading document element being passed over on
// either side. Every call writes one trace entry, one exit and, between them,
// either the invalid-argument line alone or the two size lines and exactly
// one verdict. With the trace off, the trace calls format nothing.
//
// When both arguments are the same path, its one walk cannot serve as two:
// the root side then walks a copy of it, destroyed before the call returns,
// so that a path includes itself as any equal path would.
#include "public/qxr_nav_utilities.h"

#include "platform/frame_interfaces.h"
#include "platform/nav_trace.h"
#include "platform/path_element.h"

namespace {

constexpr const char* kFunction = "ZYNQXRNavUtilities::IsPathIncludedIn";

// The walk of two distinct paths, both with elements: the tops agree (a
// leading document passed over on each side), then every further element of
// the root agrees with the path's element at the same position.
HRESULT CompareFromTop(ZYNPathElement& root, ZYNPathElement& path) {
  root.InitToTopElement();
  path.InitToTopElement();
  ZYNBaseUnknown* pathElement = path.NextChildElement();
  ZYNBaseUnknown* rootElement = root.NextChildElement();

  // A leading document is passed over, on each side independently.
  ZYNIDocumentEdit_var document(pathElement);
  if (document.Get() != nullptr) pathElement = path.NextChildElement();
  document = rootElement;
  if (document.Get() != nullptr) rootElement = root.NextChildElement();

  if (pathElement == nullptr || rootElement == nullptr) {
    ZYNQXRNavUtilitiesTrace::WifTrace("   one element is NULL");
    return E_FAIL;
  }
  if (rootElement->IsEqual(pathElement) == 0) {
    ZYNQXRNavUtilitiesTrace::WifTrace("    Root Not Equal!");
    return E_FAIL;
  }

  int position = 1;
  for (rootElement = root.NextChildElement(); rootElement != nullptr;
       rootElement = root.NextChildElement()) {
    ++position;
    pathElement = path.NextChildElement();
    if (pathElement == nullptr || rootElement->IsEqual(pathElement) == 0) {
      ZYNQXRNavUtilitiesTrace::WifTraceVal("    Indice of diff. Elem = ", position);
      return E_FAIL;
    }
  }
  ZYNQXRNavUtilitiesTrace::WifTrace("    Result is OK!!");
  return S_OK;
}

// The test with its trace lines: invalid arguments, else the two sizes and
// the walk, on a copy of the root when both arguments are one path.
HRESULT IncludedIn(ZYNPathElement* root, ZYNPathElement* path) {
  if (root == nullptr || path == nullptr || path->GetSize() <= 0 || root->GetSize() <= 0) {
    ZYNQXRNavUtilitiesTrace::WifTrace("  INVALID Argument!!");
    return E_INVALIDARG;
  }
  ZYNQXRNavUtilitiesTrace::WifTraceVal("   Nb Elem of Root Path    = ", root->GetSize());
  ZYNQXRNavUtilitiesTrace::WifTraceVal("   Nb Elem of Path to check= ", path->GetSize());
  if (root != path) return CompareFromTop(*root, *path);
  ZYNPathElement rootCopy(*root);
  return CompareFromTop(rootCopy, *path);
}

}  // namespace

HRESULT ZYNQXRNavUtilities::IsPathIncludedIn(ZYNPathElement*& rootPath,
                                             ZYNPathElement*& pathToCheck) {
  ZYNQXRNavUtilitiesTrace::WifTraceIN(kFunction);
  const HRESULT result = IncludedIn(rootPath, pathToCheck);
  ZYNQXRNavUtilitiesTrace::WifTraceOUT(kFunction);
  return result;
}
