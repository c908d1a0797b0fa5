// tests/navhost/value_checks_test.cpp - what check says of a bad value in a section or in a
// verb's arguments: one error at the value's JSON pointer, naming what was expected.
//
// The scenarios are checked in this process, through navhost's own check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/host_test.h"
#include "tools/navhost/registry.h"
#include "tools/navhost/scenario.h"

namespace zyntest {
namespace {

using ValueChecksTest = HostTest;

// What check says of the scenario `text`, one diagnostic a line.
std::string Checked(const std::string& text) {
  navhost::Json scenario;
  navhost::Diagnostics diagnostics;
  if (!navhost::ParseScenario(text, scenario, diagnostics)) return diagnostics.Format("scenario");
  navhost::CheckScenario(scenario, navhost::Registry::Get(), diagnostics);
  return diagnostics.Format("scenario");
}

struct BadValue {
  const char* name;
  const char* scenario;
  const char* said;  // "at POINTER...: MESSAGE"; "" for a value check takes (null included)
};

TEST_F(ValueChecksTest, ABadValueOfASectionIsNamedAtItsPointer) {
  const BadValue rows[] = {
      {"an empty object name", R"({"frame": {"objects": ["S", ""]}})",
       "at /frame/objects/1: a name cannot be empty"},
      {"a name taken twice", R"({"frame": {"objects": ["S", "S"]}})",
       R"~(at /frame/objects/1: the name "S" is already taken)~"},
      {"a group that is no object", R"({"frame": {"editors": ["E"]}})",
       "at /frame/editors: expected an object of names, got an array"},
      {"an editor's path that is no array",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": 5}}}})",
       "at /frame/editors/E/path: expected a path (an array of names), got a number"},
      {"an editor's path through an unknown object",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["Nope"]}}}})",
       R"~(at /frame/editors/E/path/0: unknown object name "Nope")~"},
      {"a selection that is no array",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"], "selection": "S"}}}})",
       "at /frame/editors/E/selection: expected an array of paths or names, got a string"},
      {"a selection set that is no boolean",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"], "selectionSet": 1}}}})",
       "at /frame/editors/E/selectionSet: expected true or false"},
      {"a navigator mark that is no boolean",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W": {"editor": "E", "navigator": 1}}}})",
       "at /frame/windows/W/navigator: expected true or false"},
      {"two adapters in one tree",
       R"({"structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"]}}},
        "frame": {"objects": ["S"], "editors": {"E": {"path": ["S", "/Car"]}}, "adapters": {"A": {"editor": "E", "in": "T"}, "B": {"editor": "E", "in": "T"}}}})",
       R"~(at /frame/adapters/B/in: "T" already holds an adapter)~"},
      {"a live preview that is no boolean", R"({"frame": {"livePreview": "yes"}})",
       "at /frame/livePreview: expected true or false"},
      {"references that are no object", R"({"structure": {"references": ["Car"]}})",
       "at /structure/references: expected an object of references, got an array"},
      {"a reference that is neither object nor array",
       R"({"structure": {"references": {"Car": 5}}})",
       "at /structure/references/Car: expected a reference (an object) or its children (an array), "
       "got a number"},
      {"children that are no array", R"({"structure": {"references": {"Car": {"children": 5}}}})",
       "at /structure/references/Car/children: expected an array of children, got a number"},
      {"an instance without its reference",
       R"({"structure": {"references": {"Car": [{"name": "W"}]}}})",
       R"~(at /structure/references/Car/0: an instance names its reference in "of")~"},
      {"an instance of a bad name",
       R"({"structure": {"references": {"Car": [{"of": "Car", "name": "a/b"}]}}})",
       "at /structure/references/Car/0/name: an instance's name is not empty and holds no '/' or "
       "':'"},
      {"a child that is neither name nor object", R"({"structure": {"references": {"Car": [5]}}})",
       "at /structure/references/Car/0: expected a reference's name or an instance (an object), "
       "got a number"},
      {"a reference of a bad name", R"({"structure": {"references": {"a:b": []}}})",
       "at /structure/references/a:b: a reference's name is not empty and holds no '/' or ':'"},
      {"trees that are no object", R"({"structure": {"references": {"Car": []}, "trees": ["T"]}})",
       "at /structure/trees: expected an object of trees, got an array"},
      {"an empty folder name",
       R"({"structure": {"references": {"Car": []}, "trees": {"T": {"folders": [""], "open": ["Car"]}}}})",
       "at /structure/trees/T/folders/0: a name cannot be empty"},
      {"sets that are no object", R"({"structure": {"references": {"Car": []}, "sets": ["S"]}})",
       "at /structure/sets: expected an object of component sets, got an array"},
      {"a set that is no array",
       R"({"structure": {"references": {"Car": []}, "sets": {"S": "Car"}}})",
       "at /structure/sets/S: expected an array of components (null allowed), got a string"},
      {"settings that are no object", R"({"settings": ["R"]})",
       "at /settings: expected an object of repositories, got an array"},
      {"a repository that is no object", R"({"preferences": {"P": "x"}})",
       "at /preferences/P: expected an object of attributes, or null for a missing repository, got "
       "a string"},
      {"an attribute without a name", R"({"settings": {"R": {"": "x"}}})",
       "at /settings/R/: an attribute needs a name"},
      {"a repository of no name", R"({"settings": {"a/b": {}}})",
       R"(at /settings/a~1b: "a/b" names no repository)"},
      {"a window's accepted root path that is no integer",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W": {"editor": "E", "rootPathAccepted": "yes"}}}})",
       "at /frame/windows/W/rootPathAccepted: expected an integer that fits an int, got a string"},
      {"a tree opening an unknown reference",
       R"({"structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Cat"]}}}})",
       R"(at /structure/trees/T/open/0: unknown reference "Cat" (did you mean "Car"?))"},
      {"a tree whose uiNodes is no boolean",
       R"({"structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"], "uiNodes": 1}}}})",
       "at /structure/trees/T/uiNodes: expected true or false, got a number"},
      {"an editor that is no object", R"({"frame": {"objects": ["S"], "editors": {"E": 5}}})",
       "at /frame/editors/E: expected an object, got a number"},
      {"a window that is no object",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W": 5}}})",
       "at /frame/windows/W: expected an object, got a number"},
      {"a tree that is no object",
       R"({"structure": {"references": {"Car": []}, "trees": {"T": 5}}})",
       "at /structure/trees/T: expected an object, got a number"},
      {"an adapter without its editor",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "adapters": {"A": {"in": "S"}}}})",
       R"(at /frame/adapters/A: missing member "editor")"},
      {"a window's root that names nothing",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W": {"editor": "E", "navigator": true, "root": "Nope"}}}})",
       R"(at /frame/windows/W/root: unknown object name "Nope")"},
      {"a window's root that is no name",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W": {"editor": "E", "navigator": true, "root": 5}}}})",
       "at /frame/windows/W/root: expected a name (a string), got a number"},
      {"a current editor that names nothing",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W2": {"editor": "E"}}, "current": {"editor": "W"}}})",
       R"(at /frame/current/editor: unknown object name "W")"},
      {"a current window that is an editor",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W2": {"editor": "E"}}, "current": {"window": "E"}}})",
       R"(at /frame/current/window: "E" is an editor, expected a window or a window3d)"},
      {"a current navigator that is a plain window",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W2": {"editor": "E"}}, "current": {"navigator": "W2"}}})",
       R"(at /frame/current/navigator: "W2" is a window, expected a window3d)"},
      {"an adapter in an editor",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W2": {"editor": "E"}}, "adapters": {"A": {"editor": "E", "in": "E"}}}})",
       R"(at /frame/adapters/A/in: "E" is an editor, expected an object or a tree)"},
      {"an adapter of an unknown editor",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W2": {"editor": "E"}}, "adapters": {"A": {"editor": "W"}}}})",
       R"(at /frame/adapters/A/editor: unknown object name "W")"},
      {"a window of an object",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W": {"editor": "S"}}}})",
       R"(at /frame/windows/W/editor: "S" is an object, expected an editor)"},
      {"a document path holding a number",
       R"({"frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W2": {"editor": "E"}}, "documents": {"D": ["S", 5]}}})",
       R"(at /frame/documents/D/1: expected a name (a string), got a number)"},
      {"null for a window's editor and root",
       R"({"structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"]}}, "sets": {"Some": ["Car", null]}}, "frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W": {"editor": null, "navigator": true, "root": null}}}})",
       ""},
      {"null for the current editor, window and navigator",
       R"({"structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"]}}, "sets": {"Some": ["Car", null]}}, "frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "windows": {"W": {"editor": "E"}}, "current": {"editor": null, "window": null, "navigator": null}}})",
       ""},
      {"null for an adapter's editor",
       R"({"structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"]}}, "sets": {"Some": ["Car", null]}}, "frame": {"objects": ["S"], "editors": {"E": {"path": ["S"]}}, "adapters": {"A": {"editor": null}}}})",
       ""},
      {"a preference holding numbers", R"({"preferences": {"P": {"A": [1]}}})",
       R"(at /preferences/P/A: expected a text, got an array)"},
      {"an attribute of no numbers", R"({"settings": {"R": {"A": []}}})",
       R"(at /settings/R/A: expected a text or a non-empty array of integers from 0 to 4294967295, got an array)"},
      {"an attribute's number past 32 bits", R"({"settings": {"R": {"A": [4294967296]}}})",
       R"(at /settings/R/A: expected a text or a non-empty array of integers from 0 to 4294967295, got an array)"},
      {"an attribute's negative number", R"({"settings": {"R": {"A": [-1]}}})",
       R"(at /settings/R/A: expected a text or a non-empty array of integers from 0 to 4294967295, got an array)"},
      {"an attribute that is a truth value", R"({"settings": {"R": {"A": true}}})",
       R"(at /settings/R/A: expected a text or a non-empty array of integers from 0 to 4294967295, got a boolean)"},
      {"an attribute's numbers at both ends", R"({"settings": {"R": {"A": [4294967295, 0]}}})", ""},
      {"a tree named as a reference",
       R"({"structure": {"references": {"Car": []}, "trees": {"Car": {"open": ["Car"]}}}})",
       R"~(at /structure/trees/Car: the name "Car" is already taken)~"},
  };
  for (const BadValue& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Checked(row.scenario), *row.said == '\0'
                                         ? std::string()
                                         : "scenario: error: " + std::string(row.said) + "\n");
  }
}

