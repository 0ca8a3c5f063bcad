#!/usr/bin/env python3
"""The Windows tests' runner under Wine itself (tools/run-wine-tests.sh, tools/wine-gtest.sh).

A test that dies of a page fault fails at once with Wine's backtrace, not at its time-out; a
filter that matches no test fails. A run whose wineserver is ended while tests run fails, naming
the tests it cut and why; a second run started on the same prefix while a run goes on says so and
holds off (the kernel shows it blocked on the prefix's lock) until the first has ended, then
passes, and the first run passes too; a run killed outright leaves nothing that stops the next;
ctest alone, outside the runner, runs nothing and names the runner. The runs are of the probe
tests (tests/tools/wine_runner_probe), in their build folder, on its own prefix: the holding tests
say through a file that they run and wait for a file before they end, so that the events come in
order without any timing, and the crashing one crashes only when a file asks it to.

Usage, inside a display (the cross build's ctest runs it as wine_runner):
    tools/with-display.sh python3 tests/tools/wine_runner_test.py build/win/tests/tools/wine_runner_probe
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

from wine_runs import WAIT_S, WAITING, Run, wait_until_waiting

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RUN_WINE_TESTS = os.path.join(ROOT, "tools", "run-wine-tests.sh")
PROBE_BUILD = ""  # from the command line

HOLDERS = ["WineRunnerProbe.HoldsTheRun", "WineRunnerProbe.HoldsTheRunToo"]
ALL_TESTS = 5  # the four probe tests and the listing of its cases


class WineRunnerTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.environ.get("DISPLAY"), "run inside a display (tools/with-display.sh)")
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        self.prefix = os.path.join(PROBE_BUILD, "wineprefix")
        # Nothing of a surrounding run's session: its prefix is not this one's.
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "QUARN_"))}
        # Every test of a whole run starts at once: one still queued when a test ends the run's
        # server (or kills the runner) would start a server of its own as the next run begins.
        self.env.update(QUARN_WINEPREFIX=self.prefix, QUARN_WINE_JOBS=str(ALL_TESTS),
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
        run = Run([RUN_WINE_TESTS, PROBE_BUILD, *ctest_args], self.env)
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
        self.assertTrue(one.said(WAITING), "the second run did not say it waits:\n" + one.output())
        # Released only once the second run is seen blocked on the lock: one that said so and
        # went on would end the first run's server under its held tests.
        wait_until_waiting(self, one, self.prefix + ".lock", lambda: full.proc.poll() is not None)
        self.assertIsNone(full.proc.poll(), full.output())
        self.release()
        self.assertEqual(full.finish(), 0, full.output())
        self.assertIn(f"100% tests passed, 0 tests failed out of {ALL_TESTS}", full.output())
        self.assertEqual(one.finish(), 0, one.output())
        self.assertIn("100% tests passed, 0 tests failed out of 1", one.output())
        self.assertIn("WineRunnerProbe.Passes", one.output())

    def test_a_test_that_dies_of_a_page_fault_fails_at_once_with_its_backtrace(self):
        open(os.path.join(self.dir, "crash"), "w").close()
        run = self.start("-R", r"^WineRunnerProbe\.DiesOfAPageFault$")
        self.assertNotEqual(run.finish(), 0, run.output())
        out = run.output()
        # Not held by a crash dialog until the test's time-out, and the backtrace is there.
        self.assertNotIn("Timeout", out)
        self.assertIn("page fault", out)
        self.assertIn("Backtrace:", out)
        self.assertRegex(out, r"\d+ - WineRunnerProbe\.DiesOfAPageFault \(Failed\)")

    def test_a_filter_that_matches_no_test_fails(self):
        # A mistyped or renamed test would otherwise pass unseen.
        run = self.start("-R", r"^WineRunnerProbe\.NoSuchTest$")
        self.assertNotEqual(run.finish(), 0, run.output())
        self.assertIn("No tests were found", run.output())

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

    def test_ctest_alone_stops_at_once_and_names_the_runner(self):
        # ctest started by hand, in the build's top folder and in a folder of tests, once the
        # runner has listed that folder's tests (ctest keeps the list and runs them without
        # asking the programs again): outside the runner's session no Wine program runs.
        self.assertEqual(self.start("-R", r"^WineRunnerProbe\.Passes$").finish(), 0)
        top = PROBE_BUILD
        while not os.path.exists(os.path.join(top, "CMakeCache.txt")):
            self.assertNotEqual(top, os.path.dirname(top), "no build folder above " + PROBE_BUILD)
            top = os.path.dirname(top)
        stand_ins = os.path.join(self.dir, "bin")
        os.mkdir(stand_ins)
        called = os.path.join(self.dir, "called")
        for tool in ["wine", "wineserver", "wineboot", "Xvfb"]:
            path = os.path.join(stand_ins, tool)
            with open(path, "w") as f:
                f.write(f"#!/bin/sh\necho {tool} >> '{called}'\nexit 1\n")
            os.chmod(path, 0o755)
        env = {k: v for k, v in self.env.items() if not k.startswith("QUARN_") and k != "DISPLAY"}
        env["PATH"] = stand_ins + os.pathsep + env["PATH"]
        for folder in [top, PROBE_BUILD]:
            with self.subTest(folder=folder):
                r = subprocess.run(["ctest"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                   capture_output=True, text=True, timeout=WAIT_S)
                out = r.stdout + r.stderr
                self.assertNotEqual(r.returncode, 0, out)
                self.assertIn(os.path.join(ROOT, "tools", "run-wine-tests.sh"), out)
                self.assertNotIn("tests passed", out)
                self.assertFalse(os.path.exists(called), "Wine ran: " + out)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: wine_runner_test.py PROBE_BUILD_FOLDER [unittest arguments]")
    PROBE_BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
