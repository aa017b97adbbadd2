"""The version check before the menu: the notices, a mandatory update, failures."""

import json
import os
import pathlib
import shutil
import sys

import pytest

from conftest import write_conf

NOTICE = "A new version of vexlat is available (v{}). Current version is (v0,12,3) Please update to the latest version."
# As the emulator shows it: without the variation selectors (see app_driver).
WARNING = "⚠️ This is a mandatory update. Older versions of vexlat are no longer supported. ⚠️".replace("\ufe0f", "")


def latest(sandbox, major, minor, patch, mandatory, **rule):
    body = json.dumps({"major": major, "minor": minor, "patch": patch, "latest": True, "mandatory": mandatory})
    sandbox.add_rule("/api/metadata/cli-version", body=body, **rule)


@pytest.mark.parametrize("release", [(0, 12, 2), (1, 0, 0)])
def test_an_older_or_newer_release_shows_the_notice_then_the_menu(start_app, sandbox, workdir, release):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    latest(sandbox, *release, False)
    app = start_app(columns=140)
    app.wait_for("Press Enter to continue or q/ctrl+c/esc to exit")
    assert app.line_with("A new version").strip() == NOTICE.format(",".join(map(str, release)))
    assert app.line_with("To updata run:").strip() == "To updata run: 'brew upgrade Korvanta/tap/vexlat'"
    assert "mandatory" not in app.text()
    app.press("enter")
    app.wait_for("Select an action")


def test_a_mandatory_release_lets_the_user_only_quit(start_app, sandbox, workdir):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    latest(sandbox, 0, 13, 0, True)
    app = start_app(columns=140)
    app.wait_for("Press q/ctrl+c/esc to exit")
    lines = [line.strip() for line in app.lines() if line.strip()]
    start = lines.index(NOTICE.format("0,13,0"))
    assert lines[start:start + 4] == [NOTICE.format("0,13,0"), WARNING,
                                      "To updata run: 'brew upgrade Korvanta/tap/vexlat'",
                                      "Press q/ctrl+c/esc to exit"]
    app.press("enter")
    # The resize is handled after the Enter: once its redraw shows, the Enter was ignored.
    app.resize(60, 30)
    app.wait_for(lambda _: app.line_with("A new version").rstrip() == "  " + NOTICE.format("0,13,0")[:58])
    assert "Select an action" not in app.text()
    app.press("q")
    assert app.wait_exit() == 0


def test_enter_during_the_check_goes_on_and_the_pull_overlaps_it(start_app, sandbox, workdir):
    write_conf(workdir, sandbox.demo_key, "prj-9e4417", "json")
    latest(sandbox, 0, 13, 0, True, delay=3)
    app = start_app()
    app.press("enter")
    app.wait_for("Select an action")
    app.press("enter")
    app.wait_for("Translations pulled successfully ✅")
    assert app.wait_exit(timeout=2) == 0, "the end does not wait for the check still under way"
    assert (workdir / "locales/pl.json").exists()


@pytest.mark.parametrize("status, text", [(401, "Unauthorized status code: 401"),
                                          (403, "Forbidden status code: 403"),
                                          (500, "Unexpected status code: 500")])
def test_a_failed_check_shows_the_error_screen(start_app, sandbox, workdir, status, text):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    sandbox.add_rule("/api/metadata/cli-version", status=status, body="{}")
    app = start_app()
    app.wait_for(text + "⛔")
    app.press("enter")
    assert app.wait_exit() == 1


def test_an_unreadable_configuration_is_found_by_the_check(start_app, sandbox, workdir):
    (workdir / "vexlat.json").write_text("this is not json")
    app = start_app(columns=140)
    app.wait_for("Press Enter or q to exit")
    assert "parse error" in app.line_with("⛔")
    assert "Select an action" not in app.text()
    assert sandbox.log() == [], "no request is made without a configuration"
    app.press("q")
    assert app.wait_exit() == 1


def test_a_folder_named_vexlat_json_counts_as_present(start_app, sandbox, workdir):
    (workdir / "vexlat.json").mkdir()
    app = start_app()
    app.wait_for("⛔")
    assert "Enter your API key" not in app.text()
    app.press("q")
    assert app.wait_exit() == 1


@pytest.mark.skipif(sys.platform != "linux", reason="puts another libcurl.so.4 first on the loader's path")
@pytest.mark.parametrize("impostor, detail", [("text", "invalid ELF header"),
                                              ("library", "undefined symbol: curl_global_init")])
def test_a_libcurl_that_cannot_be_loaded_shows_the_error_screen(start_app, app_env, sandbox, workdir, tmp_path,
                                                                impostor, detail):
    # A file named like libcurl, found before the system's: only this process sees it.
    folder = tmp_path / "lib"
    folder.mkdir()
    if impostor == "text":
        (folder / "libcurl.so.4").write_text("not a shared library\n" * 20)
    else:
        real = next(pathlib.Path(d) / "libutf8proc.so.2" for d in ("/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu",
                                                                   "/usr/lib64", "/usr/lib", "/lib")
                    if (pathlib.Path(d) / "libutf8proc.so.2").exists())
        shutil.copy(real, folder / "libcurl.so.4")
    app_env["LD_LIBRARY_PATH"] = str(folder)
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    app = start_app(columns=200)
    app.wait_for("Press Enter or q to exit")
    line = app.line_with("⛔").strip()
    assert line.startswith("libcurl could not be loaded: " + str(folder / "libcurl.so.4")), line
    assert detail in line
    assert sandbox.log() == [], "no request was made"
    app.press("q")
    assert app.wait_exit() == 1


@pytest.mark.parametrize("chunked", [False, True])
def test_an_answer_beyond_any_real_size_is_refused(start_app, sandbox, workdir, chunked):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    # 18 MB of "[0,0,0,..." with or without a Content-Length.
    sandbox.add_rule("/api/metadata/cli-version", body="0,", repeat=9 << 20, chunked=chunked)
    app = start_app(columns=140)
    app.wait_for("The service's answer is larger than 16 MiB⛔")
    app.press("q")
    assert app.wait_exit() == 1


@pytest.mark.parametrize("make", ["fifo", "link to /dev/zero"])
def test_a_configuration_that_is_no_regular_file_is_refused(start_app, sandbox, workdir, make):
    if make == "fifo":
        os.mkfifo(workdir / "vexlat.json")
    else:
        os.symlink("/dev/zero", workdir / "vexlat.json")
    app = start_app(columns=140)
    app.wait_for("vexlat.json is not a regular file⛔")
    assert sandbox.log() == [], "no request is made without a configuration"
    app.press("q")
    assert app.wait_exit() == 1
