#!/usr/bin/env python3
"""Checks every include of the project's own headers against the allowed module dependencies.

Usage: include_rules.py [ROOT]   (ROOT defaults to the repository this script lives in)

Each module folder may include its own headers and those the table below allows; a file that
includes another module's header outside the table is reported with its file and line, and the
exit code is 1. Includes are written from the repository root ("device/frames.h"); a bare
include of a header of ours ("frames.h") is reported too, since it hides which module it is.
"""
import os
import re
import sys

# module -> what it may include besides itself: a module name, or one header of a module.
# base/ lies below every other module: all may include it, and it includes none of ours.
ALLOWED = {
    "base": set(),
    "device": {"base"},
    "graphics": {"base"},
    "framework": {"base"},
    "emulator": {"base", "device"},
    "controls": {"base", "framework", "graphics"},
    "eqpanel": {"base", "framework", "graphics", "device/param_image.h"},
    "res": {"base"},
    "app": {"base", "device", "graphics", "framework", "emulator", "controls", "eqpanel", "res"},
}
# Folders free to include what they need.
UNRESTRICTED = {"tools", "tests"}
MODULES = set(ALLOWED) | UNRESTRICTED
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inc", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def project_headers(root):
    """Base names of every header under a module folder, to catch bare includes of ours."""
    names = set()
    for module in MODULES:
        for dirpath, _, files in os.walk(os.path.join(root, module)):
            names.update(f for f in files if f.endswith((".h", ".hpp")))
    return names


def allowed(module, target):
    top = target.split("/", 1)[0]
    if top == module or module in UNRESTRICTED:
        return True
    rules = ALLOWED[module]
    return top in rules or target in rules


def check(root):
    problems = []
    ours = project_headers(root)
    for module in sorted(MODULES):
        base = os.path.join(root, module)
        for dirpath, dirs, files in os.walk(base):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for lineno, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(2)
                        top = target.split("/", 1)[0]
                        if "/" in target and top in MODULES:
                            if not allowed(module, target):
                                problems.append(f"{rel}:{lineno}: {module}/ may not include "
                                                f"\"{target}\"")
                        elif ("/" not in target and m.group(1) == '"' and target in ours
                              and not name.endswith(".rc")):
                            problems.append(f"{rel}:{lineno}: include \"{target}\" from the "
                                            f"repository root (module/{target})")
    return problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else
                           os.path.join(os.path.dirname(__file__), "..", ".."))
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the module dependency rules")
        return 1
    print("include rules: every include follows the module dependency table")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
