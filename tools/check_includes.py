#!/usr/bin/env python3
"""Checks every #include of engine/, game/ and apps/ against the module table (cmake/modules.txt).

A module may include its own headers, those of the modules its line lists, and the headers of the
libraries its line lists; game/ is never granted SDL, GL, Recast/Detour, SQLite or JSON. Each fault is
one line, "file:line: what is wrong", and the exit status is 1 when there is any.

    tools/check_includes.py [--root DIR] [--table FILE]
"""

import argparse
import fnmatch
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
CHECKED_TREES = ("engine", "game", "apps")
# Gameplay reaches these only through the engine's own interfaces.
NEVER_FOR_GAME = ("sdl", "sdl_mixer", "sdl_ttf", "gl", "recast", "sqlite", "json")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]*)[">]')
TABLE_LINE = re.compile(r"^(module|library) ([a-z0-9_]+):([^|]*)(?:\|(.*))?$")


class Table:
    def __init__(self):
        self.modules = {}    # name -> (deps, libraries, line)
        self.libraries = {}  # name -> (header patterns, line)
        self.order = []      # library names, first match wins


def read_table(path, label, faults):
    table = Table()
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, raw in enumerate(lines, 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        where = f"{label}:{number}"
        m = TABLE_LINE.match(line)
        if not m:
            faults.append(f'{where}: expected "module NAME: modules | libraries" or "library NAME: targets | headers"')
            continue
        kind, name, first, second = m.group(1), m.group(2), m.group(3).split(), (m.group(4) or "").split()
        if name in table.modules or name in table.libraries:
            faults.append(f"{where}: {name} is listed twice")
            continue
        if kind == "library":
            if not second:
                faults.append(f"{where}: library {name} names no headers")
            table.libraries[name] = (second, number)
            table.order.append(name)
            continue
        for dep in first:
            if dep == name:
                faults.append(f"{where}: {name} lists itself")
            elif dep not in table.modules:
                faults.append(f"{where}: {name} depends on {dep}, which is not a module listed above it "
                              "(the graph must have no cycle)")
        for lib in second:
            if lib not in table.libraries:
                faults.append(f"{where}: {name} uses {lib}, which is not a library listed above it")
            elif name == "game" and lib in NEVER_FOR_GAME:
                faults.append(f"{where}: game may not use {lib}: gameplay reaches SDL, GL, Recast/Detour, "
                              "SQLite and JSON only through the engine")
        table.modules[name] = (set(first), set(second), number)
    return table


def module_of(rel):
    """The module a repository path belongs to, or None outside the checked trees."""
    parts = rel.split("/")
    if parts[0] == "engine":
        return parts[1] if len(parts) > 2 else ""
    if parts[0] in ("game", "apps"):
        return parts[0]
    return None


def library_of(header, table):
    for name in table.order:
        if any(fnmatch.fnmatchcase(header, p) for p in table.libraries[name][0]):
            return name
    return None


def describe(deps):
    return "depends on " + ", ".join(sorted(deps)) + " only" if deps else "depends on no module"


def check_file(root, rel, module, table, label, faults):
    deps, libs, table_line = table.modules[module]
    rule = f"({label}:{table_line})"
    folder = os.path.dirname(rel)
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        bracket, header = m.groups()
        where = f"{rel}:{number}"
        target = None
        if bracket == '"':
            local = os.path.normpath(os.path.join(folder, header)).replace(os.sep, "/")
            if os.path.isfile(os.path.join(root, local)) and not local.startswith(".."):
                target = local
            elif os.path.isfile(os.path.join(root, header)):
                target = os.path.normpath(header).replace(os.sep, "/")
            else:
                faults.append(f'{where}: "{header}" is no header of this repository '
                              "(libraries are included with <...>)")
                continue
        elif module_of(header) is not None and os.path.isfile(os.path.join(root, header)):
            target = header
        if target is not None:
            owner = module_of(target)
            if owner is None:
                faults.append(f"{where}: {module} may not include {target}: engine, game and app code "
                              "include no test, benchmark or tool code")
            elif owner != module and owner not in deps:
                faults.append(f"{where}: {module} may not include {target} (module {owner}): "
                              f"{module} {describe(deps)} {rule}")
            continue
        lib = library_of(header, table)
        if lib is not None and lib not in libs:
            if module == "game" and lib in NEVER_FOR_GAME:
                reason = "gameplay reaches SDL, GL, Recast/Detour, SQLite and JSON only through the engine"
            else:
                reason = f"{module} uses " + (", ".join(sorted(libs)) if libs else "no library") + f" {rule}"
            faults.append(f"{where}: {module} may not include <{header}> (library {lib}): {reason}")


def check(root, table_path):
    faults = []
    label = os.path.relpath(table_path, root).replace(os.sep, "/")
    table = read_table(table_path, label, faults)
    if faults:
        return faults
    engine = os.path.join(root, "engine")
    if os.path.isdir(engine):
        for entry in sorted(os.listdir(engine)):
            if os.path.isdir(os.path.join(engine, entry)) and entry not in table.modules:
                faults.append(f"engine/{entry}: a module with no line in {label}")
    for name, (_, _, number) in table.modules.items():
        folder = name if name in ("game", "apps") else f"engine/{name}"
        if not os.path.isdir(os.path.join(root, folder)):
            faults.append(f"{label}:{number}: module {name} has no folder {folder}")
    for tree in CHECKED_TREES:
        for dirpath, dirnames, files in os.walk(os.path.join(root, tree)):
            dirnames.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                module = module_of(rel)
                if module not in table.modules:
                    if module == "":
                        faults.append(f"{rel}: engine code lives in a module folder, engine/<module>/")
                    continue  # a folder without a line is reported once, above
                check_file(root, rel, module, table, label, faults)
    return faults


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here), help="the repository (default: this tool's)")
    parser.add_argument("--table", help="the module table (default: ROOT/cmake/modules.txt)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    table = os.path.abspath(args.table) if args.table else os.path.join(root, "cmake", "modules.txt")
    faults = check(root, table)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_includes: {len(faults)} fault(s) against the module graph ({os.path.relpath(table, root)})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
