#!/usr/bin/env python3
# tests/bench/compare_revisions_test.py - the tree handling of bench/compare_revisions.
#
# Usage: compare_revisions_test.py SCRIPT. Loads the script as a module and
# checks, in a temporary folder, what it does before it builds: a kept tree
# refreshed from a fresh export ends holding exactly the export's files, with
# the unchanged ones untouched and the changed ones newer than before (so
# that a build of the kept tree rebuilds them); a patch applies to a tree that
# lies inside another repository's work tree, and one that no longer fits
# stops the run; and --patch takes the first name for a benchmark when
# bench/ has a program of that name, else for the revision. Builds nothing.
import os
import subprocess
import sys
import tempfile
import time
import types

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAILED: {what}")


def load(script):
    # The script has no .py name to import it by: its code runs in a module of its own.
    module = types.ModuleType("compare_revisions")
    module.__file__ = script
    with open(script) as source:
        exec(compile(source.read(), script, "exec"), module.__dict__)
    return module


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


def files_of(folder):
    found = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            with open(path) as content:
                found[os.path.relpath(path, folder)] = content.read()
    return found


def check_sync(tool, work):
    fresh = os.path.join(work, "fresh")
    kept = os.path.join(work, "kept")
    write(os.path.join(kept, "host", "same.cpp"), "same\n")
    write(os.path.join(kept, "host", "changed.cpp"), "old\n")
    write(os.path.join(kept, "host", "gone.cpp"), "gone\n")
    write(os.path.join(kept, "gone", "folder.txt"), "gone\n")
    write(os.path.join(kept, "becomes_folder"), "a file\n")
    past = time.time() - 3600
    for base, _, names in os.walk(kept):
        for name in names:
            os.utime(os.path.join(base, name), (past, past))
    write(os.path.join(fresh, "host", "same.cpp"), "same\n")
    write(os.path.join(fresh, "host", "changed.cpp"), "new\n")
    write(os.path.join(fresh, "host", "added.cpp"), "added\n")
    write(os.path.join(fresh, "becomes_folder", "inside.txt"), "inside\n")
    # The export's own time, older than the kept file: a copy that kept it
    # would leave the change unbuilt.
    for base, _, names in os.walk(fresh):
        for name in names:
            os.utime(os.path.join(base, name), (past - 3600, past - 3600))

    tool.sync_tree(fresh, kept)

    check(files_of(kept) == files_of(fresh), f"the kept tree holds {sorted(files_of(kept))}")
    check(os.path.getmtime(os.path.join(kept, "host", "same.cpp")) == past,
          "an unchanged file is left untouched")
    check(os.path.getmtime(os.path.join(kept, "host", "changed.cpp")) > past,
          "a changed file is newer than what was built from it")


PATCH = """A kept patch: these lines are the patch's own, not part of the diff.

diff --git a/host/table.txt b/host/table.txt
--- a/host/table.txt
+++ b/host/table.txt
@@ -1 +1 @@
-compact
+plain
"""


def check_patch(tool, work):
    # The trees compare_revisions patches lie under build/ of a work tree.
    subprocess.run(["git", "init", "-q", work], check=True)
    tree = os.path.join(work, "build", "compare", "src")
    write(os.path.join(tree, "host", "table.txt"), "compact\n")
    patch = os.path.join(work, "switch_off.patch")
    write(patch, PATCH)
    tool.apply_patch(patch, tree)
    with open(os.path.join(tree, "host", "table.txt")) as patched:
        check(patched.read() == "plain\n", "the patch applies to a tree inside a work tree")
    try:
        tool.apply_patch(patch, tree)
        check(False, "a patch that no longer fits stops the run")
    except SystemExit as stop:
        check("does not apply" in str(stop.code), f"the stop says why: {stop.code}")


def check_names(tool, work):
    root = os.path.join(work, "root")
    write(os.path.join(root, "bench", "table_bench.cpp"), "")
    patch = os.path.join(root, "bench", "machinery", "off.patch")
    write(patch, PATCH)
    tool.ROOT = root
    tool.commit_of = lambda revision: "0123456789abcdef" + revision
    for names, revision, benches in [
            (["table_bench"], "HEAD", ["table_bench"]),
            (["v1", "table_bench"], "v1", ["table_bench"])]:
        arguments = types.SimpleNamespace(patch=patch, names=names)
        got_benches, builds = tool.builds_to_compare(arguments)
        labels = [label for label, *_ in builds]
        check(got_benches == benches and labels == [revision, f"{revision} + off"],
              f"{names}: benchmarks {got_benches}, builds {labels}")
        check(builds[0][4] is None and builds[1][4] == patch,
              f"{names}: the second build alone is patched")


def main():
    tool = load(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        check_sync(tool, os.path.join(work, "sync"))
        check_patch(tool, os.path.join(work, "patch"))
        check_names(tool, os.path.join(work, "names"))
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")
    print("compare_revisions: its trees and names as expected")


if __name__ == "__main__":
    main()
