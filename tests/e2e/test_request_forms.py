"""Every request in its standard form, seen from the service's side: the client's
name, compressed answers decoded (and a compressed bomb refused), and each value
of the export path sent as one segment, or refused before any request."""

import json
import subprocess
import urllib.parse

import pytest

from conftest import BINARY, summary, write_conf
from layouts import expected_files

SHOP = "prj-5f2a91"  # en (main), fr, de, es
VERSION = "/api/metadata/cli-version"


def pull(workdir, env):
    done = subprocess.run([str(BINARY), "pull"], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def with_language(workdir, code):
    """vexlat.json of the shop project with `code` as its one language."""
    conf = json.loads((workdir / "vexlat.json").read_text())
    conf["languages"] = [{"code": code, "name": "Odd", "main": True}]
    (workdir / "vexlat.json").write_text(json.dumps(conf))


def exports(sandbox):
    return [e for e in sandbox.log() if e["path"].startswith("/api/codec/export/")]


def test_every_request_names_the_client_and_takes_gzip(sandbox, workdir, app_env):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    status, out, err = pull(workdir, app_env)
    assert (status, err) == (0, summary(4)), err
    for relative, content in expected_files(SHOP, "json").items():
        assert (workdir / relative).read_bytes() == content, relative
    version = subprocess.run([str(BINARY), "-version"], capture_output=True, text=True).stdout.strip()
    log = sandbox.log()
    assert len(log) == 5
    for entry in log:
        assert entry["user_agent"] == f"vexlat/{version}", entry
        assert "gzip" in entry["accept_encoding"], entry
        assert entry["content_encoding"] == "gzip", entry


def test_a_gzip_bomb_is_refused_and_nothing_is_written(sandbox, workdir, app_env):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    # 64 MiB of zeros, some 64 KB on the wire; the version check's bound is 16 MiB.
    # A check that fails only warns: the pull goes on.
    sandbox.add_rule(VERSION, body=None, gzip_bomb=64 << 20)
    status, out, err = pull(workdir, app_env)
    assert (status, err) == (0, "could not check for a newer release: The service's answer is larger than 16 MiB "
                                "once decompressed\n" + summary(4))
    assert len(out.splitlines()) == 4
    assert len(exports(sandbox)) == 4


@pytest.mark.parametrize("code", ["b+sr+Latn", "sr@latin", "en_US.UTF-8", "zh-Hant"])
def test_a_value_reaches_the_service_as_one_path_segment(sandbox, workdir, app_env, code):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    with_language(workdir, code)
    status, out, err = pull(workdir, app_env)
    # The service knows no such language: it was asked for exactly that one.
    assert (status, out, err) == (1, "", f"{code}: Unexpected status code: 404\n")
    segment = urllib.parse.quote(code, safe="")
    assert [e["path"] for e in exports(sandbox)] == [f"/api/codec/export/{SHOP}/{segment}/json"]


# A value that is no language code names no language folder, and may be no
# segment: the pull ends before any request, naming it.
@pytest.mark.parametrize("code", ["", ".", "..", "fr/../../x", "fr?q=1#x", "a b", "é", "{platform}"])
def test_a_value_that_is_no_code_ends_the_pull_before_any_request(sandbox, workdir, app_env, code):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    with_language(workdir, code)
    status, out, err = pull(workdir, app_env)
    assert (status, out) == (1, "")
    assert err == (f'Refusing the language code "{code}": a language code is 1 to 8 letters, then parts of 1 to 8 '
                   'letters or digits, each after "-", "_", "+", "@" or "."\n')
    assert exports(sandbox) == []
    assert sorted(p.name for p in workdir.iterdir()) == ["vexlat.json"]
