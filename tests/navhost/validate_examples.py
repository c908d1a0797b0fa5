#!/usr/bin/env python3
# tests/navhost/validate_examples.py - every example scenario validates against `navhost schema`.
#
# usage: validate_examples.py NAVHOST EXAMPLES_FOLDER
# The schema is navhost's own, made from its verb registry; each example under
# the folder must validate, and scenarios that navhost refuses for their shape
# (an unknown verb, a missing or unknown argument, a wrong type, an unknown
# section) must not. Exits 77, which ctest counts as skipped, without the
# jsonschema module.
import glob
import json
import os
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    print("jsonschema is not installed: skipped")
    sys.exit(77)

navhost, examples = sys.argv[1], sys.argv[2]
schema = json.loads(subprocess.run([navhost, "schema"], check=True, capture_output=True).stdout)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)

failed = 0
files = sorted(glob.glob(os.path.join(examples, "**", "*.json"), recursive=True))
if not files:
    print("no example found under " + examples)
    sys.exit(1)
for path in files:
    with open(path, encoding="utf-8") as text:
        errors = list(validator.iter_errors(json.load(text)))
    for error in errors:
        print("%s: %s: %s" % (path, "/" + "/".join(map(str, error.absolute_path)), error.message))
    failed += bool(errors)

refused = {
    "unknown verb": {"steps": [{"verb": "hilite"}]},
    "missing argument": {"steps": [{"verb": "option"}]},
    "unknown argument": {"steps": [{"verb": "commit", "colour": 1}]},
    "wrong argument type": {"steps": [{"verb": "set-list", "keys": "A|B", "values": []}]},
    "unknown result": {"steps": [{"verb": "commit", "expect": {"values": []}}]},
    "unknown section": {"setings": {}},
    "wrong env value": {"env": {"A": 1}},
}
for name, scenario in refused.items():
    if validator.is_valid(scenario):
        print("the schema accepts a scenario with this fault: " + name + ": " + json.dumps(scenario))
        failed += 1
accepted = {"$schema": "navhost.schema.json", "description": "d", "steps": [{"verb": "commit"}]}
if not validator.is_valid(accepted):
    print("the schema refuses " + json.dumps(accepted))
    failed += 1

print("%d passed, %d failed" % (len(files) + len(refused) + 1 - failed, failed))
sys.exit(1 if failed else 0)
