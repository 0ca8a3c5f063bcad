#!/usr/bin/env python3
"""Checks every include of the project's own headers against the allowed module dependencies.

Usage: include_rules.py [ROOT]   (ROOT defaults to the repository this script lives in)

Each module folder may include its own headers and those the table below allows; a file that
includes another module's header outside the table is reported with its file and line, and the
exit code is 1. The console (app/) is held to the table by its parts: each folder of app/ is a
module of its own, and the application object in app/ itself may include all of them. Includes
are written from the repository root ("device/frames.h"); a bare include of a header of ours
("frames.h") is reported too, since it hides which module it is.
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
    # The console's parts. The rules only compute; the window side of the link hands the
    # replies it hears to a sink it is given, and knows nothing of the console; the small
    # dialogs reach the console through the main dialog.
    "app/rules": {"base", "device"},
    "app/link": {"base", "device", "framework", "emulator"},
    "app/dialogs": {"base", "device", "framework", "controls", "graphics", "res",
                    "app/main_dialog", "app/link", "app/rules"},
    "app/main_dialog": {"base", "device", "graphics", "framework", "controls", "eqpanel", "res",
                        "app/dialogs", "app/link", "app/rules"},
    "app": {"base", "device", "graphics", "framework", "emulator", "controls", "eqpanel", "res",
            "app/main_dialog", "app/dialogs", "app/link", "app/rules"},
}
# Folders free to include what they need.
UNRESTRICTED = {"tools", "tests"}
MODULES = {m for m in ALLOWED if "/" not in m} | UNRESTRICTED
APP_PARTS = {m.split("/", 1)[1] for m in ALLOWED if m.startswith("app/")}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inc", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def project_headers(root):
    """Base names of every header under a module folder, to catch bare includes of ours."""
    names = set()
    for module in MODULES:
        for dirpath, _, files in os.walk(os.path.join(root, module)):
            names.update(f for f in files if f.endswith((".h", ".hpp")))
    return names


def module_of(path):
    """The module a file or an include belongs to: its top folder, or for app/ the part of it
    (app/rules), or app itself for the application object and anything not in a folder."""
    parts = path.split("/")
    if parts[0] == "app" and len(parts) > 2:
        return "app/" + parts[1]
    return parts[0]


def allowed(module, target):
    top = module_of(target)
    if top == module or module in UNRESTRICTED:
        return True
    rules = ALLOWED[module]
    return top in rules or target in rules


def check(root):
    problems = []
    ours = project_headers(root)
    for top in sorted(MODULES):
        base = os.path.join(root, top)
        for dirpath, dirs, files in os.walk(base):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                module = module_of(rel)
                if module not in ALLOWED and top not in UNRESTRICTED:
                    problems.append(f"{rel}: {module}/ is not one of the parts of app/ the table "
                                    f"knows ({', '.join(sorted(APP_PARTS))})")
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for lineno, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(2)
                        if "/" in target and target.split("/", 1)[0] in MODULES:
                            if not allowed(module, target):
                                problems.append(f"{rel}:{lineno}: {module}/ may not include "
                                                f"\"{target}\"")
                        elif ("/" not in target and m.group(1) == '"' and target in ours
                              and not name.endswith(".rc")):
                            problems.append(f"{rel}:{lineno}: include \"{target}\" from the "
                                            f"repository root (module/{target})")
    return problems


def main(argv):
    # A wrong folder would hold no includes and pass: it is refused like any other mistake.
    if len(argv) > 2 or (len(argv) == 2 and (argv[1].startswith("-") or not os.path.isdir(argv[1]))):
        print("usage: tools/checks/include_rules.py [REPOSITORY_FOLDER]   (default: this repository)",
              file=sys.stderr)
        return 2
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