TEST_F(ValueChecksTest, ABadArgumentOfAVerbIsNamedAtItsPointerAndOneAtItsBoundIsTaken) {
  const BadValue rows[] = {
      {"a text that is a number",
       R"({"steps": [{"verb": "get-list", "repo": 5, "keys": ["A", "B"]}]})",
       "at /steps/0/repo (step 1): expected a string, got a number"},
      {"a list of texts that is no array",
       R"({"steps": [{"verb": "get-list", "repo": "R", "keys": "A"}]})",
       "at /steps/0/keys (step 1): expected an array of strings, got a string"},
      {"a list of texts holding a number",
       R"({"steps": [{"verb": "get-list", "repo": "R", "keys": ["A", 2]}]})",
       "at /steps/0/keys/1 (step 1): expected a string, got a number"},
      {"an integer past an int", R"({"steps": [{"verb": "fail-allocation", "nth": 2147483648}]})",
       "at /steps/0/nth (step 1): expected an integer that fits an int, got a number"},
      {"an integer that is a float", R"({"steps": [{"verb": "fail-allocation", "nth": 1.5}]})",
       "at /steps/0/nth (step 1): expected an integer that fits an int, got a number"},
      {"a boolean that is a text",
       R"({"steps": [{"verb": "provider-creation", "status": "S_OK", "provider": "yes"}]})",
       "at /steps/0/provider (step 1): expected true or false, got a string"},
      {"a choice not among its choices",
       R"({"steps": [{"verb": "get-list", "repo": "R", "kind": "other", "keys": ["A", "B"]}]})",
       R"~(at /steps/0/kind (step 1): expected one of "settings", "preference")~"},
      {"a path that is no array", R"({"frame": {"objects": ["S"], "documents": {"D": "S"}}})",
       "at /frame/documents/D: expected a path (an array of names), got a string"},
      {"a flag past a byte",
       R"({"steps": [{"verb": "register-doc", "document": null, "flag": 256}]})",
       "at /steps/0/flag (step 1): expected a byte, 0 to 255"},
      {"a flag below a byte",
       R"({"steps": [{"verb": "register-doc", "document": null, "flag": -1}]})",
       "at /steps/0/flag (step 1): expected a byte, 0 to 255"},
      {"a request that is no array",
       R"({"structure": {"references": {"Car": []}, "trees": {"T": {"open": ["Car"]}}},
        "frame": {"objects": ["S"], "editors": {"E": {"path": ["S", "/Car"]}}, "adapters": {"A": {"editor": "E", "in": "T"}}},
        "steps": [{"verb": "highlight", "adapter": "A", "objects": "Car"}]})",
       "at /steps/0/objects (step 1): expected an array of names, arrays of names or nulls"},
      {"a probability past 1",
       R"({"steps": [{"verb": "fault", "operation": "ZYNRecord::GetMain", "result": 0, "probability": 1.5}]})",
       R"~(at /steps/0/probability (step 1): "probability" is the chance that a matching call fails: a number from 0 to 1)~"},
      {"a probability below 0",
       R"({"steps": [{"verb": "fault", "operation": "ZYNRecord::GetMain", "result": 0, "probability": -0.5}]})",
       R"~(at /steps/0/probability (step 1): "probability" is the chance that a matching call fails: a number from 0 to 1)~"},
      {"a seed without a probability",
       R"({"steps": [{"verb": "fault", "operation": "ZYNRecord::GetMain", "result": 0, "seed": 1}]})",
       R"~(at /steps/0/seed (step 1): a "seed" replays the draws of a "probability": give both)~"},
      {"a negative seed",
       R"({"steps": [{"verb": "fault", "operation": "ZYNRecord::GetMain", "result": 0, "probability": 0.5, "seed": -1}]})",
       R"~(at /steps/0/seed (step 1): "seed" is a non-negative integer (the one a run printed))~"},
      {"a negative skip",
       R"({"steps": [{"verb": "fault", "operation": "ZYNRecord::GetMain", "result": 0, "skip": -1}]})",
       R"~(at /steps/0/skip (step 1): "skip" is how many matching calls pass first: 0 or more)~"},
      {"both keys and parts",
       R"({"steps": [{"verb": "get-list", "repo": "R", "keys": ["A"], "parts": ["A", "B", "C"]}]})",
       R"(at /steps/0 (step 1): give either "keys" (a list of key parts) or "parts" (exactly three key parts))"},
      {"two parts", R"({"steps": [{"verb": "get-list", "repo": "R", "parts": ["A", "B"]}]})",
       "at /steps/0/parts (step 1): expected exactly three key parts, got 2"},
      {"a kind without a repository",
       R"({"steps": [{"verb": "get-list", "kind": "preference", "keys": ["A", "B"]}]})",
       R"(at /steps/0/kind (step 1): "kind" chooses the repository kind of "repo", which is missing)"},
      {"a status expected of the navigator's own level",
       R"({"steps": [{"verb": "record-level", "expect": {"status": "S_OK"}}]})",
       R"(at /steps/0/expect/status (step 1): GetRecordLevel() gives no status; give "name" for one)"},
      {"a creation status that names none",
       R"({"steps": [{"verb": "provider-creation", "status": "E_NOPE"}]})",
       "at /steps/0/status (step 1): expected a status: S_OK, S_FALSE, E_FAIL, E_INVALIDARG or "
       "0x..."},
      {"a session status that names none",
       R"({"steps": [{"verb": "session-roots", "status": "bad"}]})",
       "at /steps/0/status (step 1): expected a status: S_OK, S_FALSE, E_FAIL, E_INVALIDARG or "
       "0x..."},
      {"an open of both an object and an identificator",
       R"({"structure": {"references": {"Car": []}}, "steps": [{"verb": "open", "object": "Car", "identificator": "null"}]})",
       R"(at /steps/0 (step 1): give either "object" (what the identificator names) or "identificator" ("null", or the status its lookup fails with))"},
      {"an open of a succeeding identificator",
       R"({"steps": [{"verb": "open", "identificator": "S_OK"}]})",
       R"(at /steps/0/identificator (step 1): expected "null" or a failure status (E_FAIL, 0x8...))"},
      {"an expected number that is a text",
       R"({"steps": [{"verb": "nav-color", "expect": {"red": "x"}}]})",
       "at /steps/0/expect/red (step 1): expected a number, got a string"},
      {"an expected text that is a number",
       R"({"steps": [{"verb": "nav-color", "expect": {"hex": 1}}]})",
       "at /steps/0/expect/hex (step 1): expected a text, got a number"},
      {"an expected list of texts or nulls and an integer",
       R"({"steps": [{"verb": "register-doc", "document": null, "expect": {"registered": [1], "providers": 1.5}}]})",
       "at /steps/0/expect/registered/0 (step 1): expected a text or null, got a number\n"
       "scenario: error: at /steps/0/expect/providers (step 1): expected an integer, got a number"},
      {"an expected text or null that is a number",
       R"({"steps": [{"verb": "opened-element", "expect": {"element": 5}}]})",
       "at /steps/0/expect/element (step 1): expected a text or null, got a number"},
      {"an expected truth value inside an object",
       R"({"structure": {"references": {"Car": []}}, "steps": [{"verb": "open", "object": "Car", "expect": {"load": {"committed": 1}}}]})",
       "at /steps/0/expect/load/committed (step 1): expected true or false, got a number"},
      {"an expected object that is a number",
       R"({"structure": {"references": {"Car": []}}, "steps": [{"verb": "open", "object": "Car", "expect": {"load": 5}}]})",
       "at /steps/0/expect/load (step 1): expected an object, got a number"},
      {"an expected object or null that is null",
       R"({"structure": {"references": {"Car": []}}, "steps": [{"verb": "open", "object": "Car", "expect": {"load": null}}]})",
       ""},
      {"an integer at an int's top",
       R"({"steps": [{"verb": "fail-allocation", "nth": 2147483647}]})", ""},
      {"a flag at a byte's top",
       R"({"steps": [{"verb": "register-doc", "document": null, "flag": 255}]})", ""},
      {"a flag at a byte's bottom",
       R"({"steps": [{"verb": "register-doc", "document": null, "flag": 0}]})", ""},
      {"a probability of 1",
       R"({"steps": [{"verb": "fault", "operation": "ZYNRecord::GetMain", "result": 0, "probability": 1}]})",
       ""},
      {"a probability of 0 with its seed",
       R"({"steps": [{"verb": "fault", "operation": "ZYNRecord::GetMain", "result": 0, "probability": 0, "seed": 0}]})",
       ""},
      {"a skip of 0",
       R"({"steps": [{"verb": "fault", "operation": "ZYNRecord::GetMain", "result": 0, "skip": 0}]})",
       ""},
  };
  for (const BadValue& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Checked(row.scenario), *row.said == '\0'
                                         ? std::string()
                                         : "scenario: error: " + std::string(row.said) + "\n");
  }
}

}  // namespace
}  // namespace zyntest
