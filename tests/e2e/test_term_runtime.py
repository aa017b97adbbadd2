"""The terminal runtime as a user meets it: the example program in a real
pseudo-terminal, checked through a pyte screen and the terminal's mode."""

import pathlib
import signal
import subprocess
import sys
import time

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import term_support  # noqa: E402

pytestmark = pytest.mark.skipif(
    not term_support.example_path().exists(), reason="term_example is not built"
)


@pytest.fixture
def session():
    sessions = []

    def start(**kwargs):
        s = term_support.Session(**kwargs)
        sessions.append(s)
        s.wait_text("Example")
        return s

    yield start
    for s in sessions:
        s.close()


def row_index(s, text):
    return next(i for i, line in enumerate(s.lines()) if text in line)


def test_quit_keeps_the_last_frame_and_restores_the_terminal(session):
    s = session()
    s.wait_text("background work done")
    s.send("abc")
    s.wait_text(">> abc")
    s.send("q")
    status, before, after = s.finish()
    assert status == 0
    assert before == after
    lines = s.lines()
    # The frame stays; only its last (blank) line was taken by the shell's next output.
    assert lines[row_index(s, "RC:") - 1] == "  end"
    assert any(">> abc" in line for line in lines)
    assert "last key: [q]" in "\n".join(lines)
    assert not s.screen.cursor.hidden
    raw = s.raw
    assert raw.rfind(b"\x1b[?2004l") > raw.rfind(b"\x1b[?2004h") > 0
    assert raw.rfind(b"\x1b[?25h") > raw.rfind(b"\x1b[?25l") > 0


def test_ctrl_c_is_a_key_not_a_signal(session):
    s = session()
    s.send("\x03")
    status, before, after = s.finish()
    assert status == 0
    assert before == after
    assert "last key: [ctrl+c]" in "\n".join(s.lines())


def test_sigterm_ends_like_quit(session):
    s = session()
    s.send("xy")
    s.wait_text(">> xy")
    s.kill_example(signal.SIGTERM)
    status, before, after = s.finish()
    assert status == 0
    assert before == after
    assert any(">> xy" in line for line in s.lines())


def test_sigint_from_outside_ends_with_an_error(session):
    s = session()
    s.kill_example(signal.SIGINT)
    status, before, after = s.finish()
    assert status == 1
    assert before == after
    assert "error: program was interrupted" in "\n".join(s.lines())


def test_resize_redraws_at_the_new_width(session):
    s = session(columns=80, rows=24)
    s.wait_text("size 80x24")
    s.resize(50, 20)
    s.wait_text("size 50x20")
    lines = s.lines()
    rule = lines[row_index(s, "|")]
    assert rule == "  " + "=" * 46 + "|"
    # The long line is cut at the width and never wraps into the next row.
    digits = lines[row_index(s, "0123456789")]
    assert digits == ("  " + "0123456789" * 10)[:50]
    assert lines[row_index(s, "0123456789") + 1].startswith("  end")
    # Nothing of the wider frame is left around the new one.
    assert not any("=" * 47 in line for line in lines)
    s.send("q")
    assert s.finish()[0] == 0


def test_lone_escape_quits_without_a_noticeable_wait(session):
    s = session()
    s.wait_text("background work done")
    start = time.monotonic()
    s.send("\x1b")
    s.wait_raw(b" END", timeout=5)
    assert time.monotonic() - start < 1.0
    assert "last key: [esc]" in "\n".join(s.lines())


def test_arrow_keys_and_paste_arrive_as_single_keys(session):
    s = session()
    s.send("ab\x1b[D")
    s.wait_text("last key: [left]")
    s.send("\x1b[200~q q\x1b[201~")  # a paste never matches the quit key
    s.wait_text("last key: [[q q]]")
    s.wait_text(">> aq qb")
    s.send("\x1b[200~1\r\n2\x1b[201~")
    s.wait_text(">> aq q12b")
    s.send("q")
    assert s.finish()[0] == 0


def test_input_comes_from_the_terminal_when_stdin_is_not_one(session):
    example = str(term_support.example_path())
    s = session(command=f"echo ignored | {example}")
    s.send("zz")
    s.wait_text(">> zz")
    s.send("q")
    status, before, after = s.finish()
    assert status == 0
    assert before == after


def test_without_any_terminal_the_run_fails():
    result = subprocess.run(
        [str(term_support.example_path())],
        stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        start_new_session=True,  # no controlling terminal
        timeout=10,
    )
    assert result.returncode == 1
    assert result.stdout.startswith(b"error: could not open a new TTY")
