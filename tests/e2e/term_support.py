"""Runs the terminal runtime's example program in a pseudo-terminal and keeps a
pyte screen of what it drew."""

import os
import pathlib
import shlex
import signal
import time

import pexpect
import pyte

REPO = pathlib.Path(__file__).resolve().parents[2]


def build_dir():
    return pathlib.Path(os.environ.get("VEXLAT_BUILD_DIR", REPO / "build" / "test"))


def example_path():
    return build_dir() / "internal" / "widgets" / "example" / "term_example"


class Session:
    """The example started by a shell that prints the terminal mode before and
    after it, and its exit status."""

    def __init__(self, columns=80, rows=24, command=None, env=None):
        example = shlex.quote(str(example_path()))
        command = command or example
        script = (
            'printf "MODE1:%s\\r\\n" "$(stty -g)"; '
            f"{command}; rc=$?; "
            'printf "RC:%s MODE2:%s END\\r\\n" "$rc" "$(stty -g)"; '
            "exec sleep 30"
        )
        full_env = dict(os.environ)
        full_env.update({"TERM": "xterm-256color", "COLORTERM": "truecolor"})
        full_env.pop("NO_COLOR", None)
        full_env.update(env or {})
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        self.child = pexpect.spawn("/bin/sh", ["-c", script], dimensions=(rows, columns), env=full_env)
        self.wait_raw(b"MODE1:")

    def pump(self, timeout=0.05):
        try:
            data = self.child.read_nonblocking(65536, timeout=timeout)
        except (pexpect.TIMEOUT, pexpect.EOF):
            return
        self.raw += data
        self.stream.feed(data)

    def wait(self, predicate, timeout=5.0, what="condition"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate():
                return
            self.pump()
        raise AssertionError(f"timed out waiting for {what}; screen:\n" + "\n".join(self.lines()))

    def wait_raw(self, needle, timeout=5.0):
        self.wait(lambda: needle in self.raw, timeout, repr(needle))

    def wait_text(self, text, timeout=5.0):
        self.wait(lambda: any(text in line for line in self.screen.display), timeout, repr(text))

    def lines(self):
        return [line.rstrip() for line in self.screen.display]

    def send(self, data):
        self.child.send(data)

    def resize(self, columns, rows):
        self.screen.resize(rows, columns)
        self.child.setwinsize(rows, columns)

    def example_pid(self):
        """The shell's child: the example while it runs."""
        path = f"/proc/{self.child.pid}/task/{self.child.pid}/children"
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            pids = pathlib.Path(path).read_text().split()
            if pids:
                return int(pids[0])
            time.sleep(0.02)
        raise AssertionError("the example did not start")

    def kill_example(self, sig=signal.SIGTERM):
        os.kill(self.example_pid(), sig)

    def finish(self, timeout=5.0):
        """Waits for the shell's closing line; returns (status, mode before, mode after)."""
        self.wait_raw(b" END", timeout)
        text = self.raw.decode("utf-8", "replace")
        before = text.split("MODE1:", 1)[1].split("\n", 1)[0].strip()
        tail = text.split("RC:", 1)[1]
        status = int(tail.split(" ", 1)[0])
        after = tail.split("MODE2:", 1)[1].split(" END", 1)[0]
        return status, before, after

    def close(self):
        self.child.close(force=True)
