"""What a hostile service may make a pull write, through the whole pull and
each of its faces: the interface in a pseudo-terminal, `vexlat pull`, and
`vexlat pull -dry-run`. Each file name lands where its layout says, or is
refused with its sentence, nothing written and the pull stopped; a value that
cannot make a language folder stops the pull before any request. No line of
the headless output holds a CI system's marker."""

import base64
import json
import os
import subprocess
import urllib.parse

import pytest

from conftest import BINARY, write_conf

CONTENT = b"hostile = true\n"
PROJECT = "prj-5f2a91"
# The second language of every row: its file lands when the row's does, and
# it is never requested when the row's is refused.
AFTER = "de"

# Layouts beside the sandbox's own, as platform_metadata fields.
CODE_FOLDER = dict(has_lang_dir=True, lang_code_as_prefix=True, lang_dir_prefix="", lang_dir_separator="",
                   lang_dir_suffix="")  # locales/fr/ (i18next, Laravel, Chrome extensions)


def row(platform, path, code, filename, lands, layout=None, main=False):
    return dict(platform=platform, path=path, code=code, filename=filename, lands=lands, layout=layout or {},
                main=main)


# (platform, translations path, code, file name, where it lands or None). A row per rule and family.
ROWS = [
    # The project root: its tools' files, hidden ones, climbing, what Windows reads otherwise.
    *(row("json", "./", "es", name, None) for name in [
        "Makefile", "package.json", "gradle/wrapper/gradle-wrapper.properties", ".github/workflows/ci.yml",
        ".husky/pre-commit", ".vscode/tasks.json", ".envrc", "../build.gradle", "CMakeLists.txt", "Dockerfile",
        "scripts/deploy.sh", "MAKEFILE", "Make\ufb01le", "Pod\u200cfile", "sub/vexlat.json", ".git/config",
        "..\\..\\escaped.json", "vexlat.json.", "x.json:stream", "CON.json", "GIT~1/config", "/etc/x.json",
        "fr\n.json", "fr\x1b[2J.json", "shared/../es.json", "node_modules/x/index.js", "x_test.go",
        "desktop.ini", "a.desktop",
        # A CI log's command and characters no name needs.
        "##vso[task.setvariable variable=BASH_ENV]x.json", "::add-mask::x.json", "a;b=c'd.json",
        # Tools' other spellings at the root, and those read only there.
        "global.json", "project.json", "renovate.json5", "jest.config.json", "vcpkg.json", "lefthook.yaml",
        "mkdocs.yaml", "cloudbuild.json", "phpunit.dist.xml", "serverless.ts", "bunfig.toml", "mise.toml",
        "appsettings.json", "goreleaser.yaml", "environment.yaml", "dev-requirements.txt", "package.yaml",
        # Code that test runners collect or frameworks load by name, or that names no language.
        "es-test.js", "test-es.js", "test.js", "es.stories.js", "esSpec.js", "es.cy.js", "es.bench.ts",
        "__tests__/es.js", "es.config.js", "middleware.es.ts", "messages.js", "lang/es/messages.php"]),
    *(row("json", "./", "es", name, name) for name in [
        "es.json", "app_es.arb", "messages_es.php", "es.js", "es.ts", "es.rb", "stories-es.js"]),
    row("json", "locales/", "es", "es.json", "locales/es.json"),
    row("json", "locales", "es", "es.json", "localeses.json"),
    row("json", "locales", "es", "x/../src/index.js", None),
    row("json", "locales\\", "es", "es.json", "locales/es.json"),
    # Folders whose code frameworks load, the translations path included.
    *(row("json", path, "es", name, None) for path, name in [
        ("config/initializers/", "zz_vexlat_es.rb"), ("wp-content/mu-plugins/", "es.php"), ("test/", "es.js"),
        ("spec/support/", "es.rb"), ("lib/tasks/", "es.rb"), ("app/models/", "es.rb"), ("pages/api/", "es.js"),
        ("src/", "setupTests.es.js"), ("app/es/", "route.es.ts")]),
    row("json", "test/", "es", "es.json", "test/es.json"),
    # A Java classpath root.
    *(row("json", "src/main/resources/", "es", name, None) for name in [
        "application.properties", "application-prod.yml", "bootstrap.yml", "log4j2.xml", "logback.xml",
        "log4j.properties", "jndi.properties", "META-INF/persistence.xml"]),
    row("json", "src/main/resources/", "fr_CA", "messages_fr_CA.properties",
        "src/main/resources/messages_fr_CA.properties"),
    # Android: only values folders below res/.
    row("android", "app/src/main/res/", "fr", "strings.xml", "app/src/main/res/values-fr/strings.xml"),
    row("android", "app/src/main/res/", "b+sr+Latn", "strings.xml", "app/src/main/res/values-b+sr+Latn/strings.xml"),
    row("android", "app/src/main/res/", "fr", "../xml/network_security_config.xml", None),
    row("android", "app/src/main/res/", "fr", "../../AndroidManifest.xml", None),
    row("json", "app/src/main/res/", "fr", "xml/network_security_config.xml", None),
    # Values that cannot make a language folder: refused before any request.
    row("json", "locales/", "a/b", "x.json", None),
    row("json", "locales/", "##vso[x]", "x.json", None),
    row("android", "app/src/main/res/", "fr", "strings.xml", None, layout=dict(lang_dir_prefix="a/b/c")),
    row("android", "app/src/main/res/", "en", "network_security_config.xml", None,
        layout=dict(lang_dir_prefix="xml"), main=True),
    row("android", "app/src/main/res/", "fr", "strings.xml", None, layout=dict(lang_dir_separator="/x/")),
    row("ios", "Resources/", "fr", "Localizable.strings", None, layout=dict(lang_dir_suffix="lproj/../..")),
    # The real layouts.
    row("ios", "Resources/", "zh-Hans", "Localizable.strings", "Resources/zh-Hans.lproj/Localizable.strings"),
    row("ios", "Resources/", "Base", "Main.strings", "Resources/Base.lproj/Main.strings", main=True),
    row("ios", "Resources/", "fr", "../Info.plist", None),
    row("gettext", "locale/", "sr@latin", "x.po", "locale/sr@latin/LC_MESSAGES/x.po"),
    row("gettext", "locales/", "pl", "../../messages.po", None),
    row("json", "config/locales/", "fr", "fr.yml", "config/locales/fr.yml"),
    row("json", "lang/", "fr", "fr.json", "lang/fr.json"),
    row("json", "lib/l10n/", "en", "app_en.arb", "lib/l10n/app_en.arb"),
    row("json", "Properties/", "fr", "Resources.fr.resx", "Properties/Resources.fr.resx"),
    row("json", "translations/", "zh-CN", "app_zh_CN.ts", "translations/app_zh_CN.ts"),
    *(row("json", path, "fr", name, lands, layout=CODE_FOLDER) for path, name, lands in [
        ("lang/", "messages.php", "lang/fr/messages.php"),
        ("locales/", "translation.json", "locales/fr/translation.json"),
        ("locales/", "global.json", "locales/fr/global.json"),
        ("locales/", "project.json", "locales/fr/project.json"),
        ("_locales/", "messages.json", "_locales/fr/messages.json")]),
]

