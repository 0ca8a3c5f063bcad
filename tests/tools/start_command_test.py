#!/usr/bin/env python3
"""The start command (tools/start.sh) typed as the README gives it, from the repository's top.

`tools/start.sh` on a desktop: run on a virtual display the test starts for it, it builds the
console and starts it; the test waits for the console's main window (by its title) while the
command keeps running, closes it as a user does (Alt+F4, then "No" to saving a scene file) and
sees the command end with exit code 0.

`tools/start.sh --screenshot FILE` on a machine without a screen: run without a display, it makes
its own. A stand-in for ImageMagick's `import` on PATH holds the command's picture of the whole
screen, its last look before it closes the console, until the test has seen the console's window
on that display; then the command takes the picture, closes the console and ends with exit code
0, and the picture shows the console. So the window is seen without racing the command that
closes it.

Each run builds the console first (nothing to do once the test command has built it) and runs
it in the start command's own Wine prefix (build/win/wineprefix-console): a first start makes
the prefix, slow on a loaded machine, so the waits are generous bounds, never what is checked.

Usage (the cross build's ctest runs it as start_command; it needs no display of its own):
    python3 tests/tools/start_command_test.py
"""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from wine_runs import Run

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
PREFIX = os.path.join(ROOT, "build", "win", "wineprefix-console")

CONSOLE_TITLE = "KSV52B调音软件"
QUESTION_TITLE = "提示"  # the caption of the console's message boxes: here, whether to save
# A bound on each wait, not a means of ordering: a first start configures the build and makes
# the prefix, which took minutes on a machine busy with other builds.
START_WAIT_S = 600


class VirtualDisplay:
    """An Xvfb of the test's own, on the display number it picks itself (-displayfd)."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1400x900x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()  # empty when Xvfb ended without one
        if not number:
            self.close()
            raise RuntimeError("Xvfb gave no display number")
        self.name = ":" + number

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def shown_windows(display, title):
    """The ids of the display's mapped windows named exactly title."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                       env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    return r.stdout.split()


def xdotool(display, *args):
    subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), check=True,
                   stdout=subprocess.DEVNULL)


class StartCommandTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        # Nothing of a surrounding run's session or display.
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("WINE", "QUARN_")) and k != "DISPLAY"}
        self.runs = []
        self.addCleanup(self.clean_up)

    def clean_up(self):
        for run in self.runs:
            run.stop()
        # A console left by a failed check goes with its server.
        subprocess.run(["wineserver", "-k"], env=dict(self.env, WINEPREFIX=PREFIX),
                       stderr=subprocess.DEVNULL, check=False)
        for run in self.runs:
            run.close()

    def start(self, args, env):
        run = Run([os.path.join("tools", "start.sh"), *args], env, cwd=ROOT)
        self.runs.append(run)
        return run

    def wait_for_window(self, run, display, title):
        """The id of the window named title once it shows, the command running all the while."""
        deadline = time.monotonic() + START_WAIT_S
        while True:
            self.assertIsNone(run.proc.poll(), f"the command ended before a window {title} showed:\n" + run.output())
            found = shown_windows(display, title)
            if found:
                return found[0]
            self.assertLess(time.monotonic(), deadline, f"no window {title} showed:\n" + run.output())
            time.sleep(0.1)

    def test_the_console_starts_on_the_display_and_the_command_ends_when_it_is_closed(self):
        display = VirtualDisplay()
        self.addCleanup(display.close)
        run = self.start([], dict(self.env, DISPLAY=display.name))

        console = self.wait_for_window(run, display.name, CONSOLE_TITLE)
        self.assertIsNone(run.proc.poll(), run.output())
        xdotool(display.name, "windowfocus", "--sync", console, "key", "alt+F4")
        question = self.wait_for_window(run, display.name, QUESTION_TITLE)
        xdotool(display.name, "windowfocus", "--sync", question, "key", "n")

        self.assertEqual(run.finish(), 0, run.output())
        self.assertIn("start: starting the console against the emulated amplifier", run.output())
        self.assertEqual(shown_windows(display.name, CONSOLE_TITLE), [], run.output())

    def test_a_screenshot_without_a_screen_shows_the_console_and_the_command_ends(self):
        seen = os.path.join(self.dir, "display")
        release = os.path.join(self.dir, "release")
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        real_import = shutil.which("import")
        self.assertIsNotNone(real_import, "ImageMagick's import is not installed")
        stand_in = os.path.join(bin_dir, "import")
        with open(stand_in, "w") as f:
            f.write(f"""#!/bin/sh
# The picture of the whole screen waits for the test's word; the looks at the window do not.
if [ "$1" = -window ] && [ "$2" = root ]; then
  echo "$DISPLAY" > '{seen}.part' && mv '{seen}.part' '{seen}'
  while [ ! -e '{release}' ]; do sleep 0.05; done
fi
exec '{real_import}' "$@"
""")
        os.chmod(stand_in, 0o755)
        shot = os.path.join(self.dir, "shot.png")
        run = self.start(["--screenshot", shot], dict(self.env, PATH=bin_dir + os.pathsep + self.env["PATH"]))

        deadline = time.monotonic() + START_WAIT_S
        while not os.path.exists(seen):
            self.assertIsNone(run.proc.poll(), "the command ended before its picture:\n" + run.output())
            self.assertLess(time.monotonic(), deadline, "the command never took its picture:\n" + run.output())
            time.sleep(0.1)
        with open(seen) as f:
            display = f.read().strip()
        self.assertTrue(display, run.output())
        console = self.wait_for_window(run, display, CONSOLE_TITLE)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", console],
                                  env=dict(os.environ, DISPLAY=display), capture_output=True, text=True,
                                  check=True).stdout
        place = dict(line.split("=", 1) for line in geometry.split())
        open(release, "w").close()

        self.assertEqual(run.finish(), 0, run.output())
        self.assertIn("screenshot saved to " + shot, run.output())
        size = subprocess.run(["identify", "-format", "%w %h", shot], capture_output=True, text=True, check=True)
        self.assertEqual(size.stdout, "1400 900")
        # Where the console's window was, the picture shows it painted: many colours, not the
        # black of a window not yet painted.
        crop = "{WIDTH}x{HEIGHT}+{X}+{Y}".format(**place)
        colours = subprocess.run(["convert", shot, "-crop", crop, "-format", "%k", "info:"],
                                 capture_output=True, text=True, check=True)
        self.assertGreater(int(colours.stdout), 100, crop)


if __name__ == "__main__":
    unittest.main()
