#!/usr/bin/env python3
# tests/mutate/mutate_test.py - the mutation tool's own test.
#
# Usage: mutate_test.py TOOL FIXTURE. Checks which mutants the rules make of a
# few lines (and which they leave alone: template brackets, shifts, strings,
# comments), then runs the tool over the fixture project and checks each
# outcome: the mutants its tests see are killed, the equivalent ones listed are
# skipped as equivalent, a loop that no longer ends times out, a swap of two
# arguments of different types does not build, and the survivors are reported
# with their place and diff. Last, an interrupted run resumes where its state
# file ends and reaches the same outcomes. The fixture is never written.
import hashlib
import json
import os
import subprocess
import sys
import tempfile

RULES_SAMPLE = """\
bool A(int a, int b) { return a < b && a != 0; }
void F(std::vector<int>&& v, Node* p) { Use(p->next >> 2); }
int G() { return Parse("a < b", 'x'); }  // x > 2
bool H(bool x) { return !x || false; }
HRESULT K(int* p) {
  if (p == nullptr) return E_POINTER;
  if (FAILED(Check(p))) return E_FAIL;
  return S_OK;
}
void L(Thing* t, int count, int width) {
  for (int i = 0; i < count; ++i) t->Touch(i);
  if (count) t->Release(); else t->AddRef();
  Draw(count, width, &count);
}
"""

# (line, rule, original, replacement): every mutant of the sample, no more.
RULES_EXPECTED = {
    (1, "relational", "<", "<="), (1, "logical", "&&", "||"), (1, "relational", "!=", "=="),
    (1, "literal", "0", "1"), (1, "literal", "0", "-1"),
    (2, "early return", "", " return;"),
    (2, "call removed", "Use(p->next >> 2);", "{ if (false) Use(p->next >> 2); }"),
    (2, "literal", "2", "1"), (2, "literal", "2", "3"),
    (4, "negation dropped", "!", ""), (4, "logical", "||", "&&"), (4, "boolean", "false", "true"),
    (5, "early return", "", " return S_OK;"),
    (6, "relational", "==", "!="), (6, "status", "E_POINTER", "E_FAIL"),
    (7, "status", "FAILED", "SUCCEEDED"), (7, "status", "E_FAIL", "E_INVALIDARG"),
    (8, "status", "S_OK", "S_FALSE"),
    (10, "early return", "", " return;"),
    (11, "literal", "0", "1"), (11, "literal", "0", "-1"), (11, "relational", "<", "<="),
    (11, "loop bound", "count", "(count) + 1"), (11, "loop bound", "count", "(count) - 1"),
    (11, "call removed", "t->Touch(i);", "{ if (false) t->Touch(i); }"),
    (12, "call removed", "t->Release();", "{ if (false) t->Release(); }"),
    (12, "call removed", "t->AddRef();", "{ if (false) t->AddRef(); }"),
    (13, "call removed", "Draw(count, width, &count);",
     "{ if (false) Draw(count, width, &count); }"),
    (13, "arguments swapped", "count, width", "width, count"),
}

# (line, rule, original, replacement) -> outcome, for every mutant of the fixture.
FIXTURE_EXPECTED = {
    (5, "relational", "<", "<="): "equivalent",
    (6, "relational", ">", ">="): "equivalent",
    (10, "relational", "==", "!="): "killed",
    (15, "literal", "1", "0"): "timed out",
    (27, "arguments swapped", "text, times", "times, text"): "not built",
    (29, "early return", "", " return;"): "survived",
    (29, "call removed", "log.push_back(value);", "{ if (false) log.push_back(value); }"):
        "survived",
}
FIXTURE_MUTANTS = 20

failures = []


def check(holds, message):
    if not holds:
        failures.append(message)
        print("FAILED: " + message)


def tree_digest(root):
    digest = hashlib.sha256()
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in sorted(filenames):
            path = os.path.join(dirpath, name)
            digest.update(path.encode())
            with open(path, "rb") as handle:
                digest.update(handle.read())
    return digest.hexdigest()


def key(mutant):
    return (mutant["line"], mutant["rule"], mutant["original"], mutant["replacement"])