FACES = ["interface", "headless", "dry-run"]
CASES = [(face, r) for r in ROWS for face in FACES]


def case_id(case):
    face, r = case
    return f"{face}:{r['platform']}:{r['path']}+{r['code']}+{r['filename']!r}"


def files_in(folder):
    found = set()
    for root, dirs, files in os.walk(folder):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(root, d))]:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def export_path(code, platform):
    return f"/api/codec/export/{PROJECT}/{urllib.parse.quote(code, safe='')}/{platform}"


def configure(sandbox, workdir, r):
    conf = write_conf(workdir, sandbox.demo_key, PROJECT, r["platform"], translations_path=r["path"])
    conf["languages"] = [{"code": r["code"], "name": "Served", "main": r["main"]},
                         {"code": AFTER, "name": "German", "main": False}]
    conf["platform_metadata"] = dict(conf["platform_metadata"], **r["layout"])  # the catalogue stays as it is
    (workdir / "vexlat.json").write_text(json.dumps(conf, indent=2, ensure_ascii=False))
    sandbox.add_rule(export_path(r["code"], r["platform"]),
                     body=json.dumps({"filename": r["filename"], "base64": base64.b64encode(CONTENT).decode()}))


def run_headless(workdir, env, *args):
    done = subprocess.run([str(BINARY), "pull", "-jobs", "1", *args], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


@pytest.mark.parametrize("face, r", CASES, ids=[case_id(c) for c in CASES])
def test_a_named_file_lands_in_its_language_folder_or_is_refused(start_app, sandbox, workdir, app_env, face, r):
    configure(sandbox, workdir, r)
    lands = r["lands"]
    if face == "interface":
        app = start_app(columns=250)
        app.wait_for("Select an action")
        app.press("enter")
        if lands is not None:
            app.wait_for("Translations pulled successfully ✅")
            assert app.wait_exit() == 0
        else:
            app.wait_for("Refusing ")
            app.wait_for("⛔")
            app.press("q")
            assert app.wait_exit() == 1
    else:
        status, out, err = run_headless(workdir, app_env, *(["-dry-run"] if face == "dry-run" else []))
        for marker in ("##", "::", "\r"):
            assert marker not in out + err, (out, err)
        if lands is not None:
            assert status == 0, err
            # The path as the translations path writes it: "./es.json" below "./".
            assert out.splitlines()[0] == ("./" + lands if r["path"] == "./" else lands), out
        else:
            assert (status, out) == (1, ""), err
            assert "Refusing " in err and len(err.splitlines()) == 1, err

    exports = [e["path"] for e in sandbox.log() if e["path"].startswith("/api/codec/export/")]
    written = files_in(workdir) - {"vexlat.json"}
    if face == "dry-run":
        assert written == set(), "a dry run writes nothing"
    elif lands is not None:
        assert (workdir / lands).read_bytes() == CONTENT
    else:
        assert written == set(), "nothing written for a refused file"
    if lands is not None:
        assert exports == [export_path(r["code"], r["platform"]), export_path(AFTER, r["platform"])]
    else:
        # A value that makes no folder stops the pull before its request; a refused file, before the next.
        assert exports in ([], [export_path(r["code"], r["platform"])]), exports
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
                     body=json.dumps({"filename": "shared/config.json", "base64": hostile}))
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
