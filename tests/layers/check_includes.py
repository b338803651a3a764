#!/usr/bin/env python3
"""Checks the sources' #include lines against the table of allowed directions.

The table is the one under the heading "Layers and targets" of docs/architecture.md whose
header row starts with "from | may include": the first column names the folder (in
backticks), the second what its files may include. A token in the second column is a
folder (`core/common`), every folder under one (`core/*`), a single header
(`core/scenario/scenario_ports.h`), `Qt` (Qt's headers) or `*` (anything). A folder may
always include its own files. Every quoted include is classified by its path, which is
rooted at src/; a folder with no row, a row with no folder, a forbidden edge and a Qt
header where the row does not allow Qt all fail, named by file and line.

Usage: check_includes.py --table docs/architecture.md --src src [--unused]
"""

import argparse
import os
import re
import sys

HEADING = "Layers and targets"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".h.in")
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLE_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
# <QString>, <QtCore/QString>, <QtWidgets>, <qglobal.h>; not <queue>.
QT_HEADER = re.compile(r"^(Q\w*(/\w+)?(\.h)?|q\w*\.h)$")
TOKEN = re.compile(r"`([^`]+)`")


class TableError(Exception):
    pass


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def read_table(path):
    """The rows of the table: folder pattern -> set of tokens."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    in_section = False
    rows = {}
    found = False
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("## "):
            in_section = line[3:].strip() == HEADING
        elif in_section and line.lstrip().startswith("|"):
            head = [c.lower() for c in cells(line)]
            if len(head) >= 2 and head[0] == "from" and head[1] == "may include":
                found = True
                i += 2  # the header and its |---| line
                while i < len(lines) and lines[i].lstrip().startswith("|"):
                    row = cells(lines[i])
                    folders = TOKEN.findall(row[0])
                    if not folders:
                        raise TableError(f"{path}: row without a folder in backticks: {lines[i].strip()}")
                    allowed = set(TOKEN.findall(row[1])) if len(row) > 1 else set()
                    for folder in folders:
                        if folder in rows:
                            raise TableError(f"{path}: two rows for `{folder}`")
                        rows[folder] = allowed
                    i += 1
                continue
        i += 1
    if not found:
        raise TableError(f'{path}: no table with the header "from | may include" under "## {HEADING}"')
    return rows


def unit_of(path, rows):
    """The folder a path (rooted at src/) belongs to: the row that names its folder most
    closely. `x/*` stands for every folder under x (and files directly in x), each a unit
    of its own. None when no row covers it."""
    directory = os.path.dirname(path)
    best = None
    for pattern in rows:
        if pattern.endswith("/*"):
            base = pattern[:-2]
            if directory == base:
                unit = base
            elif directory.startswith(base + "/"):
                unit = base + "/" + directory[len(base) + 1 :].split("/")[0]
            else:
                continue
            weight = len(base) + 1
        elif directory == pattern or directory.startswith(pattern + "/"):
            unit, weight = pattern, len(pattern) + 2
        else:
            continue
        if best is None or weight > best[1]:
            best = (unit, weight, pattern)
    return (best[0], best[2]) if best else (None, None)


def allows(tokens, target_path, target_unit):
    for token in tokens:
        if token == "*":
            return True
        if token.endswith("/*"):
            if target_unit == token[:-2] or target_unit.startswith(token[:-1]):
                return True
        elif token == target_path or token == target_unit:
            return True
    return False


def source_files(src):
    for directory, subdirs, files in os.walk(src):
        subdirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), src).replace(os.sep, "/")


def check(table_path, src, report_unused=False, out=sys.stdout):
    def shown(rel):
        return os.path.join(src, rel)

    try:
        rows = read_table(table_path)
    except (OSError, TableError) as e:
        print(f"error: {e}", file=out)
        return 2

    problems = []
    offenders = set()
    used = {pattern: set() for pattern in rows}
    seen_patterns = set()
    files = lines_checked = 0
    for rel in source_files(src):
        files += 1
        unit, pattern = unit_of(rel, rows)
        if unit is None:
            problems.append(f"{shown(rel)}: folder {os.path.dirname(rel)} has no row in the table")
            continue
        seen_patterns.add(pattern)
        tokens = rows[pattern]
        with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                quoted = QUOTED_INCLUDE.match(line)
                if quoted:
                    lines_checked += 1
                    target = quoted.group(1)
                    if "/" not in target or target.startswith("."):
                        # Relative to the including file (the code roots its includes at
                        # src/, but a relative one must not slip past the check).
                        target = os.path.normpath(os.path.join(os.path.dirname(rel), target)).replace(os.sep, "/")
                    target_unit, _ = unit_of(target, rows)
                    if target_unit is None:
                        problems.append(f"{shown(rel)}:{number}: includes {target}, whose folder has no row in the table")
                        continue
                    if target_unit == unit:
                        continue
                    if allows(tokens, target, target_unit):
                        used[pattern].update(t for t in tokens if allows([t], target, target_unit))
                        continue
                    problems.append(f"{shown(rel)}:{number}: {unit} -> {target_unit} ({target}) is not allowed")
                    offenders.add(pattern)
                    continue
                angle = ANGLE_INCLUDE.match(line)
                if angle and QT_HEADER.match(angle.group(1)):
                    lines_checked += 1
                    if "Qt" in tokens or "*" in tokens:
                        used[pattern].add("Qt")
                    else:
                        problems.append(f"{shown(rel)}:{number}: {unit} -> Qt (<{angle.group(1)}>) is not allowed")
                        offenders.add(pattern)

    for pattern in rows:
        if pattern not in seen_patterns:
            problems.append(f"table row `{pattern}` names no folder with sources under src/")

    for p in problems:
        print(p, file=out)
    if report_unused:
        for pattern, tokens in rows.items():
            idle = sorted(tokens - used[pattern])
            if idle:
                print(f"note: `{pattern}` may include {', '.join(idle)} but does not", file=out)
    if problems:
        for pattern in sorted(offenders):
            allowed = ", ".join(sorted(rows[pattern])) or "nothing beyond itself"
            print(f"`{pattern}` may include: {allowed}", file=out)
        print(f"{len(problems)} problem(s) against the table under \"{HEADING}\" in {table_path}", file=out)
        return 1
    print(f"{files} files, {lines_checked} include lines: every edge is one the table allows", file=out)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--table", required=True, help="the markdown file with the table")
    parser.add_argument("--src", required=True, help="the source tree whose includes are checked")
    parser.add_argument("--unused", action="store_true", help="also name allowed directions no include uses")
    args = parser.parse_args()
    return check(args.table, args.src, args.unused)


if __name__ == "__main__":
    sys.exit(main())
