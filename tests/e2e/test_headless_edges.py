"""`vexlat pull` without silent mistakes: a mistyped command, -C, -q, -z, the
codes of -lang as people write them, a broken vexlat.json named, a key with a
final line break, and a dry run that fails where the pull would."""

import json
import os
import subprocess

import pytest

from conftest import BINARY, summary, write_conf
from test_headless_ci import AGAIN, CODES, EXPORT, SHOP, paths, retry


def nul_ended(codes):
    return "".join(f"locales/{code}.json\0" for code in codes)


def folder_at_fr(project):
    (project / "locales" / "fr.json").mkdir(parents=True)


def link_at_fr(project):
    (project / "locales").mkdir()
    (project / "elsewhere.json").write_text("{}")
    (project / "locales" / "fr.json").symlink_to(project / "elsewhere.json")


def broken_conf(project):
    (project / "vexlat.json").write_text('{"api_key": "k", "languages": [')


def two_portuguese(project):
    conf = json.loads((project / "vexlat.json").read_text())
    conf["languages"] += [{"code": "pt-BR", "name": "Brazil", "main": False},
                          {"code": "pt_br", "name": "Also Brazil", "main": False}]
    (project / "vexlat.json").write_text(json.dumps(conf))


def read_only_locales(project):
    (project / "locales").mkdir()


READ_ONLY = "Read-only file system" if os.geteuid() == 0 else "Permission denied"
BLOCKED = ("fr (locales/fr.json): Cannot write the file \"locales/fr.json\": a folder is in its place\n")

# Each case: the command after the binary, where vexlat.json lies (a folder below
# the one the command runs in), what is set up, the rules and environment; then
# the status, standard output exactly, standard error (exactly, or its start),
# the exports requested in order and the files below vexlat.json's folder.
CASES = [
    dict(id="mistyped-command", command=["pul"], status=2, out="",
         err_starts='vexlat: unknown command "pul" (did you mean "pull"?)\nUsage of vexlat:', exports=[], files=[]),
    dict(id="run-in-another-folder", command=["pull", "-C", "app"], conf_in="app",
         status=0, out="".join(f"{p}\n" for p in paths(CODES)), err=summary(4), exports=CODES, files=CODES),
    dict(id="folders-one-after-another", command=["pull", "-C", "app", "-C", "web"], conf_in="app/web",
         status=0, out="".join(f"{p}\n" for p in paths(CODES)), err=summary(4), exports=CODES, files=CODES),
    dict(id="no-such-folder", command=["pull", "-C", "missing"], status=1, out="",
         err='-C: cannot change to "missing": No such file or directory\n', exports=[], files=[]),
    dict(id="quiet-says-nothing-but-failures", command=["pull", "-q"],
         rules=[dict(path=EXPORT.format("fr"), status=429, times=1, headers=AGAIN)],
         status=0, out="".join(f"{p}\n" for p in paths(CODES)), err="", exports=["en", "fr", "fr", "de", "es"],
         files=CODES),
    dict(id="quiet-keeps-the-failure-and-its-hint", command=["pull", "-q"], key="wrong-key",
         status=1, out="", err=("en: Unauthorized status code: 401\n"
                                "hint: the service did not accept the key in vexlat.json\n"),
         exports=["en"], files=[]),
    dict(id="nul-ended-paths", command=["pull", "-z", "-lang", "de,en"], status=0, out=nul_ended(["en", "de"]),
         err=summary(2), exports=["en", "de"], files=["en", "de"]),
    dict(id="codes-with-spaces-and-letter-case", command=["pull", "-lang", "FR, de es"], status=0,
         out="".join(f"{p}\n" for p in paths(["fr", "de", "es"])), err=summary(3), exports=["fr", "de", "es"],
         files=["fr", "de", "es"]),
    dict(id="a-code-named-twice-pulled-once", command=["pull", "-lang", "fr,FR fr"], status=0,
         out="locales/fr.json\n", err=summary(1), exports=["fr"], files=["fr"]),
    dict(id="a-code-that-matches-two", command=["pull", "-lang", "PT-br"], setup=two_portuguese, status=2, out="",
         err=("-lang: PT-br matches more than one language of vexlat.json: write it as listed\n"
              "the languages it lists: en, fr, de, es, pt-BR, pt_br\n"),
         exports=[], files=[]),
    dict(id="broken-configuration-named", command=["pull"], setup=broken_conf, status=1, out="",
         err_starts="vexlat.json: [json.exception.parse_error.101] parse error", exports=[], files=[]),
    dict(id="key-with-a-final-line-break", command=["pull"], key="", env_key="{demo}\n",
         status=0, out="".join(f"{p}\n" for p in paths(CODES)), err=summary(4), exports=CODES, files=CODES),
    dict(id="refused-key-said-trimmed", command=["pull"], env_key=" wrong-key\n", status=1, out="",
         err=("could not check for a newer release: Unauthorized status code: 401\n"
              "en: Unauthorized status code: 401\n"
              "hint: the service did not accept the key from VEXLAT_API_KEY (white space around it taken off)\n"),
         exports=["en"], files=[]),
    dict(id="dry-run-a-folder-in-the-place", command=["pull", "-dry-run"], setup=folder_at_fr, status=1,
         out="locales/en.json\n", err=BLOCKED, exports=["en", "fr"], files=["fr"]),
    dict(id="pull-a-folder-in-the-place", command=["pull"], setup=folder_at_fr, status=1,
         out="locales/en.json\n", err_starts="fr (locales/fr.json): ", exports=["en", "fr"], files=["en", "fr"]),
    dict(id="dry-run-a-link-in-the-place", command=["pull", "-dry-run"], setup=link_at_fr, status=1,
         out="locales/en.json\n",
         err=("fr (locales/fr.json): Refusing to write the file \"locales/fr.json\": \"locales/fr.json\" is a "
              "symbolic link, which is never followed\n"),
         exports=["en", "fr"], files=["fr"]),
    dict(id="dry-run-a-read-only-folder", command=["pull", "-dry-run"], setup=read_only_locales, read_only="locales",
         status=1, out="", err=f"en (locales/en.json): create locales/en.json: {READ_ONLY}\n", exports=["en"],
         files=[]),
    dict(id="pull-a-read-only-folder", command=["pull"], setup=read_only_locales, read_only="locales",
         status=1, out="", err_starts="en (locales/en.json): ", err_ends=f": {READ_ONLY}\n", exports=["en"],
         files=[]),
]


