"""Every way out while a file is being written (a quit key, SIGTERM, SIGINT,
SIGHUP, the timers', user and CPU-limit signals, a crash) leaves no temporary
file behind, a copy of vexlat.json holds the API key, and leaves the terminal
as it was. The write is held in its flush by a preloaded library
(tests/support/slow_sync_shim.cpp), so the temporary file is on disk when the
program is told to end."""

import os
import resource
import signal
import termios
import time

import pytest

from conftest import BUILD_DIR, write_conf

SHIM = BUILD_DIR / "libvexlat_slow_sync.so"

# The way out, and how the process ends: an exit status or a signal.
WAYS_OUT = [
    ("q", ("status", 0)),
    (signal.SIGTERM, ("status", 0)),  # ends like a quit
    (signal.SIGINT, ("status", 1)),   # an interrupt from outside is a failure of the run
    # The other signals whose default ends a process end it by the signal
    # itself (a shell reports 128 + its number), after the clean-up.
    *[(sig, ("signal", sig)) for sig in (signal.SIGHUP, signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2,
                                         signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU)],
    (signal.SIGSEGV, ("signal", signal.SIGSEGV)),  # the crash handler's way
]

WAY_OUT_NAMES = [getattr(way, "name", way) for way, _ in WAYS_OUT]


def temporaries(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*")
                  if p.name.startswith((".json-", ".tmp-")))


def wait_for_mark(app, mark, timeout=10.0):
    """Waits until the write is held in its flush, reading the screen meanwhile."""
    deadline = time.monotonic() + timeout
    while not mark.exists():
        assert time.monotonic() < deadline, "no write reached its flush\n" + app.dump()
        app._pump(0.05)


def end(app, way_out):
    if way_out == "q":
        app.press("q")
    else:
        os.kill(app.child.pid, way_out)
    app.wait_exit()
    assert_terminal_restored(app)
    return ("signal", app.child.signalstatus) if app.child.signalstatus else ("status", app.exit_status)


def assert_terminal_restored(app):
    """The pseudo-terminal's line mode is cooked again (raw mode undone), and the
    cursor and bracketed paste were turned back after they were last set."""
    cooked = termios.ICANON | termios.ECHO | termios.ISIG
    assert termios.tcgetattr(app.child.child_fd)[3] & cooked == cooked, "left in raw mode"
    raw = app.raw
    assert raw.rfind(b"\x1b[?2004l") > raw.rfind(b"\x1b[?2004h") >= 0, "bracketed paste left on"
    assert raw.rfind(b"\x1b[?25h") > raw.rfind(b"\x1b[?25l") >= 0, "cursor left hidden"


@pytest.fixture
def slow_flush(app_env, tmp_path):
    """Every flush of the program started from now on is held for good; returns
    the file whose existence tells that one has begun."""
    assert SHIM.exists(), f"no {SHIM.name} in {BUILD_DIR}: build the tests"
    mark = tmp_path / "flush-started"
    app_env.update({"LD_PRELOAD": str(SHIM), "VEXLAT_SLOW_SYNC": str(mark)})
    return mark


def no_core_file(app):
    resource.prlimit(app.child.pid, resource.RLIMIT_CORE, (0, 0))


@pytest.mark.parametrize("way_out, ending", WAYS_OUT, ids=WAY_OUT_NAMES)
def test_ending_while_the_configuration_is_written(start_app, sandbox, workdir, slow_flush, way_out, ending):
    app = start_app()
    no_core_file(app)
    app.wait_for("Enter your API key (required)")
    app.type(sandbox.demo_key)
    app.press("enter")
    app.wait_for("Shop app")
    app.press("enter")
    app.wait_for("Android")
    app.press("enter")
    app.wait_for("Enter the path to the translations folder (required)")
    app.press("enter")
    app.wait_for("Generating conf file")
    wait_for_mark(app, slow_flush)
    held = temporaries(workdir)
    assert len(held) == 1 and held[0].startswith(".json-"), held

    assert end(app, way_out) == ending
    assert temporaries(workdir) == []
    assert sorted(p.name for p in workdir.iterdir()) == [], "neither vexlat.json nor its copy"


@pytest.mark.parametrize("way_out, ending", WAYS_OUT, ids=WAY_OUT_NAMES)
def test_ending_while_a_translation_is_written(start_app, sandbox, workdir, slow_flush, way_out, ending):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "android")
    app = start_app()
    no_core_file(app)
    app.wait_for("Select an action")
    app.press("enter")
    app.wait_for("Pulling translations")
    wait_for_mark(app, slow_flush)
    held = temporaries(workdir)
    assert len(held) == 1 and "/.tmp-" in held[0], held
    folder = (workdir / held[0]).parent

    assert end(app, way_out) == ending
    assert temporaries(workdir) == []
    assert list(folder.iterdir()) == [], "the file being written is not there either"
