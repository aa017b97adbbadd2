"""What a file name from the service may make the pull write: each name lands
where its layout says, or is refused on the error screen with nothing written
and the pull stopped."""

import base64
import json
import os

import pytest

from conftest import write_conf

CONTENT = b"hostile = true\n"
REFUSED = "Refusing to write the file "

# (translations path, language served, file name, where it lands or None).
# Under "./" with the flat layout the whole project is in reach.
ROOT = [
    ("./", "es", "Makefile", None),
    ("./", "es", "package.json", None),
    ("./", "es", "gradle/wrapper/gradle-wrapper.properties", None),
    ("./", "es", ".github/workflows/ci.yml", None),
    ("./", "es", ".husky/pre-commit", None),
    ("./", "es", ".pre-commit-config.yaml", None),
    ("./", "es", ".vscode/tasks.json", None),
    ("./", "es", ".envrc", None),
    ("./", "es", ".gitmodules", None),
    ("./", "es", "../build.gradle", None),
    ("./", "es", "CMakeLists.txt", None),
    ("./", "es", "Dockerfile", None),
    ("./", "es", "scripts/deploy.sh", None),
    ("./", "es", "tools/x.py", None),
    ("./", "es", "MAKEFILE", None),
    ("./", "es", "Make\ufb01le", None),          # the "fi" ligature folds to "fi"
    ("./", "es", "Pod\u200cfile", None),         # HFS+ ignores U+200C
    ("./", "es", "sub/vexlat.json", None),
    ("./", "es", ".git/config", None),
    # What Windows reads otherwise.
    ("./", "es", "..\\..\\escaped.json", None),
    ("./", "es", "..\\..\\.git\\config", None),
    ("./", "es", ".git.\\hooks.json", None),
    ("./", "es", "vexlat.json.", None),
    ("./", "es", "x.json:stream", None),
    ("./", "es", "C:x.json", None),
    ("./", "es", "fr.json ", None),
    ("./", "es", "CON.json", None),
    ("./", "es", "lpt1", None),
    ("./", "es", "GIT~1/config", None),
    ("./", "es", "VEXLAT~1.JSO", None),
    ("./", "es", "/etc/x.json", None),
    # Line breaks and controls.
    ("./", "es", "fr\n.json", None),
    ("./", "es", "fr\x1b[2J.json", None),
    # Translation formats land, whatever an app does with them.
    ("./", "es", "fr.json", "fr.json"),
    ("./", "es", "app_fr.arb", "app_fr.arb"),
    ("./", "es", "messages.php", "messages.php"),
    ("./", "es", "fr.js", "fr.js"),
    ("./", "es", "fr.ts", "fr.ts"),
    ("./", "es", "fr.rb", "fr.rb"),
    ("./", "es", "shared/../fr.json", None),  # a pull never climbs, not even to come back
    ("locales/", "es", "fr.json", "locales/fr.json"),
    ("locales", "es", "fr.json", "localesfr.json"),
    # Without a final "/" the project root is the language folder: still nothing climbs.
    ("locales", "es", "x/../src/index.js", None),
    ("locales\\", "es", "x/../src/index.js", None),
    ("locales\\", "es", "fr.json", "locales/fr.json"),  # the user's backslash is a separator
    # Only translation files land.
    ("./", "es", "node_modules/x/index.js", None),
    ("./", "es", "x_test.go", None),
    ("./", "es", "a.test.js", None),
    ("./", "es", "desktop.ini", None),
    ("./", "es", "a.desktop", None),
]

ANDROID = [
    ("app/src/main/res/", "fr", "strings.xml", "app/src/main/res/values-fr/strings.xml"),
    ("app/src/main/res/", "fr", "sub/strings.xml", "app/src/main/res/values-fr/sub/strings.xml"),
    ("app/src/main/res/", "fr", "../xml/network_security_config.xml", None),
    ("app/src/main/res/", "fr", "../values-de/strings.xml", None),
    ("app/src/main/res/", "fr", "../../AndroidManifest.xml", None),
    ("./", "fr", "../build.gradle", None),
]

