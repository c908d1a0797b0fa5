// host/session/plm_session_access.h - what the host's PLM session shares between its platform side
// and its control side.
//
// PLM identifiers are the object serials of the components they name: every
// component has one from its creation, and no two objects of a process ever
// share one, so an identifier of a component that is gone names nothing
// rather than another object. The session serves the product structure of the
// one live session scene (host/session/session_scene.h); the helpers resolve
// identifiers in it, record their loads into it and ask it how GetRoots is
// steered. Without a session scene no identifier names an object. Everything
// here is used from one thread at a time.
#ifndef ZYNIMMQXRBASESERVICES_HOST_PLM_SESSION_ACCESS_H
#define ZYNIMMQXRBASESERVICES_HOST_PLM_SESSION_ACCESS_H

#include <cstddef>
#include <string>
#include <vector>

#include "host/session/session_scene.h"
#include "platform/plm_id.h"
#include "platform/zyn_collections.h"

namespace zynhost {

class PLMComponent;

struct PLMIDAccess {
  static ZYNPLMID Make(unsigned long long key) {
    ZYNPLMID id;
    id.key_ = key;
    return id;
  }
  static unsigned long long Key(const ZYNPLMID& id) { return id.key_; }
};

namespace session {

// Where a prepared load was recorded: the session scene (by serial) and the
// position of its record there.
struct Ticket {
  unsigned long long scene = 0;  // 0: recorded nowhere
  std::size_t index = 0;
};

// The component `id` names in the structure the session scene serves, or null.
PLMComponent* Resolve(const ZYNPLMID& id);
// Records a prepared load in the session scene.
Ticket RecordPrepared(scene::LoadRecord record);
// Completes the record of `ticket` with what its commit loaded, if that scene
// still serves.
void RecordCommitted(const Ticket& ticket, std::vector<std::string> loaded,
                     std::vector<std::string> roots);
// When the session scene steers GetRoots: appends its roots, sets `status`
// and returns true.
bool SteeredRoots(HRESULT& status, ZYNListValZYNBaseUnknown_var& roots);

}  // namespace session

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_PLM_SESSION_ACCESS_H
