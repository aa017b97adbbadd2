"""What a user sees and gets when things go wrong: the exit status of a run
that ends on the error screen, an error text wrapped to a narrow terminal, a
list longer than the terminal is high, and the cursor under NO_COLOR."""

import json
import os
import signal

import pytest

from conftest import write_conf


def ends_on_the_version_checks_error(start_app, sandbox, workdir, **size):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    sandbox.add_rule("/api/metadata/cli-version", status=500, body="{}")
    app = start_app(**size)
    app.wait_for("Unexpected status code: 500⛔")
    return app


@pytest.mark.parametrize("key", ["enter", "q", "esc", "ctrl+c"])
def test_quitting_the_error_screen_ends_with_status_1(start_app, sandbox, workdir, key):
    app = ends_on_the_version_checks_error(start_app, sandbox, workdir)
    app.press(key)
    assert app.wait_exit() == 1
    assert "Unexpected status code: 500⛔" in app.text(), "the error stays on the terminal"


def test_sigterm_on_the_error_screen_ends_with_status_1(start_app, sandbox, workdir):
    app = ends_on_the_version_checks_error(start_app, sandbox, workdir)
    os.kill(app.child.pid, signal.SIGTERM)
    assert app.wait_exit() == 1


def test_sigterm_elsewhere_still_ends_with_status_0(start_app, sandbox, workdir):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    app = start_app()
    app.wait_for("Select an action")
    os.kill(app.child.pid, signal.SIGTERM)
    assert app.wait_exit() == 0


@pytest.mark.parametrize("key", ["enter", "q"])
def test_the_error_screen_as_the_first_screen_ends_with_status_1(start_app, sandbox, workdir, key):
    # A link to itself: whether vexlat.json exists cannot be told.
    os.symlink("vexlat.json", workdir / "vexlat.json")
    app = start_app()
    app.wait_for("⛔")
    assert "symbolic links" in app.text()
    app.press(key)
    assert app.wait_exit() == 1
    assert sandbox.log() == []


def test_a_status_text_wraps_at_30_columns(start_app, sandbox, workdir):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    sandbox.add_rule("/api/metadata/cli-version", status=401, body="{}")
    app = start_app(columns=30, rows=20)
    app.wait_for("Press Enter or q to exit")
    assert app.lines()[1:3] == ["  Unauthorized status code:", "  401⛔"], app.dump()
    app.press("q")
    assert app.wait_exit() == 1


def test_a_library_text_wraps_at_30_columns_and_nothing_is_cut(start_app, app_env, sandbox, workdir):
    # The sandbox's second authority, which did not sign its certificate: libcurl's own text.
    app_env["SSL_CERT_FILE"] = os.path.join(os.path.dirname(sandbox.ca_file), "untrusted-ca.pem")
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    app = start_app(columns=30, rows=20)
    app.wait_for("Press Enter or q to exit")
    message = app.text().split("Press Enter")[0]
    assert all(len(line) <= 30 for line in app.lines())
    words = " ".join(line.strip() for line in message.splitlines() if line.strip())
    assert words.startswith("SSL certificate problem: ") and words.endswith("⛔"), app.dump()
    assert "unable to get local issuer certificate⛔" in words, app.dump()
    app.press("q")
    assert app.wait_exit() == 1


def test_a_text_taller_than_the_window_shows_its_last_lines(start_app, sandbox, workdir):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    # The JSON reader quotes what it read of a string that a control character broke.
    words = " ".join(f"w{i:03}" for i in range(120))
    sandbox.add_rule("/api/metadata/cli-version", status=200, body='"' + words + '\u0001"')
    app = start_app(columns=30, rows=10)
    app.wait_for("Press Enter or q to exit")
    text = app.text()
    assert "⛔" in text and "w119" in text, app.dump()
    assert "w000" not in text, app.dump()
    app.press("q")
    assert app.wait_exit() == 1


def forty_projects():
    return [{"id": f"prj-{i:02}", "name": f"Project {i:02}", "languages": [{"code": "en", "name": "English",
                                                                        "main": True}]}
            for i in range(40)]


def test_a_long_list_keeps_the_title_and_the_pointer_in_view(start_app, sandbox):
    sandbox.add_rule("/api/cli/projects", body=json.dumps(forty_projects()))
    app = start_app(rows=15)
    app.wait_for("Enter your API key (required)")
    app.type(sandbox.demo_key)
    app.press("enter")
    app.wait_for("Project 00")
    app.press(*["j"] * 20)
    app.wait_for("➤ Project 20")
    assert app.lines()[1].strip() == "Select a project", app.dump()
    assert "↑/↓ or j/k to move" in app.text()
    app.press("up")
    app.wait_for("➤ Project 19")
    app.press(*["k"] * 20)  # past the first row to the last
    app.wait_for("➤ Project 39")
    assert app.lines()[1].strip() == "Select a project"
    app.press("enter")
    app.wait_for("Select a platform")
    app.press("q")
    assert app.wait_exit() == 0


def test_no_color_keeps_the_cursor_visible(start_app, app_env):
    app_env["NO_COLOR"] = "1"
    app = start_app()
    app.wait_for("Enter your API key (required)")

    def reverse_cells():
        return [cell for row in app.screen.buffer.values() for cell in row.values() if cell.reverse]

    # The cursor blinks: wait for it to be on.
    app.wait_for(lambda _: reverse_cells())
    colours = {cell.fg for row in app.screen.buffer.values() for cell in row.values()}
    assert colours == {"default"}, colours
    assert b"\x1b[1m" in app.raw, "bold stays too"
    app.press("q")
    assert app.wait_exit() == 0
