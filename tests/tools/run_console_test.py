#!/usr/bin/env python3
"""The console's runner (tools/run-console.sh) taking a screenshot, as `tools/start.sh
--screenshot` runs it: each run in a virtual display of its own (tools/with-display.sh), all on
one prefix.

A second run started while one goes on says so and waits until the first has ended, and both
save their picture; a run killed outright leaves nothing behind that stops the next. The console
is a stand-in (tests/tools/console_stand_in) that marks when it runs and shows its window only
once the test lets it, so that the test holds a run open for as long as it needs, without any
timing.

Usage (the cross build's ctest runs it as run_console; it needs no display of its own):
    python3 tests/tools/run_console_test.py build/win/tests/tools/console_stand_in/console_stand_in.exe
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

from wine_runs import WAIT_S, WAITING, Run, wait_until_waiting

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
WITH_DISPLAY = os.path.join(ROOT, "tools", "with-display.sh")
RUN_CONSOLE = os.path.join(ROOT, "tools", "run-console.sh")
STAND_IN = ""  # from the command line

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class RunConsoleTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        self.prefix = os.path.join(os.path.dirname(STAND_IN), "wineprefix")
        # Nothing of a surrounding run's session or display: each run makes its own display.
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("WINE", "QUARN_")) and k != "DISPLAY"}
        self.env.update(QUARN_WINEPREFIX=self.prefix, QUARN_RUNNER_PROBE_DIR=self.dir)
        self.runs = {}
        self.addCleanup(self.clean_up)

    def clean_up(self):
        for name in self.runs:
            self.release(name)
        for run in self.runs.values():
            run.stop()
        subprocess.run(["wineserver", "-k"], env=dict(self.env, WINEPREFIX=self.prefix),
                       stderr=subprocess.DEVNULL, check=False)
        for run in self.runs.values():
            run.close()

    def shot(self, name):
        return os.path.join(self.dir, name + ".png")

    def start(self, name):
        run = Run([WITH_DISPLAY, RUN_CONSOLE, STAND_IN, self.shot(name)],
                  dict(self.env, QUARN_RUNNER_PROBE_NAME=name))
        self.runs[name] = run
        return run

    def started(self, name):
        return os.path.exists(os.path.join(self.dir, "started-" + name))

    def release(self, name):
        open(os.path.join(self.dir, "release-" + name), "w").close()

    def wait_until_started(self, name):
        run = self.runs[name]
        deadline = time.monotonic() + WAIT_S
        while not self.started(name):
            self.assertIsNone(run.proc.poll(), f"run {name} ended before its console ran:\n" + run.output())
            self.assertLess(time.monotonic(), deadline, f"run {name} never started its console:\n" + run.output())
            time.sleep(0.02)

    def assert_saved(self, name):
        run = self.runs[name]
        self.assertEqual(run.finish(), 0, run.output())
        self.assertIn("screenshot saved to " + self.shot(name), run.output())
        with open(self.shot(name), "rb") as f:
            self.assertEqual(f.read(len(PNG_SIGNATURE)), PNG_SIGNATURE)

    def test_a_second_run_waits_for_the_first_and_both_save_their_picture(self):
        first = self.start("first")
        self.wait_until_started("first")
        second = self.start("second")
        self.assertTrue(second.said(WAITING), "the second run did not say it waits:\n" + second.output())
        # The first is let go only once the second is seen blocked on the prefix's lock: one that
        # went on would end the first's console or start its own beside it.
        wait_until_waiting(self, second, self.prefix + ".lock",
                           lambda: self.started("second") or first.proc.poll() is not None)
        self.release("first")
        self.assert_saved("first")
        self.wait_until_started("second")
        self.release("second")
        self.assert_saved("second")

    def test_a_run_killed_outright_does_not_stop_the_next(self):
        self.start("killed")
        self.wait_until_started("killed")
        # Its display, shells and lock holder go; its wineserver and console stay behind.
        self.runs["killed"].stop()
        self.release("next")
        after = self.start("next")
        self.assert_saved("next")
        self.assertNotIn(WAITING, after.output())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: run_console_test.py CONSOLE_STAND_IN.exe [unittest arguments]")
    STAND_IN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
