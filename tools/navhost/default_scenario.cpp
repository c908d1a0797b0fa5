// tools/navhost/default_scenario.cpp - the embedded default scenario: a short tour of the library.
#include "tools/navhost/default_scenario.h"

namespace navhost {

const char* DefaultScenario() {
  return R"json({
  "description": "a short tour: option switches, background colours, an attribute list round trip",
  "settings": {
    "QXRNavigator": {"BackgroundColor": [30, 60, 90]},
    "TNBNavigator": null
  },
  "steps": [
    {"verb": "option", "name": "wed_zoomcmd", "expect": {"active": true}},
    {"verb": "option", "name": "PLM_UserColumn", "expect": {"active": false}},
    {"verb": "nav-color", "expect": {"hex": "#1E3C5A"}},
    {"verb": "examine-color", "note": "not stored: the default 99, 99, 99",
     "expect": {"hex": "#636363"}},
    {"verb": "tnb-color", "note": "no TNBNavigator repository: the navigator's colour",
     "expect": {"hex": "#1E3C5A"}},
    {"verb": "set-list", "repo": "Columns", "keys": ["Table", "Parts"],
     "values": ["Name", "Revision", "Owner"], "expect": {"status": "S_OK"}},
    {"verb": "get-list", "repo": "Columns", "keys": ["Table", "Parts"],
     "expect": {"status": "S_OK", "values": ["Name", "Revision", "Owner"]}},
    {"verb": "get-list", "repo": "Columns", "keys": ["Table"],
     "note": "a key needs at least two parts", "expect": {"status": "E_INVALIDARG"}},
    {"verb": "record-level", "expect": {"level": 1}}
  ]
})json";
}

}  // namespace navhost
