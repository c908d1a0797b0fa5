#!/usr/bin/env python3
# tests/navhost/read_junit.py - reads a JUnit XML file with python's own XML parser.
#
# read_junit.py FILE: prints one JSON document, a list of the test suites,
# each {"name", "tests", "failures", "cases": [{"name", "classname",
# "failure": {"message", "text"} or null, "out": text or null}]}; exits 1,
# saying why, when the file is not well-formed XML.
import json
import sys
import xml.etree.ElementTree as ElementTree


def main():
    try:
        root = ElementTree.parse(sys.argv[1]).getroot()
    except ElementTree.ParseError as error:
        print(f"{sys.argv[1]}: {error}", file=sys.stderr)
        return 1
    suites = []
    for suite in root.iter("testsuite"):
        cases = []
        for case in suite.iter("testcase"):
            failure = case.find("failure")
            out = case.find("system-out")
            cases.append({
                "name": case.get("name"),
                "classname": case.get("classname"),
                "failure": None if failure is None else
                {"message": failure.get("message"), "text": failure.text or ""},
                "out": None if out is None else (out.text or ""),
            })
        suites.append({"name": suite.get("name"), "tests": int(suite.get("tests")),
                       "failures": int(suite.get("failures")), "cases": cases})
    print(json.dumps({"tests": int(root.get("tests")), "failures": int(root.get("failures")),
                      "suites": suites}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
