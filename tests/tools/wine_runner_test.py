#!/usr/bin/env python3
"""The Windows tests' runner under Wine itself (tools/run-wine-tests.sh, tools/wine-gtest.sh).

A run whose wineserver is ended while tests run fails, naming the tests it cut and why; a second
run started on the same prefix while a run goes on waits for it, then passes, and the first run
passes too. The runs are of the probe tests (tests/tools/wine_runner_probe), in their build
folder, on its own prefix: the holding tests say through a file that they run and wait for a
file before they end, so that the events come in order without any timing.

Usage, inside a display (the cross build's ctest runs it as wine_runner):
    tools/with-display.sh python3 tests/tools/wine_runner_test.py build/win/tests/tools/wine_runner_probe
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RUN_WINE_TESTS = os.path.join(ROOT, "tools", "run-wine-tests.sh")
PROBE_BUILD = ""  # from the command line

HOLDERS = ["WineRunnerProbe.HoldsTheRun", "WineRunnerProbe.HoldsTheRunToo"]
ALL_TESTS = 3
# A bound on each wait, not a means of ordering: a first run on a fresh clone makes the prefix.
WAIT_S = 240
WAITING = "is in use by another run"


class Run:
    """One tools/run-wine-tests.sh run of the probe's tests, its output collected as it comes."""

    def __init__(self, env, *ctest_args):
        self.proc = subprocess.Popen([RUN_WINE_TESTS, PROBE_BUILD, *ctest_args], env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.lines = []
        self.ended = False
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            with self.changed:
                self.lines.append(raw.decode(errors="replace"))
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def output(self):
        with self.changed:
            return "".join(self.lines)

    def said(self, text):
        """Waits until the run prints a line holding text (True) or ends without it (False)."""
        with self.changed:
            self.changed.wait_for(lambda: self.ended or any(text in l for l in self.lines), WAIT_S)
            return any(text in l for l in self.lines)

    def finish(self):
        self.proc.wait(WAIT_S)
        self.reader.join(WAIT_S)
        return self.proc.returncode

    def stop(self):
        """Ends what is left of the run: its own process group (its shell, ctest, the tests)."""
        try:
            os.killpg(self.proc.pid, 9)
        except ProcessLookupError:
            pass
        self.proc.wait()

    def close(self):
        self.reader.join(WAIT_S)
        self.proc.stdout.close()


class WineRunnerTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.environ.get("DISPLAY"), "run inside a display (tools/with-display.sh)")
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        self.prefix = os.path.join(PROBE_BUILD, "wineprefix")
        # Nothing of a surrounding run's session: its prefix is not this one's.
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "QUARN_"))}
        self.env.update(QUARN_WINEPREFIX=self.prefix, QUARN_WINE_JOBS="4",
                        QUARN_RUNNER_PROBE_DIR=self.dir)
        self.runs = []
        self.addCleanup(self.clean_up)

    def clean_up(self):
        """Whatever a failed check leaves: released tests, ended runs, no server."""
        self.release()
        for run in self.runs:
            run.stop()
        self.end_server()
        for run in self.runs:
            run.close()

    def start(self, *ctest_args):
        run = Run(self.env, *ctest_args)
        self.runs.append(run)
        return run

    def release(self):
        open(os.path.join(self.dir, "release"), "w").close()

    def end_server(self):
        subprocess.run(["wineserver", "-k"], env=dict(self.env, WINEPREFIX=self.prefix),
                       stderr=subprocess.DEVNULL, check=False)

    def wait_until_held(self, run):
        """Waits until both holding tests run (their files appear), or fails."""
        held = [os.path.join(self.dir, "held-" + name.split(".")[1]) for name in HOLDERS]
        deadline = time.monotonic() + WAIT_S
        while not all(os.path.exists(f) for f in held):
            self.assertIsNone(run.proc.poll(), "the run ended before its tests held it:\n" + run.output())
            self.assertLess(time.monotonic(), deadline, "the holding tests never ran:\n" + run.output())
            time.sleep(0.02)

    def test_a_run_whose_wineserver_is_ended_fails_naming_the_tests_it_cut(self):
        run = self.start()
        self.wait_until_held(run)
        self.end_server()
        self.release()
        status = run.finish()
        out = run.output()
        self.assertNotEqual(status, 0, out)
        self.assertNotIn("100% tests passed", out)
        for name in HOLDERS:
            self.assertIn(f"wine-gtest: {name} ended without a verdict", out)
            self.assertRegex(out, rf"\d+ - {re.escape(name)} \(Failed\)")

    def test_a_second_run_waits_for_the_first_and_both_pass(self):
        full = self.start()
        self.wait_until_held(full)
        one = self.start("-R", r"^WineRunnerProbe\.Passes$")
        self.assertTrue(one.said(WAITING), "the second run did not wait:\n" + one.output())
        self.assertIsNone(full.proc.poll(), full.output())
        self.release()
        self.assertEqual(full.finish(), 0, full.output())
        self.assertIn(f"100% tests passed, 0 tests failed out of {ALL_TESTS}", full.output())
        self.assertEqual(one.finish(), 0, one.output())
        self.assertIn("100% tests passed, 0 tests failed out of 1", one.output())
        self.assertIn("WineRunnerProbe.Passes", one.output())

    def test_a_run_killed_outright_leaves_no_lock_and_the_next_ends_its_server(self):
        killed = self.start()
        self.wait_until_held(killed)
        # The runner's shell alone, as a closed terminal might leave it: its ctest, tests and
        # wineserver stay.
        os.kill(killed.proc.pid, 9)
        killed.proc.wait()
        one = self.start("-R", r"^WineRunnerProbe\.Passes$")
        self.assertEqual(one.finish(), 0, one.output())
        self.assertIn("100% tests passed, 0 tests failed out of 1", one.output())
        # The killed run's server went with the next run's start, and its tests with it.
        self.assertTrue(killed.said("Errors while running CTest"), killed.output())
        self.assertIn("wine-gtest: WineRunnerProbe.HoldsTheRun ended without a verdict", killed.output())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: wine_runner_test.py PROBE_BUILD_FOLDER [unittest arguments]")
    PROBE_BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
