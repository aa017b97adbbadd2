"""What the program's process inherits or leaves behind: many descriptors from its
parent, and, after a crash, no core file that would hold the API key. Linux only
(reads /proc)."""

import os
import pathlib
import resource
import signal
import sys

import pytest

from app_driver import App
from conftest import BINARY, COLUMNS, ROWS, write_conf

pytestmark = pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads /proc")

FD_SETSIZE = 1024
INHERITED = 1100

# Starts the program the way a parent holding many descriptors would: numbers 3 to
# 3 + count - 1 open and inherited, so that every descriptor the program opens
# itself (its signal and wake-up pipes, /dev/tty) is numbered past FD_SETSIZE; core
# files allowed as far as the hard limit goes ("ulimit -c unlimited").
LAUNCHER = """
import os, resource, sys
count, stdin, binary = int(sys.argv[1]), sys.argv[2], sys.argv[3]
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, count + 256), hard))
resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY)
                   if resource.getrlimit(resource.RLIMIT_CORE)[1] == resource.RLIM_INFINITY
                   else (resource.getrlimit(resource.RLIMIT_CORE)[1],) * 2)
null = os.open(os.devnull, os.O_RDONLY)
for fd in range(3, 3 + count):
    if fd != null:
        os.dup2(null, fd, inheritable=True)
if stdin == "null":
    os.dup2(null, 0, inheritable=True)
os.execv(binary, [binary])
"""


def start(workdir, app_env, stdin="terminal", count=INHERITED):
    if resource.getrlimit(resource.RLIMIT_NOFILE)[1] < count + 256:
        pytest.skip("the hard limit of open descriptors is too low")
    app = App(sys.executable, ["-c", LAUNCHER, str(count), stdin, str(BINARY)], str(workdir), app_env,
              columns=COLUMNS, rows=ROWS)
    app.wait_ready()
    return app


def limit_line(pid, name):
    for line in pathlib.Path(f"/proc/{pid}/limits").read_text().splitlines():
        if line.startswith(name):
            return line.split()
    raise AssertionError(f"no {name!r} in /proc/{pid}/limits")


# Standard input the pty, or /dev/null so that the runtime reads keys from
# /dev/tty, opened past FD_SETSIZE too.
@pytest.mark.parametrize("stdin", ["terminal", "null"])
def test_a_whole_pull_with_1100_inherited_descriptors(sandbox, workdir, app_env, stdin):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    app = start(workdir, app_env, stdin)
    try:
        open_files = limit_line(app.child.pid, "Max open files")
        assert int(open_files[3]) > INHERITED + 3, open_files
        app.wait_for("Select an action")
        app.press("enter")
        app.wait_for("Translations pulled successfully ✅")
        assert app.wait_exit() == 0
        assert "could not wait" not in app.text()
    finally:
        app.close()


def test_a_crash_leaves_no_core_file(sandbox, workdir, app_env):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    app = start(workdir, app_env, count=0)
    try:
        app.wait_for("Select an action")
        # Allowed without limit by the parent, set to 0 by the program itself.
        assert limit_line(app.child.pid, "Max core file size")[4:6] == ["0", "0"]
        os.kill(app.child.pid, signal.SIGSEGV)
        app.wait_exit()
        assert app.child.signalstatus == signal.SIGSEGV
    finally:
        app.close()
    # Where the kernel writes cores as files, one would be in the working folder.
    pattern = pathlib.Path("/proc/sys/kernel/core_pattern").read_text().strip()
    if not pattern.startswith("|") and "/" not in pattern:
        assert [p.name for p in workdir.iterdir() if p.name.startswith(pattern.split("%")[0] or "core")] == []
