"""Pulls with a written vexlat.json: every platform's layout, and the failures."""

import base64
import json
import stat

import pytest

from conftest import write_conf
from layouts import expected_files


def pull(app):
    app.wait_for("Select an action")
    app.press("enter")


@pytest.mark.parametrize("platform, project, first_file", [
    ("android", "prj-5f2a91", "app/src/main/res/values-fr/strings.xml"),
    ("ios", "prj-5f2a91", "Resources/fr.lproj/Localizable.strings"),
    ("json", "prj-7c03be", "locales/ja.json"),
    ("gettext", "prj-9e4417", "locale/pl/LC_MESSAGES/messages.po"),
])
def test_pull_writes_every_language_in_the_platforms_layout(start_app, sandbox, workdir, platform, project,
                                                             first_file):
    write_conf(workdir, sandbox.demo_key, project, platform)
    app = start_app()
    pull(app)
    app.wait_for("Translations pulled successfully ✅")
    assert app.wait_exit() == 0
    files = expected_files(project, platform)
    assert first_file in files
    for relative, content in files.items():
        path = workdir / relative
        assert path.read_bytes() == content, relative
        assert stat.S_IMODE(path.stat().st_mode) == 0o644, relative


def test_a_failed_export_shows_its_error_and_keeps_earlier_files(start_app, sandbox, workdir):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    sandbox.add_rule("/api/codec/export/prj-5f2a91/fr/json", status=500, body="{}")
    app = start_app()
    pull(app)
    app.wait_for("Unexpected status code: 500⛔")
    assert "Pulling translations" not in app.text()
    app.press("q")
    assert app.wait_exit() == 1
    assert (workdir / "locales/en.json").exists()
    assert not (workdir / "locales/fr.json").exists()
    assert [e["path"] for e in sandbox.log()][-1] == "/api/codec/export/prj-5f2a91/fr/json"


def test_an_empty_file_stops_the_pull(start_app, sandbox, workdir):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    sandbox.add_rule("/api/codec/export/prj-5f2a91/en/json",
                     body='{"filename": "en.json", "contentType": "application/json", "size": 0, "base64": ""}')
    app = start_app()
    pull(app)
    app.wait_for("empty base64 input⛔")
    app.press("esc")
    assert app.wait_exit() == 1


def test_a_limited_key_is_refused_on_export(start_app, sandbox, workdir):
    write_conf(workdir, "vexlat-limited-key", "prj-9e4417", "json")
    app = start_app()
    pull(app)
    app.wait_for("Forbidden status code: 403⛔")
    app.press("ctrl+c")
    assert app.wait_exit() == 1


def test_quitting_during_the_pull_does_not_wait_for_it(start_app, sandbox, workdir):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    sandbox.add_rule("/api/codec/export/prj-5f2a91/en/json", delay=20)
    app = start_app()
    pull(app)
    app.wait_for("Press q to cancel")
    assert "0%" in app.line_with("░")
    app.press("q")
    assert app.wait_exit(timeout=5) == 0
    assert not (workdir / "locales").exists()


@pytest.mark.parametrize("filename, shown", [
    (".git/config", '".git/config"'),
    (".Git/config", '".Git/config"'),
    ("vexlat.json", '"vexlat.json"'),
])
def test_a_file_named_into_the_repository_or_the_configuration_is_refused(start_app, sandbox, workdir,
                                                                          filename, shown):
    conf = write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json", translations_path="./")
    git = workdir / ".git"
    git.mkdir()
    (git / "config").write_text("[core]\n\tbare = false\n")
    conf_text = (workdir / "vexlat.json").read_bytes()
    hostile = base64.b64encode(b"[core]\n\tpager = touch pwned\n").decode()
    sandbox.add_rule(f"/api/codec/export/prj-5f2a91/{conf['languages'][0]['code']}/json",
                     body=json.dumps({"filename": filename, "base64": hostile}))
    app = start_app()
    pull(app)
    app.wait_for(f"Refusing to write the file {shown}")
    app.press("q")
    assert app.wait_exit() == 1
    assert (git / "config").read_text() == "[core]\n\tbare = false\n"
    assert sorted(p.name for p in git.iterdir()) == ["config"]
    assert sorted(p.name for p in workdir.iterdir()) == [".git", "vexlat.json"]
    assert (workdir / "vexlat.json").read_bytes() == conf_text
    exports = [e["path"] for e in sandbox.log() if e["path"].startswith("/api/codec/export/")]
    assert len(exports) == 1, "the pull stops at the refused file"
