// tools/navhost/frame_state.h - the application frame of a run, shared by the "frame" section and
// the frame verbs.
//
// It owns the host's frame scene and the names of what the scene made. At
// teardown it first ends the navigator's editor selection when a step made
// one (so that no close callback outlives its editor), then gives the scene
// up, which leaves the frame with no current editor, layout or window.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_FRAME_STATE_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_FRAME_STATE_H

#include <map>
#include <memory>
#include <string>

#include "host/frame/frame_scene.h"
#include "tools/navhost/run_context.h"

namespace navhost {

class FrameState final : public RunState {
 public:
  FrameState() : scene(std::make_unique<zynhost::scene::FrameScene>()) {}
  ~FrameState() override;

  std::unique_ptr<zynhost::scene::FrameScene> scene;
  std::map<std::string, ZYNFrmEditor*> editors;
  std::map<std::string, ZYNFrmWindow*> windows;
  std::map<std::string, ZYN3DNFrmWindow*> navigatorWindows;
  // Cross-highlight adapters by name, each with the editor of its component.
  std::map<std::string, ZYNFrmEditor*> adapterEditors;
  // The object each adapter was bound into ("in"), by adapter name.
  std::map<std::string, std::string> adapterIn;
  ZYNFrmLayout* layout = nullptr;
  bool editorSelected = false;  // a step called SetSelectedEditor
};

FrameState& Frame(RunContext& context);

// The objects named in `names` (all bound), top first.
zynhost::scene::Elements Elements(const nlohmann::ordered_json& names, const RunContext& context);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_FRAME_STATE_H
