"""The runtime's Windows console side under wine: the example program built
for Windows, run by wine in a real pseudo-terminal, whose console turns the
terminal's bytes into input records and draws the program's virtual-terminal
output; and the console's modes and code page as found after a run that ends
by a quit, a crash or a console control event. Runs when VEXLAT_WINDOWS_BUILD_DIR names a Windows build folder (the
Windows lane); WINEPREFIX defaults to that folder's own prefix."""

import os
import pathlib
import shlex
import shutil
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import term_support  # noqa: E402

WINDOWS_BUILD = os.environ.get("VEXLAT_WINDOWS_BUILD_DIR")
EXAMPLE = pathlib.Path(WINDOWS_BUILD or ".") / "internal" / "widgets" / "example" / "term_example.exe"
CONSOLE_MODES = pathlib.Path(WINDOWS_BUILD or ".") / "tests" / "support" / "console_modes.exe"
ENABLE_VIRTUAL_TERMINAL_PROCESSING = 0x4
ENABLE_PROCESSED_INPUT = 0x1

pytestmark = pytest.mark.skipif(
    not WINDOWS_BUILD or not EXAMPLE.exists() or not CONSOLE_MODES.exists() or shutil.which("wine") is None,
    reason="no Windows build with its tests (VEXLAT_WINDOWS_BUILD_DIR) or no wine",
)

# Wine starts its console and the program slowly, the first time in a prefix most.
START = 90.0
STEP = 20.0


def wine_env():
    return {
        "WINEPREFIX": os.environ.get("WINEPREFIX", str(pathlib.Path(WINDOWS_BUILD).resolve() / "wine")),
        "WINEDEBUG": "-all",
    }


@pytest.fixture
def session():
    s = term_support.Session(command="wine " + shlex.quote(str(EXAMPLE.resolve())), env=wine_env())
    yield s
    s.close()


def test_draws_reads_translated_keys_and_quits_on_one(session):
    s = session
    s.wait_text("background work done", timeout=START)  # a background command woke the loop
    s.wait_text("size 80x24", timeout=STEP)  # the console window's size, as the first size message
    # Wine's console sends named keys as virtual keys without a character: the
    # translation must make them the keys a terminal gives.
    for sent, key in [("x", "x"), ("\x1b[A", "up"), ("\x7f", "backspace")]:
        s.send(sent)
        s.wait_text(f"last key: [{key}]", timeout=STEP)
    # Several characters in one read are a paste, so its "q" does not quit.
    s.send("aq")
    s.wait_text("last key: [[aq]]", timeout=STEP)
    s.send("q")
    status, before, after = s.finish(timeout=STEP)
    assert status == 0
    assert before == after, "the terminal's mode is back as it was"
    assert "last key: [q]" in "\n".join(s.lines())


def console_modes(line):
    """ "input 503 output 3 codepage 437" -> {"input": 503, ...} """
    words = line.split()
    return {words[i]: int(words[i + 1]) for i in range(0, len(words), 2)}


@pytest.mark.parametrize("way", ["quit", "exception", "terminate", "control"])
def test_the_console_is_put_back_however_the_run_ends(way, tmp_path):
    report = tmp_path / "modes.txt"
    wine_path = "Z:" + str(report.resolve()).replace("/", "\\")
    command = " ".join(shlex.quote(part) for part in ["wine", str(CONSOLE_MODES.resolve()), way, wine_path])
    s = term_support.Session(command=command, env=wine_env())

    def reported(start):
        return report.exists() and any(line.startswith(start) for line in report.read_text().splitlines())

    try:
        if way == "control":
            # Wine's console on a terminal sends Ctrl+C as a control event
            # whatever the input mode: the way a console control event is seen.
            s.wait(lambda: reported("open "), timeout=START, what="the child's session")
            s.send("\x03")
        # Wine may not end after a control event: the report says all there is.
        s.wait(lambda: reported("exit "), timeout=START, what="the report")
    finally:
        s.close()
    lines = dict(line.partition(" ")[::2] for line in report.read_text().splitlines())
    before, opened, after = (console_modes(lines[key]) for key in ("before", "open", "after"))
    assert opened["output"] & ENABLE_VIRTUAL_TERMINAL_PROCESSING
    assert not opened["input"] & ENABLE_PROCESSED_INPUT, "Ctrl+C must come as a key"
    assert opened["codepage"] == 65001
    assert after == before
    assert (int(lines["exit"]) == 0) == (way == "quit")
    if way == "control":
        assert lines["seen"] == "interrupted"
