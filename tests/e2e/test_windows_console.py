"""The runtime's Windows console side under wine: the example program built
for Windows, run by wine in a real pseudo-terminal, whose console turns the
terminal's bytes into input records and draws the program's virtual-terminal
output. Runs when VEXLAT_WINDOWS_BUILD_DIR names a Windows build folder (the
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

pytestmark = pytest.mark.skipif(
    not WINDOWS_BUILD or not EXAMPLE.exists() or shutil.which("wine") is None,
    reason="no Windows build of term_example (VEXLAT_WINDOWS_BUILD_DIR) or no wine",
)

# Wine starts its console and the program slowly, the first time in a prefix most.
START = 90.0
STEP = 20.0


@pytest.fixture
def session():
    env = {
        "WINEPREFIX": os.environ.get("WINEPREFIX", str(pathlib.Path(WINDOWS_BUILD).resolve() / "wine")),
        "WINEDEBUG": "-all",
    }
    s = term_support.Session(command="wine " + shlex.quote(str(EXAMPLE.resolve())), env=env)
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
