"""The command line, the quit keys, a resize, and a run without any terminal."""

import subprocess

import pytest

from app_driver import App
from conftest import BINARY, USAGE, write_conf


def run(args, cwd, env):
    """vexlat without a terminal: in a session of its own, stdio redirected."""
    return subprocess.run([str(BINARY), *args], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, start_new_session=True, timeout=10)


@pytest.mark.parametrize("args", [["-version"], ["--version"], ["-version=true"], ["--version=T"],
                                  ["-version", "pull"]])
def test_version_prints_and_touches_nothing(workdir, app_env, args):
    result = run(args, workdir, app_env)
    assert (result.returncode, result.stdout, result.stderr) == (0, b"0.12.3\n", b"")
    assert list(workdir.iterdir()) == []


def test_version_with_a_configuration_present(workdir, app_env, sandbox):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    result = run(["-version"], workdir, app_env)
    assert (result.returncode, result.stdout) == (0, b"0.12.3\n")
    assert sandbox.log() == []


@pytest.mark.parametrize("args, status, error_line", [
    (["-h"], 0, ""),
    (["-help"], 0, ""),
    (["--help"], 0, ""),
    (["-x"], 2, "flag provided but not defined: -x\n"),
    (["-version=maybe"], 2, 'invalid boolean value "maybe" for -version: parse error\n'),
    # A mistyped command is an error, also in a script: nothing on standard output, no interface.
    (["pul"], 2, 'vexlat: unknown command "pul" (did you mean "pull"?)\n'),
    (["push"], 2, 'vexlat: unknown command "push"\n'),
    (["--", "-version"], 2, 'vexlat: unknown command "-version"\n'),
])
def test_help_and_flag_errors(workdir, app_env, args, status, error_line):
    result = run(args, workdir, app_env)
    assert result.returncode == status
    assert result.stdout == b""
    assert result.stderr.decode() == error_line + USAGE


def test_help_prints_the_usage_on_standard_output(workdir, app_env):
    result = run(["help"], workdir, app_env)
    assert (result.returncode, result.stdout.decode(), result.stderr) == (0, USAGE, b"")


def test_without_any_terminal_the_runtime_fails_with_status_1(workdir, app_env):
    result = run([], workdir, app_env)
    assert result.returncode == 1
    out = result.stdout.decode()
    assert out.startswith("Alas, there's been an error: ")
    assert len(out) > len("Alas, there's been an error: ") and not out.endswith("\n")
    assert result.stderr.decode() == "no terminal: for scripts use `vexlat pull`\n"
    assert not (workdir / "vexlat.json").exists()


def test_version_false_starts_the_interface(start_app):
    app = start_app("-version=false")
    app.wait_for("Enter your API key (required)")
    app.press("q")
    assert app.wait_exit() == 0


def test_a_mistyped_command_on_a_terminal_ends_without_the_interface(workdir, app_env):
    app = App(str(BINARY), ["pulls"], str(workdir), app_env)
    try:
        assert app.wait_exit() == 2
        assert b"\x1b[?2004h" not in app.raw, "the terminal was never set up"
        assert 'vexlat: unknown command "pulls" (did you mean "pull"?)' in app.text()
    finally:
        app.close()


@pytest.mark.parametrize("key", ["q", "esc", "ctrl+c"])
def test_quit_keys_end_with_status_0_and_write_nothing(start_app, workdir, key):
    app = start_app()
    app.wait_for("Enter your API key (required)")
    app.type("some-key")
    app.wait_for(">> ••••••••")
    app.press(key)
    assert app.wait_exit() == 0
    assert not (workdir / "vexlat.json").exists()
    assert "Enter your API key (required)" in app.text(), "the last view stays on the terminal"


@pytest.mark.parametrize("key", ["q", "esc", "ctrl+c"])
def test_quit_keys_on_the_menu(start_app, sandbox, workdir, key):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    app = start_app()
    app.wait_for("Select an action")
    app.press("down")
    app.wait_for(lambda _: "➤ Push (Comming Soon)" in app.text())
    app.press("enter")  # a disabled row: nothing happens
    app.press(key)
    assert app.wait_exit() == 0
    assert not (workdir / "locales").exists()


def test_a_resize_redraws_at_the_new_width(start_app, sandbox, workdir):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    sandbox.add_rule("/api/codec/export/prj-5f2a91/en/json", delay=20)
    app = start_app()
    app.wait_for("Select an action")
    app.press("enter")
    app.wait_for("Press q to cancel")
    bar = app.line_with("░").strip()
    assert len(bar) == 96 and bar.endswith("   0%"), bar

    app.resize(60, 20)
    app.wait_for(lambda _: len(app.line_with("░").strip()) == 56)
    app.resize(11, 20)
    # The bar keeps its least width of 10; the line is cut at the terminal's 11 columns.
    app.wait_for(lambda _: app.line_with("░").rstrip() == "  ░░░░░   0")
    app.press("q")
    assert app.wait_exit() == 0
