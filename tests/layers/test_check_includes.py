#!/usr/bin/env python3
"""The include checker on a fixture tree: it names every wrong include by file, line and
edge, and nothing else; it passes once they are gone; a folder the table lacks, a row
without sources and a missing table fail too."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_includes.py")
FIXTURE = os.path.join(HERE, "fixture")
WRONG = "// wrong"


def run(root, table="architecture.md"):
    done = subprocess.run(
        [sys.executable, CHECKER, "--table", os.path.join(root, table), "--src", os.path.join(root, "src")],
        capture_output=True,
        text=True,
        cwd=root,
    )
    return done.returncode, done.stdout.splitlines()


def problems(root, lines):
    """The reported problems, paths made relative to the fixture's root."""
    prefix = os.path.join(root, "")
    return sorted(l.replace(prefix, "") for l in lines if l.startswith(prefix) or l.startswith("table row"))


class CheckIncludes(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="layers-fixture-")
        shutil.copytree(FIXTURE, self.root, dirs_exist_ok=True)

    def tearDown(self):
        shutil.rmtree(self.root)

    def strip_wrong_lines(self):
        for directory, _, files in os.walk(os.path.join(self.root, "src")):
            for name in files:
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8") as f:
                    kept = [l for l in f if not l.rstrip().endswith(WRONG)]
                with open(path, "w", encoding="utf-8") as f:
                    f.writelines(kept)

    def test_every_wrong_include_is_named_with_its_edge(self):
        code, out = run(self.root)
        self.assertEqual(code, 1, "\n".join(out))
        self.assertEqual(
            problems(self.root, out),
            sorted(
                [
                    "src/core/alpha/alpha.cpp:2: core/alpha -> Qt (<QString>) is not allowed",
                    "src/core/alpha/alpha.cpp:3: core/alpha -> core/beta (core/beta/beta.h) is not allowed",
                    "src/core/alpha/alpha.cpp:4: core/alpha -> core/root (core/root/root.h) is not allowed",
                    "src/core/alpha/alpha.cpp:6: core/alpha -> core/root (core/root/root.h) is not allowed",
                    "src/core/alpha/alpha.cpp:7: core/alpha -> Qt (<qglobal.h>) is not allowed",
                    "src/core/root/root.h:4: core/root -> platform/dev (platform/dev/dev.h) is not allowed",
                    "src/ui/window.cpp:3: ui -> platform/dev (platform/dev/dev.h) is not allowed",
                ]
            ),
        )
        # What the offending rows do allow, so the reader sees the rule that was broken.
        self.assertIn("`core/alpha` may include: core/base, core/beta/beta_port.h", out)

    def test_the_marked_lines_are_exactly_the_wrong_ones(self):
        marked = set()
        for directory, _, files in os.walk(os.path.join(self.root, "src")):
            for name in files:
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        if line.rstrip().endswith(WRONG):
                            marked.add(f"{os.path.relpath(path, self.root)}:{number}")
        _, out = run(self.root)
        reported = {":".join(p.split(":")[:2]) for p in problems(self.root, out)}
        self.assertEqual(reported, marked)

    def test_passes_once_the_wrong_includes_are_gone(self):
        self.strip_wrong_lines()
        code, out = run(self.root)
        self.assertEqual(code, 0, "\n".join(out))
        self.assertTrue(out[-1].endswith("every edge is one the table allows"), out)

    def test_a_folder_without_a_row_and_a_row_without_a_folder_fail(self):
        self.strip_wrong_lines()
        os.makedirs(os.path.join(self.root, "src", "core", "gamma"))
        with open(os.path.join(self.root, "src", "core", "gamma", "gamma.h"), "w", encoding="utf-8") as f:
            f.write("#pragma once\n")
        shutil.rmtree(os.path.join(self.root, "src", "core", "beta"))
        with open(os.path.join(self.root, "src", "core", "alpha", "alpha.h"), "a", encoding="utf-8") as f:
            f.write('#include "core/gamma/gamma.h"\n')
        code, out = run(self.root)
        self.assertEqual(code, 1, "\n".join(out))
        self.assertEqual(
            problems(self.root, out),
            sorted(
                [
                    "src/core/gamma/gamma.h: folder core/gamma has no row in the table",
                    "src/core/alpha/alpha.h:6: includes core/gamma/gamma.h, whose folder has no row in the table",
                    "table row `core/beta` names no folder with sources under src/",
                ]
            ),
        )

    def test_a_document_without_the_table_fails(self):
        with open(os.path.join(self.root, "empty.md"), "w", encoding="utf-8") as f:
            f.write("# Architecture\n\n## Layers and targets\n\nNo table here.\n")
        code, out = run(self.root, "empty.md")
        self.assertEqual(code, 2)
        self.assertIn('no table with the header "from | may include"', out[0])


if __name__ == "__main__":
    unittest.main()
