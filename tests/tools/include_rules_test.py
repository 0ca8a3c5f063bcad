#!/usr/bin/env python3
"""The include-rule check passes on the repository and names a wrong arrow by file and line."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(ROOT, "tools", "checks", "include_rules.py")


def run(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


def make_tree(files):
    tmp = tempfile.TemporaryDirectory()
    for rel, text in files.items():
        path = os.path.join(tmp.name, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return tmp


class IncludeRulesTest(unittest.TestCase):
    def test_repository_follows_the_table(self):
        result = run(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_wrong_arrows_are_reported_with_file_and_line(self):
        cases = [
            # (file, text, expected fragment or None when allowed)
            ("device/frames.cpp", '#include "device/frames.h"\n#include "app/main_dialog/mic.h"\n',
             'device/frames.cpp:2: device/ may not include "app/main_dialog/mic.h"'),
            ("graphics/line.cpp", '#include <framework/wnd.h>\n',
             'graphics/line.cpp:1: graphics/ may not include "framework/wnd.h"'),
            ("emulator/amp.cpp", '#include "device/frames.h"\n', None),
            ("emulator/bad.cpp", '#include "app/main_dialog/mic.h"\n', "emulator/bad.cpp:1"),
            ("eqpanel/panel.cpp", '#include "device/param_image.h"\n', None),
            ("eqpanel/bad.cpp", '#include "device/frames.h"\n', "eqpanel/bad.cpp:1"),
            ("controls/slider.cpp", '#include "framework/wnd.h"\n#include "graphics/vec.h"\n',
             None),
            ("controls/bad.cpp", '#include "eqpanel/panel.h"\n', "controls/bad.cpp:1"),
            ("app/main_dialog/mic.cpp",
             '#include "eqpanel/panel.h"\n#include "controls/slider.h"\n#include "app/dialogs/gate.h"\n',
             None),
            # The console's parts: the rules only compute, the link does not reach the dialogs.
            ("app/rules/steps.cpp", '#include "device/frames.h"\n', None),
            ("app/rules/bad.cpp", '#include "framework/wnd.h"\n',
             'app/rules/bad.cpp:1: app/rules/ may not include "framework/wnd.h"'),
            ("app/rules/worse.cpp", '#include "app/main_dialog/mic.h"\n', "app/rules/worse.cpp:1"),
            # The link hands replies to a sink it is given: it knows nothing of the console.
            ("app/link/receive.cpp", '#include "app/main_dialog/mic.h"\n',
             'app/link/receive.cpp:1: app/link/ may not include "app/main_dialog/mic.h"'),
            ("app/link/sink.cpp", '#include "device/reply_parser.h"\n', None),
            ("app/link/bad.cpp", '#include "app/dialogs/gate.h"\n', "app/link/bad.cpp:1"),
            ("app/quarn.cpp", '#include "app/main_dialog/mic.h"\n', None),
            ("app/loose/thing.cpp", '#include "device/frames.h"\n',
             "app/loose/thing.cpp: app/loose/ is not one of the parts of app/"),
            ("tests/any_test.cpp", '#include "app/main_dialog/mic.h"\n', None),
            # base/ below every module: each may include it, it includes none of them.
            ("device/hid.cpp", '#include "base/owner.h"\n', None),
            ("graphics/dib.cpp", '#include "base/owner.h"\n', None),
            ("eqpanel/panel.cpp", '#include "base/owner.h"\n', None),
            ("base/owner_win.h", '#include <windows.h>\n#include "device/frames.h"\n',
             'base/owner_win.h:2: base/ may not include "device/frames.h"'),
            ("base/other.h", '#include "framework/wnd.h"\n', "base/other.h:1"),
        ]
        for rel, text, expected in cases:
            with self.subTest(file=rel):
                files = {rel: text, "app/main_dialog/mic.h": "", "device/frames.h": "",
                         "eqpanel/panel.h": "", "controls/slider.h": "", "base/owner.h": "",
                         "app/dialogs/gate.h": ""}
                with make_tree(files) as root:
                    result = run(root)
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(expected, result.stdout)

    def test_bare_include_of_a_project_header_is_reported(self):
        files = {"device/frames.h": "", "device/frames.cpp": '#include "frames.h"\n'}
        with make_tree(files) as root:
            result = run(root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("device/frames.cpp:1", result.stdout)


if __name__ == "__main__":
    unittest.main()
