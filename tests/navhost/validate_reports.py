#!/usr/bin/env python3
# tests/navhost/validate_reports.py - navhost's run reports validate against `navhost schema --report`.
#
# usage: validate_reports.py SCHEMA REPORT...
# Prints each member that does not validate as "REPORT: /pointer: message" and
# exits 1 when there was one; exits 77 without the jsonschema module.
import json
import sys

try:
    import jsonschema
except ImportError:
    print("jsonschema is not installed: skipped")
    sys.exit(77)

with open(sys.argv[1], encoding="utf-8") as text:
    schema = json.load(text)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
failed = 0
for path in sys.argv[2:]:
    with open(path, encoding="utf-8") as text:
        report = json.load(text)
    # oneOf reports the branch errors under its context: show those of the
    # branch that came closest.
    for error in validator.iter_errors(report):
        for cause in (error.context or [error]):
            print("%s: /%s: %s" % (path, "/".join(map(str, cause.absolute_path)), cause.message))
        failed += 1
sys.exit(1 if failed else 0)