IOS = [
    ("Resources/", "fr", "Localizable.strings", "Resources/fr.lproj/Localizable.strings"),
    ("Resources/", "fr", "../Info.plist", None),
]

GETTEXT = [
    ("locales/", "pl", "messages.po", "locales/pl/LC_MESSAGES/messages.po"),
    ("locales/", "pl", "../../messages.po", None),
]

CASES = ([("json", "prj-5f2a91") + row for row in ROOT] + [("android", "prj-5f2a91") + row for row in ANDROID]
         + [("ios", "prj-5f2a91") + row for row in IOS] + [("gettext", "prj-9e4417") + row for row in GETTEXT])


def files_in(folder):
    found = set()
    for root, dirs, files in os.walk(folder):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(root, d))]:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def shown(name):
    """The name as the error screen shows it: line breaks escaped by the core,
    controls by the screen."""
    out = ""
    for c in name:
        out += "\\x%02x" % ord(c) if ord(c) < 0x20 or ord(c) == 0x7f else c
    return '"' + out + '"'


@pytest.mark.parametrize("platform, project, path, code, filename, lands", CASES,
                         ids=[f"{c[0]}:{c[2]}+{c[4]!r}" for c in CASES])
def test_a_named_file_lands_in_its_language_folder_or_is_refused(start_app, sandbox, workdir, platform, project,
                                                                 path, code, filename, lands):
    conf = write_conf(workdir, sandbox.demo_key, project, platform, translations_path=path)
    codes = [language["code"] for language in conf["languages"]]
    sandbox.add_rule(f"/api/codec/export/{project}/{code}/{platform}",
                     body=json.dumps({"filename": filename, "base64": base64.b64encode(CONTENT).decode()}))
    app = start_app()
    app.wait_for("Select an action")
    app.press("enter")
    if lands is not None:
        app.wait_for("Translations pulled successfully ✅")
        assert app.wait_exit() == 0
        assert (workdir / lands).read_bytes() == CONTENT
        return
    # A zero-width character is shown escaped or not depending on the screen's own rules: match up to it.
    app.wait_for(REFUSED + shown(filename).split("\u200c")[0])
    app.press("q")
    assert app.wait_exit() == 1
    exports = [e["path"] for e in sandbox.log() if e["path"].startswith("/api/codec/export/")]
    assert exports[-1] == f"/api/codec/export/{project}/{code}/{platform}", "the pull stops at the refused file"
    assert len(exports) == codes.index(code) + 1
    written = files_in(workdir) - {"vexlat.json"}
    assert all(CONTENT != (workdir / f).read_bytes() for f in written), written
    assert len(written) == codes.index(code), "only the earlier languages' files"
    assert not (workdir.parent / "build.gradle").exists()


def test_a_link_below_the_translations_folder_is_never_followed(start_app, sandbox, workdir):
    """locales/shared links to the repository's metadata: the name shared/config
    would replace .git/config, which git reads and obeys."""
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json", translations_path="locales/")
    git = workdir / ".git"
    git.mkdir()
    (git / "config").write_text("[core]\n\tbare = false\n")
    (workdir / "locales").mkdir()
    os.symlink("../.git", workdir / "locales" / "shared")
    hostile = base64.b64encode(b"[core]\n\tpager = touch pwned\n").decode()
    sandbox.add_rule("/api/codec/export/prj-5f2a91/en/json",
                     body=json.dumps({"filename": "shared/config", "base64": hostile}))
    app = start_app()
    app.wait_for("Select an action")
    app.press("enter")
    app.wait_for("shared/config")
    assert "Translations pulled successfully" not in app.text()
    app.press("q")
    assert app.wait_exit() == 1
    assert (git / "config").read_text() == "[core]\n\tbare = false\n"
    assert sorted(p.name for p in git.iterdir()) == ["config"]
    assert not (workdir / "pwned").exists()
