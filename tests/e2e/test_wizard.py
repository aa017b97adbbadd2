"""The setup wizard from an empty folder to vexlat.json, then a pull with it."""

import json
import os
import stat

import pytest

import sandbox_data
from layouts import expected_files


def pointer_row(app):
    return app.line_with("➤").split("➤", 1)[1].strip()


def test_wizard_then_pull(start_app, sandbox, workdir):
    app = start_app()
    app.wait_for("Enter your API key (required)")
    assert ">> API key...." in app.text()
    app.press("enter")
    app.wait_for("API key is required")

    app.type(sandbox.demo_key)
    app.wait_for(">> " + "•" * len(sandbox.demo_key))
    assert sandbox.demo_key not in app.text()
    app.press("enter")

    app.wait_for("Select a project")
    app.wait_for("Internal tools")
    assert pointer_row(app) == "Shop app"
    app.press("up")  # wraps to the last row
    app.wait_for(lambda _: pointer_row(app) == "Internal tools")
    app.press("down")  # and back to the first
    app.wait_for(lambda _: pointer_row(app) == "Shop app")
    app.press("j", "enter")

    app.wait_for("Select a platform")
    app.wait_for("gettext")
    app.press("k")
    app.wait_for(lambda _: pointer_row(app) == "gettext")
    app.press("j", "enter")  # Android

    app.wait_for("Enter the path to the translations folder (required)")
    app.wait_for(">> app/src/main/res/")
    app.press("ctrl+u", "enter")
    app.wait_for("Translations Path is required!")
    assert ">> app/src/main/res/" in app.text(), "the default stays as the placeholder"
    app.type("app/src/main/res/")
    app.press("enter")

    app.wait_for("Configuration file 'vexlat.json' generated successfully ✅")
    assert app.wait_exit() == 0

    project = next(p for p in sandbox_data.projects_answer() if p["id"] == "prj-7c03be")
    expected = {
        "api_key": sandbox.demo_key,
        "project_id": "prj-7c03be",
        "languages": project["languages"],
        "translations_path": "app/src/main/res/",
        "platform": "android",
        "platform_metadata": sandbox_data.platform_by_code("android"),
    }
    written = workdir / "vexlat.json"
    assert written.read_bytes() == json.dumps(expected, indent=2, ensure_ascii=False).encode("utf-8")
    assert stat.S_IMODE(written.stat().st_mode) == 0o600
    assert [(e["path"], e["api_key"]) for e in sandbox.log()] == [
        ("/api/cli/projects", sandbox.demo_key),
        ("/api/metadata/platforms", sandbox.demo_key),
    ]

    # The second run checks the version, offers the menu and pulls.
    sandbox.clear_log()
    app = start_app()
    app.wait_for("Select an action")
    assert pointer_row(app) == "Pull"
    assert "Push (Comming Soon)" in app.text()
    app.press("enter")
    app.wait_for("Translations pulled successfully ✅")
    assert app.wait_exit() == 0

    files = expected_files("prj-7c03be", "android")
    assert sorted(files) == [
        "app/src/main/res/values-it/strings.xml",
        "app/src/main/res/values-ja/strings.xml",
        "app/src/main/res/values-nl/strings.xml",
        "app/src/main/res/values/strings.xml",
    ]
    for relative, content in files.items():
        path = workdir / relative
        assert path.read_bytes() == content, relative
        assert stat.S_IMODE(path.stat().st_mode) == 0o644, relative
        assert stat.S_IMODE(path.parent.stat().st_mode) == 0o755, relative
    written_files = sorted(os.path.relpath(os.path.join(d, f), workdir)
                           for d, _, names in os.walk(workdir) for f in names)
    assert written_files == sorted(list(files) + ["vexlat.json"])
    assert [e["path"] for e in sandbox.log()] == [
        "/api/metadata/cli-version",
        "/api/codec/export/prj-7c03be/en/android",
        "/api/codec/export/prj-7c03be/it/android",
        "/api/codec/export/prj-7c03be/nl/android",
        "/api/codec/export/prj-7c03be/ja/android",
    ]


def test_wrong_key_ends_on_the_error_screen_and_writes_nothing(start_app, sandbox, workdir):
    app = start_app()
    app.wait_for("Enter your API key (required)")
    app.type("wrong-key")
    app.press("enter")
    app.wait_for("Unauthorized status code: 401⛔")
    assert "Press Enter or q to exit" in app.text()
    app.press("enter")
    assert app.wait_exit() == 1
    assert not (workdir / "vexlat.json").exists()


# The service's default path is the service's until the user types it: one that
# is rooted, climbs, is hidden, holds "\", or names no translations folder (its
# last folder is none that frameworks keep translations in, or a framework
# loads the code of a folder in it) is neither the field's value nor its
# placeholder, and the field starts empty.
DEFAULTS = [
    (".github/workflows/", False),
    ("../x/", False),
    ("/etc/", False),
    (".git\\hooks\\", False),
    ("config/initializers/", False),
    ("test/", False),
    ("spec/support/", False),
    ("wp-content/mu-plugins/", False),
    ("test/locales/", False),
    ("app/src/main/res/", True),
    ("src/main/resources/", True),
    ("lib/l10n/", True),
    ("_locales/", True),
]


@pytest.mark.parametrize("default, offered", DEFAULTS, ids=[d for d, _ in DEFAULTS])
def test_the_services_default_path_is_offered_only_when_it_may_land(start_app, sandbox, workdir, default, offered):
    platform = dict(sandbox_data.platform_by_code("android"), default_path=default)
    sandbox.add_rule("/api/metadata/platforms", body=json.dumps([platform]))
    app = start_app()
    app.wait_for("Enter your API key (required)")
    app.type(sandbox.demo_key)
    app.press("enter")
    app.wait_for("Internal tools")
    app.press("enter")
    app.wait_for("Android")
    app.press("enter")
    app.wait_for("Enter the path to the translations folder (required)")
    if offered:
        app.wait_for(">> " + default)
        app.press("ctrl+u", "enter")
        app.wait_for("Translations Path is required!")
        assert ">> " + default in app.text(), "the default stays as the placeholder"
    else:
        assert app.line_with(">>").strip() == ">>", "no value"
        app.press("enter")
        app.wait_for("Translations Path is required!")
        assert app.line_with(">>").strip() == ">>", "no placeholder"
        assert default not in app.text()
    app.type("locales/")
    app.press("enter")
    app.wait_for("Configuration file 'vexlat.json' generated successfully ✅")
    assert app.wait_exit() == 0
    conf = json.loads((workdir / "vexlat.json").read_text())
    assert conf["translations_path"] == "locales/"
    assert conf["platform_metadata"]["default_path"] == default, "the record keeps what the service sent"
