"""The terminal going away under the program (a dropped SSH session): the
process ends within a second, by the hang-up signal or with status 1 when it
ignores that signal, and burns no CPU on the way."""

import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time

import pytest

from app_driver import READY_MARK
from conftest import BINARY, write_conf

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User and system time the process used so far, from /proc/<pid>/stat."""
    with open(f"/proc/{pid}/stat", "rb") as stat:
        fields = stat.read().rsplit(b")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def spawn(cwd, env, ignore_hangup):
    pid, master = pty.fork()
    if pid == 0:  # the child: the pty is its controlling terminal
        try:
            if ignore_hangup:  # as nohup leaves it; kept across exec
                signal.signal(signal.SIGHUP, signal.SIG_IGN)
            os.chdir(cwd)
            os.execve(str(BINARY), [str(BINARY)], env)
        finally:
            os._exit(127)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
    return pid, master


def read_until(master, needle, timeout=10.0):
    seen = b""
    deadline = time.monotonic() + timeout
    while needle not in seen:
        left = deadline - time.monotonic()
        assert left > 0, f"timed out waiting for {needle!r}: {seen!r}"
        if select.select([master], [], [], left)[0]:
            seen += os.read(master, 65536)
    return seen


@pytest.mark.parametrize("ignore_hangup, screen, ended_by", [
    (False, "Enter your API key", "signal"),  # a text input: its cursor blinks on a timer
    (True, "Enter your API key", "status 1"),
    (False, "Select an action", "signal"),    # no timer: the loop sleeps in poll() alone
    (True, "Select an action", "status 1"),
])
def test_closing_the_terminal_ends_the_program(sandbox, workdir, app_env, ignore_hangup, screen, ended_by):
    if screen == "Select an action":
        write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    pid, master = spawn(workdir, app_env, ignore_hangup)
    try:
        assert READY_MARK in read_until(master, screen.encode())  # raw mode is on before the first frame
        time.sleep(0.3)  # settled: whatever start-up work there was is done
        cpu_before = cpu_seconds(pid)
        os.close(master)
        master = None
        closed = time.monotonic()
        while True:
            done, status, usage = os.wait4(pid, os.WNOHANG)
            if done:
                break
            # Far past any end a loaded machine delays, far short of a program that lives on.
            assert time.monotonic() - closed < 10.0, "the program outlived its terminal by ten seconds"
            time.sleep(0.01)
        pid = None
    finally:
        if master is not None:
            os.close(master)
        if pid is not None:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
    if ended_by == "signal":
        assert os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGHUP, status
    else:
        assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1, status
    burnt = usage.ru_utime + usage.ru_stime - cpu_before
    assert burnt < 0.2, f"{burnt:.3f} s of CPU after the terminal closed"
