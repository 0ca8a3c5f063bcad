"""What the tests of the scripts that run Wine share: a run whose output is collected as it
comes, and the kernel's own word on whether a run waits on a prefix's lock
(tools/wine-session.sh), so that a test can tell a run that waits from one that has not got there
yet without any timing."""
import os
import subprocess
import threading
import time

# A bound on each wait, not a means of ordering: a first run on a fresh clone makes the prefix.
WAIT_S = 240
WAITING = "is in use by another run"


class Run:
    """One command in a process group of its own, its output (both streams) collected."""

    def __init__(self, argv, env, cwd=None):
        self.proc = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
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
        """Ends what is left of the run: its own process group."""
        try:
            os.killpg(self.proc.pid, 9)
        except ProcessLookupError:
            pass
        self.proc.wait()

    def close(self):
        self.reader.join(WAIT_S)
        self.proc.stdout.close()


def waits_on_lock(run, lock_path):
    """True when a process of the run's group is blocked on the lock file, as /proc/locks shows
    a waiter: "N: -> FLOCK ADVISORY WRITE PID MAJOR:MINOR:INODE ..."."""
    try:
        st = os.stat(lock_path)
    except FileNotFoundError:
        return False
    file_id = f"{os.major(st.st_dev):02x}:{os.minor(st.st_dev):02x}:{st.st_ino}"
    with open("/proc/locks") as f:
        for line in f:
            fields = line.split()
            if "->" not in fields or file_id not in fields:
                continue
            pid = int(fields[fields.index("->") + 4])
            try:
                if os.getpgid(pid) == run.proc.pid:
                    return True
            except ProcessLookupError:
                pass
    return False


def wait_until_waiting(test, run, lock_path, gone_ahead):
    """Fails the test unless the run comes to wait on the lock before it ends or gone_ahead()
    shows that it went on without waiting."""
    deadline = time.monotonic() + WAIT_S
    while not waits_on_lock(run, lock_path):
        test.assertFalse(gone_ahead(), "the second run went on without waiting:\n" + run.output())
        test.assertIsNone(run.proc.poll(), "the second run ended without waiting:\n" + run.output())
        test.assertLess(time.monotonic(), deadline, "the second run never waited:\n" + run.output())
        time.sleep(0.02)