def run_fixture(tool, fixture, state, out, extra=()):
    command = [sys.executable, tool, "--source", fixture, "--files", "lib", "--equivalents",
               os.path.join(fixture, "equivalents.txt"), "--jobs", "2", "--min-timeout", "5",
               "--state", state, "--json", out, *extra]
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    with open(out, encoding="utf-8") as handle:
        return result, json.load(handle)["mutants"]


def main():
    tool, fixture = (os.path.abspath(p) for p in sys.argv[1:3])
    with tempfile.TemporaryDirectory(prefix="mutate-test-") as scratch:
        # The rules, on a sample of lines.
        sample = os.path.join(scratch, "sample")
        os.makedirs(sample)
        with open(os.path.join(sample, "sample.cpp"), "w", encoding="utf-8") as handle:
            handle.write(RULES_SAMPLE)
        out = os.path.join(scratch, "sample.json")
        subprocess.run([sys.executable, tool, "--list", "--source", sample, "--files", "sample.cpp",
                        "--json", out, "--equivalents", os.devnull], check=True,
                       capture_output=True)
        with open(out, encoding="utf-8") as handle:
            found = {key(m) for m in json.load(handle)["mutants"]}
        for missing in sorted(RULES_EXPECTED - found):
            check(False, "the rules make no mutant %r" % (missing,))
        for extra in sorted(found - RULES_EXPECTED):
            check(False, "the rules make an unexpected mutant %r" % (extra,))

        # A full run over the fixture.
        before = tree_digest(fixture)
        state = os.path.join(scratch, "state.jsonl")
        result, mutants = run_fixture(tool, fixture, state, os.path.join(scratch, "run.json"))
        check(result.returncode == 1, "a run with survivors exits 1, not %d" % result.returncode)
        check(len(mutants) == FIXTURE_MUTANTS, "%d mutants of the fixture, not %d"
              % (len(mutants), FIXTURE_MUTANTS))
        outcomes = {key(m): m for m in mutants}
        for expected_key, expected in FIXTURE_EXPECTED.items():
            got = outcomes.get(expected_key, {}).get("outcome")
            check(got == expected, "%r: %s, not %s" % (expected_key, expected, got))
        for k, m in outcomes.items():
            if k not in FIXTURE_EXPECTED:
                check(m["outcome"] == "killed", "%r: killed, not %s" % (k, m["outcome"]))
        killed = outcomes.get((10, "relational", "==", "!="), {})
        check(any(name.startswith("lib.counts") for name in killed.get("killed_by", [])),
              "the == mutant is killed by lib.counts, not %s" % killed.get("killed_by"))
        for m in mutants:
            if m["outcome"] != "survived":
                continue
            place = "survived %s lib/counting.cpp:%d:%d (%s)" % (m["id"], m["line"], m["column"],
                                                                m["rule"])
            check(place in result.stdout, "the report names the survivor: " + place)
            check(m["diff"] in result.stdout, "the report shows the survivor's diff")
        check("+void Record(std::vector<int>& log, int value) { return; log.push_back(value); }"
              in result.stdout, "the early return's diff shows the mutated line")
        check(tree_digest(fixture) == before, "the run leaves the fixture as it was")

        # An interrupted run: three results kept, the fourth cut short.
        with open(state, encoding="utf-8") as handle:
            lines = handle.readlines()
        with open(state, "w", encoding="utf-8") as handle:
            handle.writelines(lines[:3])
            handle.write(lines[3][:10])
        resumed, again = run_fixture(tool, fixture, state, os.path.join(scratch, "resumed.json"),
                                     ["--resume"])
        # A resumed run tests its survivors again: it keeps the other results.
        kept = sum(json.loads(line)["outcome"] != "survived" for line in lines[:3])
        check("%d already tested, %d to test" % (kept, 18 - kept) in resumed.stderr,
              "the resumed run keeps %d results: %s" % (kept, resumed.stderr.splitlines()[0]))
        check({key(m): m["outcome"] for m in again} == {k: m["outcome"] for k, m in
                                                        outcomes.items()},
              "the resumed run reaches the same outcomes")
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("mutate: rules, outcomes, report and resume as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