def run_read_only(command, folder, **kwargs):
    """Runs `command` with `folder` read-only: its mode for a user that
    permissions bind, a read-only mount of its own for root."""
    if os.geteuid() != 0:
        folder.chmod(0o555)
        try:
            return subprocess.run(command, **kwargs)
        finally:
            folder.chmod(0o755)
    probe = subprocess.run(["unshare", "--mount", "true"], capture_output=True)
    if probe.returncode != 0:
        pytest.skip("no mount namespace: " + probe.stderr.decode().strip())
    script = 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"'
    return subprocess.run(["unshare", "--mount", "sh", "-c", script, "sh", str(folder), *command], **kwargs)


@pytest.mark.parametrize("case", CASES, ids=[c["id"] for c in CASES])
def test_a_pull_without_silent_mistakes(sandbox, workdir, app_env, case):
    project = workdir / case.get("conf_in", "")
    project.mkdir(parents=True, exist_ok=True)
    write_conf(project, case.get("key", sandbox.demo_key), SHOP, "json")
    if "setup" in case:
        case["setup"](project)
    for rule in case.get("rules", []):
        sandbox.add_rule(**rule)
    env = dict(app_env)
    if "env_key" in case:
        env["VEXLAT_API_KEY"] = case["env_key"].format(demo=sandbox.demo_key)
    command = [str(BINARY), *case["command"]]
    if case["command"][0] == "pull":
        command[2:2] = ["-jobs", "1"]  # one request at a time: the exports in the table's order
    options = dict(cwd=workdir, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    if "read_only" in case:
        done = run_read_only(command, project / case["read_only"], **options)
    else:
        done = subprocess.run(command, **options)
    out, err = done.stdout.decode(), done.stderr.decode()

    assert done.returncode == case["status"], (out, err)
    assert out == case["out"], err
    if "err" in case:
        assert err == case["err"]
    assert err.startswith(case.get("err_starts", "")), err
    assert err.endswith(case.get("err_ends", "")), err
    log = sandbox.log()
    assert [e["path"].rsplit("/", 2)[1] for e in log if e["path"].startswith("/api/codec/export/")] == case["exports"]
    locales = project / "locales"
    present = sorted(p.name for p in locales.iterdir()) if locales.exists() else []
    assert present == sorted(f"{code}.json" for code in case["files"])
