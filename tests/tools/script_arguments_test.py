#!/usr/bin/env python3
"""Every script of tools/ refuses what it cannot use at once: a usage line, exit code 2, and
nothing run before it (no install, no build, no display, no Wine, no picture written).

Stand-ins on PATH for the programs the scripts start note each call and fail, so that a script
that got past its arguments shows it by the calls it made; a few good arguments show that the
stand-ins see such a script.
"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
TOOLS = os.path.join(ROOT, "tools")

STAND_INS = ["apt-get", "sudo", "dpkg-query", "cmake", "ninja", "ctest", "wine", "wineserver", "wineboot",
             "Xvfb", "xdpyinfo", "xwininfo", "import", "convert", "identify", "flock"]

# Placeholders in the cases, filled in with the test's own folder.
TMP = "{tmp}"


class ScriptArgumentsTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.tmp = tmp.name
        bin_dir = os.path.join(self.tmp, "bin")
        os.mkdir(bin_dir)
        self.calls = os.path.join(self.tmp, "calls")
        for tool in STAND_INS:
            path = os.path.join(bin_dir, tool)
            with open(path, "w") as f:
                f.write(f"#!/bin/sh\necho {tool} >> '{self.calls}'\nexit 97\n")
            os.chmod(path, 0o755)
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("WINE", "QUARN_")) and k != "DISPLAY"}
        self.env["PATH"] = bin_dir + os.pathsep + self.env["PATH"]
        # A program file and a folder that holds tests, as the runners' good arguments.
        self.exe = os.path.join(self.tmp, "console.exe")
        open(self.exe, "w").close()
        self.build = os.path.join(self.tmp, "build")
        os.mkdir(self.build)
        open(os.path.join(self.build, "CTestTestfile.cmake"), "w").close()

    def run_script(self, script, args, env=None):
        args = [a.replace(TMP, self.tmp) for a in args]
        env = {k: v.replace(TMP, self.tmp) for k, v in (env or {}).items()}
        command = [os.path.join(TOOLS, script)] + args
        if script.endswith(".py"):
            command = [sys.executable] + command
        if os.path.exists(self.calls):
            os.remove(self.calls)
        r = subprocess.run(command, env=dict(self.env, **env), stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=60, cwd=self.tmp)
        calls = open(self.calls).read().split() if os.path.exists(self.calls) else []
        return r, calls

    def test_bad_arguments_are_refused_at_once_with_a_usage_line(self):
        prefix = {"QUARN_WINEPREFIX": TMP + "/prefix"}
        cases = [
            ("start.sh", ["--bogus"]),
            ("start.sh", ["--help"]),
            ("start.sh", ["--screenshot"]),
            ("start.sh", ["--screenshot", ""]),
            ("start.sh", ["--screenshot", TMP + "/shot.png", "more"]),
            # Refused before the build, not once the console has run.
            ("start.sh", ["--screenshot", TMP + "/missing/shot.png"]),
            ("stress-link.sh", ["--cycles", "abc"]),
            ("stress-link.sh", ["--cycles", "0"]),
            ("stress-link.sh", ["--cycles", "-5"]),
            ("stress-link.sh", ["--cycles", "2147483648"]),
            # Past what the shell's arithmetic holds: it would wrap to 1.
            ("stress-link.sh", ["--cycles", "18446744073709551617"]),
            ("stress-link.sh", ["--seed", "18446744073709551617"]),
            ("stress-link.sh", ["--cycles", "000"]),
            ("stress-link.sh", ["--cycles", "1.5"]),
            ("stress-link.sh", ["race", "--cycles"]),
            ("stress-link.sh", ["--seed", "x"]),
            ("stress-link.sh", ["--seed", "0"]),
            ("stress-link.sh", ["sideways"]),
            ("test.sh", ["--help"]),
            ("test.sh", ["-R", "Edit"]),
            ("readme-screenshot.sh", ["--bogus"]),
            ("with-display.sh", []),
            ("with-display.sh", ["--help"]),
            ("with-display.sh", ["-x", "true"]),
            ("build.sh", []),
            ("build.sh", ["windows"]),
            ("build.sh", ["win", "--help"]),
            ("run-wine-tests.sh", []),
            ("run-wine-tests.sh", ["-R", "Edit"]),
            ("run-wine-tests.sh", [TMP + "/missing"]),
            ("run-wine-tests.sh", [TMP]),  # a folder without tests
            # ctest would run every test past an option it does not know.
            ("run-wine-tests.sh", [TMP + "/build", "--bogus"]),
            ("run-wine-tests.sh", [TMP + "/build", "-r", "Edit"]),
            ("run-wine-tests.sh", [TMP + "/build", "-R"]),
            ("run-wine-tests.sh", [TMP + "/build", "-R", "Edit", "-E"]),
            ("run-wine-tests.sh", [TMP + "/build", "-j", "many"]),
            ("run-wine-tests.sh", [TMP + "/build", "-j", "0"]),
            ("run-wine-tests.sh", [TMP + "/build", "--repeat", "forever"]),
            ("run-wine-tests.sh", [TMP + "/build", "--no-tests=ignore"]),
            ("run-wine-tests.sh", [TMP + "/build", "Edit"]),
            ("run-console.sh", []),
            ("run-console.sh", [TMP + "/missing.exe"]),
            ("run-console.sh", [TMP + "/console.exe", TMP + "/missing/shot.png"]),
            ("run-console.sh", [TMP + "/console.exe", TMP + "/shot.png", "more"]),
            ("setup-machine.sh", ["--yes"]),
            ("wine-prefix.sh", ["--force"]),
            ("wine-gtest.sh", []),
            ("checks/include_rules.py", ["--bogus"]),
            ("checks/include_rules.py", [TMP + "/missing"]),
            ("checks/include_rules.py", [ROOT, ROOT]),
        ]
        for script, args in cases:
            with self.subTest(script=script, args=args):
                r, calls = self.run_script(script, args, prefix)
                self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
                self.assertRegex(r.stderr, r"(?m)^usage: ")
                self.assertEqual(calls, [], r.stderr)
        # Nothing took a picture or wrote one.
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "shot.png")))

    def test_what_a_script_needs_from_its_surroundings_is_asked_for_at_once(self):
        for script, args in [("wine-prefix.sh", []), ("run-console.sh", [TMP + "/console.exe"])]:
            with self.subTest(script=script):
                r, calls = self.run_script(script, args)
                self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
                self.assertIn("QUARN_WINEPREFIX", r.stderr)
                self.assertEqual(calls, [], r.stderr)

    def test_good_arguments_get_past_the_check(self):
        prefix = {"QUARN_WINEPREFIX": TMP + "/prefix"}
        cases = [
            ("start.sh", ["--screenshot", TMP + "/shot.png"], "dpkg-query"),
            ("stress-link.sh", ["--cycles", "3", "--seed", "7", "--ended-timeouts", "race", "stall"], "dpkg-query"),
            ("stress-link.sh", ["--cycles", "000002147483647", "deaf"], "dpkg-query"),
            ("build.sh", ["native", "some_target"], "cmake"),
            ("with-display.sh", ["true"], "Xvfb"),
            ("run-wine-tests.sh", [TMP + "/build", "-R", "Edit"], "flock"),
            # What the README and the tools give it.
            ("run-wine-tests.sh", [TMP + "/build", "-R", "Edit", "-E", "Stress", "-j", "8", "--repeat", "until-fail:3",
                                   "--output-on-failure", "--timeout", "300", "-V"], "flock"),
            ("run-console.sh", [TMP + "/console.exe", TMP + "/shot.png"], "flock"),
        ]
        for script, args, first_call in cases:
            with self.subTest(script=script, args=args):
                r, calls = self.run_script(script, args, prefix)
                self.assertNotIn("usage:", r.stderr)
                self.assertEqual(calls[:1], [first_call], r.stderr)


if __name__ == "__main__":
    unittest.main()
