"""Runs vexlat in a pseudo-terminal and reads its screen through a terminal emulator."""

import os
import time

import pexpect
import pyte

KEYS = {
    "enter": "\r",
    "esc": "\x1b",
    "ctrl+c": "\x03",
    "ctrl+u": "\x15",
    "up": "\x1b[A",
    "down": "\x1b[B",
    "backspace": "\x7f",
}

DEFAULT_TIMEOUT = 10.0
VARIATION_SELECTOR = "\ufe0f".encode()
READY_MARK = b"\x1b[?2004h"  # bracketed paste on


class App:
    """One vexlat process on a pty of a fixed size, its output fed into a pyte screen."""

    def __init__(self, binary, args, cwd, env, columns=100, rows=30):
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        self.child = pexpect.spawn(binary, list(args), cwd=cwd, env=env, dimensions=(rows, columns))
        self.exit_status = None

    # -- reading ------------------------------------------------------------------

    def _pump(self, timeout):
        """Feeds what the program wrote within `timeout` seconds; False at its end."""
        try:
            data = self.child.read_nonblocking(65536, timeout=timeout)
        except pexpect.TIMEOUT:
            return True
        except pexpect.EOF:
            return False
        self.raw += data
        # pyte 0.8 drops the rest of a line after the variation selector U+FE0F,
        # so the emulator gets the text without it ("⚠️" shows as "⚠").
        self.stream.feed(data.replace(VARIATION_SELECTOR, b""))
        return True

    def lines(self):
        return [line.rstrip() for line in self.screen.display]

    def text(self):
        return "\n".join(self.lines())

    def dump(self):
        return "---- screen ----\n" + self.text() + "\n----------------"

    def wait_for(self, condition, timeout=DEFAULT_TIMEOUT):
        """Waits until `condition` (a text on screen, or a function of the screen's text) holds."""
        if callable(condition):
            def test(text):
                try:
                    return condition(text)
                except AssertionError:  # e.g. a line looked for is not drawn yet
                    return False
        else:
            def test(text):
                return condition in text
        deadline = time.monotonic() + timeout
        while True:
            if test(self.text()):
                return
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError(f"timed out waiting for {condition!r}\n{self.dump()}")
            if not self._pump(min(remaining, 0.1)) and not test(self.text()):
                raise AssertionError(f"the program ended while waiting for {condition!r}\n{self.dump()}")

    def wait_ready(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the runtime's terminal set-up, written once raw mode is on:
        keys sent before it would meet the line discipline's cooked mode."""
        self.wait_for(lambda _: READY_MARK in self.raw, timeout)

    def line_with(self, text):
        for line in self.lines():
            if text in line:
                return line
        raise AssertionError(f"no line holds {text!r}\n{self.dump()}")

    # -- writing ------------------------------------------------------------------

    def press(self, *keys):
        for key in keys:
            self.child.send(KEYS.get(key, key))

    def type(self, text):
        self.child.send(text)

    def resize(self, columns, rows):
        self.child.setwinsize(rows, columns)
        self.screen.resize(rows, columns)

    # -- ending -------------------------------------------------------------------

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while self._pump(max(0.0, min(0.1, deadline - time.monotonic()))):
            if time.monotonic() > deadline:
                raise AssertionError(f"the program did not end\n{self.dump()}")
        self.child.wait()
        self.exit_status = self.child.exitstatus
        return self.exit_status

    def close(self):
        if self.child.isalive():
            self.child.terminate(force=True)
