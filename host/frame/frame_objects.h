// host/frame/frame_objects.h - the host's own objects behind the frame interfaces, as scenes build
// them.
//
// A NamedObject is a plain object with a name (an element of paths, a root);
// a FrameDocument is a document that answers ZYNIDocumentEdit with its
// document path; an EditorSide is the ZYNIEditor extension of a component;
// WindowOptions is the ZYNIImmNav3DWindowOptions extension of a window. Each
// interface operation journals itself as "Interface::Operation".
#ifndef ZYNIMMQXRBASESERVICES_HOST_FRAME_OBJECTS_H
#define ZYNIMMQXRBASESERVICES_HOST_FRAME_OBJECTS_H

#include <string>
#include <utility>

#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/frame.h"
#include "platform/frame_interfaces.h"
#include "platform/path_element.h"

namespace zynhost {

class NamedObject : public ZYNBaseUnknown {
 public:
  explicit NamedObject(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

 protected:
  ~NamedObject() override = default;

 private:
  std::string name_;
};

class FrameDocument final : public ZYNIDocumentEdit {
 public:
  explicit FrameDocument(std::string name);
  ZYNPathElement GetDocumentPath() override;

  const std::string& Name() const { return name_; }
  ZYNPathElement& DocumentPath() { return documentPath_; }

 private:
  ~FrameDocument() override = default;

  std::string name_;
  ZYNPathElement documentPath_;
};

class EditorSide final : public ZYNIEditor {
 public:
  explicit EditorSide(ZYNFrmEditor* editor) : editor_(editor) {}
  ZYNFrmEditor* GetFrmEditor() override;

 private:
  ~EditorSide() override = default;

  ZYNBaseUnknown_var editor_;
};

class WindowOptions final : public ZYNIImmNav3DWindowOptions {
 public:
  explicit WindowOptions(int accepted) : accepted_(accepted) {}
  int IsRootPathAccepted() override;
  void SetAccepted(int accepted) { accepted_ = accepted; }

 private:
  ~WindowOptions() override = default;

  int accepted_;
};

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_FRAME_OBJECTS_H
