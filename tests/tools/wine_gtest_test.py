#!/usr/bin/env python3
"""ctest's Wine emulator (tools/wine-gtest.sh) passes a test only when Google Test's last word
on it is a pass and the exit code is 0, and runs nothing outside the runner's session.

A stand-in `wine` on PATH prints what each case gives and ends as told, the way a Wine process
does whose wineserver went away: exit code 0 with its output cut short or missing, a signal, or
Wine's own error line. A process that printed nothing is started once more, and only such a one.
"""
import os
import subprocess
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RUNNER = os.path.join(ROOT, "tools", "wine-gtest.sh")

FAKE_WINE = textwrap.dedent("""\
    #!/usr/bin/env bash
    printf '%s\\n' "$WINEPREFIX" "$@" > "$FAKE_WINE_ARGS"
    echo started >> "$FAKE_WINE_CALLS"
    # Wine failing to start a process on a loaded machine: nothing printed, exit code 1.
    if [ -n "$FAKE_WINE_FIRST_SILENT" ] && [ "$(wc -l < "$FAKE_WINE_CALLS")" = 1 ]; then exit 1; fi
    printf '%s' "$FAKE_WINE_STDOUT"
    printf '%s' "$FAKE_WINE_STDERR" >&2
    if [ -n "$FAKE_WINE_SIGNAL" ]; then
      # Not bash itself: bash ignores SIGQUIT.
      ulimit -c 0
      exec python3 -c 'import os, signal, sys; os.kill(os.getpid(), signal.Signals[sys.argv[1]])' \
        "SIG$FAKE_WINE_SIGNAL"
    fi
    exit "$FAKE_WINE_STATUS"
    """)

NAME = "Suite.Test"


def run_line(name=NAME):
    return f"[ RUN      ] {name}\r\n"


def ok_line(name=NAME):
    return f"[       OK ] {name} (3 ms)\r\n"


class WineGtestTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        wine = os.path.join(self.tmp.name, "wine")
        with open(wine, "w") as f:
            f.write(FAKE_WINE)
        os.chmod(wine, 0o755)
        self.args_file = os.path.join(self.tmp.name, "args")
        self.calls_file = os.path.join(self.tmp.name, "calls")

    def calls(self):
        with open(self.calls_file) as f:
            return len(f.read().splitlines())

    def run_runner(self, args, stdout="", stderr="", status=0, signal="", session="/prefix/of/the/run",
                   first_silent=False):
        if os.path.exists(self.calls_file):
            os.remove(self.calls_file)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "QUARN_"))}
        if session is not None:
            env["QUARN_WINE_SESSION"] = session
        env.update(PATH=self.tmp.name + os.pathsep + env["PATH"],
                   FAKE_WINE_ARGS=self.args_file, FAKE_WINE_STDOUT=stdout,
                   FAKE_WINE_STDERR=stderr, FAKE_WINE_STATUS=str(status),
                   FAKE_WINE_SIGNAL=signal, FAKE_WINE_CALLS=self.calls_file,
                   FAKE_WINE_FIRST_SILENT="1" if first_silent else "")
        r = subprocess.run([RUNNER, "prog.exe"] + args, env=env, capture_output=True, timeout=30)
        # Decoded by hand: the output's \r must come through as Wine printed it.
        return subprocess.CompletedProcess(r.args, r.returncode, r.stdout.decode(),
                                           r.stderr.decode())

    def test_one_test_passes_only_with_its_verdict_and_exit_code_0(self):
        recvmsg = "err:  recvmsg: Connection reset by peer\n"
        cases = [
            # (what it is, stdout, stderr, exit status, signal, runner's status, its message)
            ("passed", run_line() + ok_line(), "", 0, "", 0, None),
            ("skipped", run_line() + f"[  SKIPPED ] {NAME} (0 ms)\r\n", "", 0, "", 0, None),
            ("verdict, then a failing exit", run_line() + ok_line(), "", 3, "", 3,
             f"{NAME} printed its verdict, but its Wine process then failed (exit code 3)"),
            ("no output at all, exit code 0", "", "", 0, "", 1,
             f"{NAME} never started (exit code 0)"),
            ("only Wine's error", "", recvmsg, 1, "", 1, f"{NAME} never started (exit code 1)"),
            ("cut after RUN, exit code 0", "Running main()\r\n" + run_line(), "", 0, "", 1,
             f"{NAME} ended without a verdict (exit code 0)"),
            ("cut after RUN by a signal", run_line(), "", 0, "QUIT", 131,
             f"{NAME} ended without a verdict (ended by signal QUIT)"),
            ("failed", run_line() + f"[  FAILED  ] {NAME} (5 ms)\r\n", "", 1, "", 1, None),
            ("failed, exit code 0", run_line() + f"[  FAILED  ] {NAME} (5 ms)\r\n", "", 0, "", 1,
             f"{NAME} failed, but its Wine process exited 0"),
            # Google Test's last word counts: a test may print a verdict of its own first.
            ("OK, then FAILED, exit code 0", run_line() + ok_line() + f"[  FAILED  ] {NAME} (5 ms)\r\n", "", 0,
             "", 1, f"{NAME} failed, but its Wine process exited 0"),
            ("OK, then FAILED in the summary", run_line() + ok_line() + "[  FAILED  ] 1 test, listed below:\r\n"
             f"[  FAILED  ] {NAME}\r\n", "", 0, "", 1, f"{NAME} failed, but its Wine process exited 0"),
            ("FAILED of its own, then OK", run_line() + f"[  FAILED  ] {NAME} is what it prints\r\n" + ok_line(),
             "", 0, "", 0, None),
            ("OK, then cut in a second run", run_line() + ok_line() + run_line(), "", 0, "", 1,
             f"{NAME} ended without a verdict (exit code 0)"),
            # Another test's lines are not this one's, even when its name begins with it.
            ("a longer name's verdict", run_line(NAME + "More") + ok_line(NAME + "More"), "", 0, "",
             1, f"{NAME} never started"),
            ("verdict without a time", run_line() + f"[       OK ] {NAME}\r\n", "", 0, "", 0, None),
        ]
        for what, out, err, status, signal, want_status, message in cases:
            with self.subTest(what):
                test = [f"--gtest_filter={NAME}", "--gtest_also_run_disabled_tests"]
                r = self.run_runner(test, out, err, status, signal)
                self.assertEqual(r.returncode, want_status, r.stderr)
                # ctest reads the test's own output as it was printed.
                self.assertEqual(r.stdout, out)
                self.assertIn(err, r.stderr)
                if message is None:
                    self.assertNotIn("wine-gtest:", r.stderr)
                else:
                    self.assertIn("wine-gtest: " + message, r.stderr)
                with open(self.args_file) as f:
                    self.assertEqual(f.read().splitlines(),
                                     ["/prefix/of/the/run", "prog.exe"] + test)
                # Only a process that printed nothing is started again, and only once.
                self.assertEqual(self.calls(), 1 if out else 2)

    def test_a_process_wine_failed_to_start_is_started_once_more(self):
        test = [f"--gtest_filter={NAME}"]
        cases = [
            # (what the second run gives, stdout, exit status, runner's status)
            ("passes", run_line() + ok_line(), 0, 0),
            ("fails", run_line() + f"[  FAILED  ] {NAME} (5 ms)\r\n", 1, 1),
        ]
        for what, out, status, want_status in cases:
            with self.subTest(what):
                r = self.run_runner(test, out, "", status, first_silent=True)
                self.assertEqual(r.returncode, want_status, r.stderr)
                self.assertEqual(self.calls(), 2)
                self.assertEqual(r.stdout, out)
                self.assertIn(f"wine-gtest: {NAME}: its Wine process printed nothing (exit code 1); "
                              "started once more", r.stderr)

    def test_a_value_parameterised_test_is_found_by_its_whole_name(self):
        name = "Cases/Suite.Test/Big"
        for out, want_status in [(run_line(name) + ok_line(name), 0),
                                 (run_line(name) + ok_line("Cases/Suite.Test/BigOne"), 1)]:
            with self.subTest(out=out):
                r = self.run_runner([f"--gtest_filter={name}"], out)
                self.assertEqual(r.returncode, want_status, r.stderr)

    def test_a_listing_must_list_a_test(self):
        listing = "Running main()\nSuite.\n  Test\n  TestMore\n"
        cases = [
            # (stdout, exit status, runner's status, its message)
            (listing, 0, 0, None),
            ("", 0, 1, "prog.exe listed no tests (exit code 0): its Wine process stopped before the list"),
            ("\r\n", 0, 1, "prog.exe listed no tests"),
            # Cut after gtest_main's first line.
            ("Running main() from gtest_main.cc\r\n", 0, 1, "prog.exe listed no tests"),
            ("", 3, 3, None),
        ]
        for out, status, want_status, message in cases:
            with self.subTest(out=out, status=status):
                r = self.run_runner(["--gtest_list_tests"], out, "", status)
                self.assertEqual(r.returncode, want_status, r.stderr)
                self.assertEqual(r.stdout, out)
                if message is None:
                    self.assertNotIn("wine-gtest:", r.stderr)
                else:
                    self.assertIn("wine-gtest: " + message, r.stderr)

    def test_outside_a_session_nothing_runs(self):
        # ctest started by hand in the build folder: no display, no prefix, no wineserver.
        for args in [[f"--gtest_filter={NAME}"], ["--gtest_list_tests"], []]:
            with self.subTest(args=args):
                r = self.run_runner(args, run_line() + ok_line(), session=None)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(os.path.join(ROOT, "tools", "run-wine-tests.sh") + " BUILD", r.stderr)
                self.assertFalse(os.path.exists(self.args_file), "Wine ran")

    def test_without_a_program_it_shows_its_usage(self):
        r = subprocess.run([RUNNER], capture_output=True, text=True, timeout=30)
        self.assertEqual(r.returncode, 2)
        self.assertIn("usage: tools/wine-gtest.sh PROGRAM", r.stderr)

    def test_a_pattern_runs_as_it_is(self):
        # A filter by hand may select many tests or none: the exit code is all there is.
        for args, status in [(["--gtest_filter=Suite.*"], 0), (["--gtest_filter=A.B:C.D"], 2),
                             ([], 0)]:
            with self.subTest(args=args):
                r = self.run_runner(args, "", "", status)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertNotIn("wine-gtest:", r.stderr)


if __name__ == "__main__":
    unittest.main()
