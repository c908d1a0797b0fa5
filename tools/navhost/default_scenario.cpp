// tools/navhost/default_scenario.cpp - the embedded default scenario: a short tour of the library
// on a small car.
#include "tools/navhost/default_scenario.h"

namespace navhost {

// Returns one fixed JSON text that first declares settings, a structure and a frame, then lists
// steps that use those by name, each with the result it must give. The text is a string literal,
// so the pointer stays valid for the whole run and the caller must not free it.
const char* DefaultScenario() {
  // Declarations and expectations have to change together. The background colour 30, 60, 90 is
  // what nav-color expects as #1E3C5A, since those are 1E, 3C and 5A in hexadecimal; the root mark
  // on Body is behind the expected /Car/Body.1; and get-list expects the values that set-list gave
  // just before under the same keys, so their order matters.
  return R"json({
  "description": "a short tour of the library on a small car whose axles and wheels are shared parts",
  "settings": {
    "QXRNavigator": {"BackgroundColor": [30, 60, 90]}
  },
  "structure": {
    "references": {
      "Car": ["Axle", "Axle", "Body"],
      "Axle": ["Wheel", "Wheel"],
      "Body": {"root": true, "children": ["Door", "Door"]},
      "Wheel": {"type": "Part"},
      "Door": {"type": "Part"}
    },
    "trees": {"Tree": {"open": ["Car"]}},
    "sets": {"Shown": ["Car"]}
  },
  "frame": {
    "objects": ["Session"],
    "editors": {"Main": {"path": ["Session", "/Car"]}},
    "windows": {"Nav": {"editor": "Main", "navigator": true, "root": "Shown"}},
    "adapters": {"Highlighter": {"editor": "Main"}},
    "current": {"editor": "Main", "navigator": "Nav"}
  },
  "steps": [
    {"verb": "highlight", "adapter": "Highlighter", "objects": ["Wheel"],
     "note": "the platform asks to highlight the wheel: every occurrence lights up",
     "expect": {"status": "S_OK"}},
    {"verb": "highlight", "adapter": "Highlighter", "objects": ["Axle.2", "Door.1"],
     "expect": {"status": "S_OK"}},
    {"verb": "plm-roots", "node": "/Car", "expect": {"roots": ["/Car/Body.1"]}},
    {"verb": "filtered-root", "expect": {"status": "S_OK", "root": "/Car/Body.1"}},
    {"verb": "root-path", "expect": {"status": "S_OK", "path": ["Session", "/Car"]}},
    {"verb": "open", "object": "Axle", "filter": {"depth": 1},
     "note": "open the axle through a query filter, one level deep",
     "expect": {"status": "S_OK", "load": {"loaded": ["Axle", "Wheel.1", "Wheel", "Wheel.2"]}}},
    {"verb": "opened-element", "expect": {"status": "S_OK", "element": "Axle"}},
    {"verb": "set-list", "repo": "Columns", "keys": ["Table", "Parts"],
     "values": ["Name", "Revision"], "expect": {"status": "S_OK"}},
    {"verb": "get-list", "repo": "Columns", "keys": ["Table", "Parts"],
     "expect": {"status": "S_OK", "values": ["Name", "Revision"]}},
    {"verb": "nav-color", "expect": {"hex": "#1E3C5A"}},
    {"verb": "option", "name": "wed_zoomcmd", "expect": {"active": true}}
  ]
}
)json";
}

}  // namespace navhost
