#!/usr/bin/env python3
"""The test command (tools/test.sh) runs every group whatever an earlier one did, and ends
naming each group that failed; a group that runs no test has failed.

The command runs from a copy of itself in a folder of the test's own, beside stand-ins for the
scripts it calls (the machine's setup, the builds, the display and the Windows runner), so that
each case says which build or group fails. The native and the gate groups run the real ctest over
build folders whose tests only pass or fail, so that what ctest does with the command's options
(no test found) is ctest's own.
"""
import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))

NATIVE = "native tests"
GATE = "benchmark correctness gate"
WINDOWS = "Windows tests (Wine)"

STAND_INS = {
    "setup-machine.sh": "exit 0\n",
    # Builds the kind named, or fails when the case says so.
    "build.sh": textwrap.dedent("""\
        echo "build $1" >> "$CALLS"
        case " $FAILING_BUILDS " in *" $1 "*) echo "build.sh: the $1 build failed" >&2; exit 1 ;; esac
        exit 0
        """),
    "with-display.sh": 'exec "$@"\n',
    "run-wine-tests.sh": textwrap.dedent("""\
        echo "windows $*" >> "$CALLS"
        exit "$WINDOWS_STATUS"
        """),
}


class TestCommandTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.root = tmp.name
        tools = os.path.join(self.root, "tools")
        os.mkdir(tools)
        shutil.copy(os.path.join(ROOT, "tools", "test.sh"), tools)
        for name, body in STAND_INS.items():
            path = os.path.join(tools, name)
            with open(path, "w") as f:
                f.write("#!/usr/bin/env bash\n" + body)
            os.chmod(path, 0o755)
        self.calls = os.path.join(self.root, "calls")

    def build_folder(self, kind, tests):
        """A build folder whose ctest knows the tests given as {name: exit code}."""
        folder = os.path.join(self.root, "build", kind)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as f:
            for name, status in tests.items():
                f.write(f'add_test({name} "/bin/sh" "-c" "exit {status}")\n')

    def run_command(self, native=None, gate=None, windows_status=0, failing_builds=""):
        self.build_folder("native", native if native is not None else {"edit_rules": 0, "frames": 0})
        self.build_folder("bench", gate if gate is not None else {"graphics_bench.gate": 0, "bench_reference": 1})
        env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "QUARN_")) and k != "DISPLAY"}
        env.update(CALLS=self.calls, WINDOWS_STATUS=str(windows_status), FAILING_BUILDS=failing_builds)
        r = subprocess.run([os.path.join(self.root, "tools", "test.sh")], env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=120)
        calls = []
        if os.path.exists(self.calls):
            with open(self.calls) as f:
                calls = f.read().splitlines()
        return r, calls

    def test_every_group_runs_and_each_failed_one_is_named(self):
        cases = [
            # (what fails, native tests, gate tests, Windows status, failing builds, groups named)
            ("nothing", None, None, 0, "", []),
            ("a native test", {"edit_rules": 0, "frames": 1}, None, 0, "", [NATIVE]),
            ("a native and a Windows test", {"frames": 1}, None, 8, "", [NATIVE, WINDOWS]),
            ("the gate", None, {"graphics_bench.gate": 1}, 0, "", [GATE]),
            # Renamed or unregistered gate tests: the group runs nothing, which is no pass.
            ("no gate test", None, {"bench_reference": 0}, 0, "", [GATE]),
            ("no native test", {}, None, 0, "", [NATIVE]),
            ("the bench build", None, None, 0, "bench", [GATE]),
            ("the native build and the Windows tests", None, None, 8, "native", [NATIVE, WINDOWS]),
        ]
        for what, native, gate, windows_status, failing_builds, named in cases:
            with self.subTest(failing=what):
                if os.path.exists(self.calls):
                    os.remove(self.calls)
                r, calls = self.run_command(native, gate, windows_status, failing_builds)
                out = r.stdout + r.stderr
                # Every build was made and the Windows group ran, whatever failed before.
                self.assertEqual([c for c in calls if c.startswith("build")],
                                 ["build native", "build bench", "build win"], out)
                self.assertIn("windows " + os.path.join(self.root, "build", "win"), calls, out)
                if not named:
                    self.assertEqual(r.returncode, 0, out)
                    self.assertNotIn("FAILED:", out)
                    continue
                self.assertEqual(r.returncode, 1, out)
                self.assertIn("test: FAILED: " + ", ".join(named) + "\n", r.stderr)
        # The gate group runs only the gate's tests.
        r, _ = self.run_command(gate={"graphics_bench.gate": 0, "graphics_bench.gate_refuses_rule": 0,
                                      "bench_reference": 1})
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("100% tests passed, 0 tests failed out of 2", r.stdout)

    def test_the_groups_come_in_order_under_their_headings(self):
        r, _ = self.run_command()
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        headings = [line for line in r.stdout.splitlines() if line.startswith("== ")]
        self.assertEqual(headings, ["== " + NATIVE, "== " + GATE, "== " + WINDOWS])


if __name__ == "__main__":
    unittest.main()
