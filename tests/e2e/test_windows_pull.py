"""`vexlat.exe pull` from the Windows build under wine, against the sandbox on
this machine: the files written, the lines and the exit status a script sees.
Run by the Windows lane (pytest -m windows) with VEXLAT_WINDOWS_DIR, the
folder of a vexlat.exe built against the sandbox's address, with its DLL."""

import base64
import json
import os
import pathlib
import shutil
import signal
import subprocess

import pytest

from conftest import PORT, PROXY_PORT, PROXY_VARIABLES, summary, write_conf
from layouts import expected_files
from sandbox_control import Sandbox

pytestmark = pytest.mark.windows

SHOP = "prj-5f2a91"  # en (main), fr, de, es
EXPORT = "/api/codec/export/" + SHOP + "/{}/json"
WINDOWS_DIR = pathlib.Path(os.environ.get("VEXLAT_WINDOWS_DIR", "build/windows"))
PROGRAM = WINDOWS_DIR / "vexlat.exe"


def windows_path(path):
    """A host path as the program under wine names it: wine's Z: drive is the host's root."""
    return "Z:" + str(path).replace("/", "\\")


@pytest.fixture(scope="session")
def sandbox_session():
    if not PROGRAM.exists():
        pytest.fail(f"no vexlat.exe in {WINDOWS_DIR} (build it against https://localhost:{PORT}/api)")
    if shutil.which("wine") is None:
        pytest.fail("wine is not installed (bash scripts/deps.sh windows)")
    with Sandbox(port=PORT, proxy_port=PROXY_PORT) as sandbox:
        yield sandbox


@pytest.fixture
def wine_env(sandbox):
    env = {key: value for key, value in os.environ.items()
           if key.lower() not in PROXY_VARIABLES and key not in ("SSL_CERT_FILE", "SSL_CERT_DIR")}
    env.update({"WINEDEBUG": "-all", "SSL_CERT_FILE": windows_path(sandbox.ca_file)})
    # SSL_CERT_DIR means nothing to Schannel: set, it must not break the pull.
    env["SSL_CERT_DIR"] = windows_path(pathlib.Path(sandbox.ca_file).parent)
    return env


def start(args, cwd, env, stdout=subprocess.PIPE):
    return subprocess.Popen(["wine", str(PROGRAM.resolve()), *args], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=stdout, stderr=subprocess.PIPE, start_new_session=True)


def run(args, cwd, env, stdout=subprocess.PIPE):
    with start(args, cwd, env, stdout) as process:
        out, err = process.communicate(timeout=120)
    return process.returncode, (out or b"").decode(), err.decode()


def leftovers(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*") if p.name.startswith((".tmp-", ".json-")))


@pytest.mark.parametrize("platform, project", [("json", SHOP), ("android", SHOP)])
def test_a_pull_writes_every_file_and_names_each_on_stdout(sandbox, workdir, wine_env, platform, project):
    write_conf(workdir, sandbox.demo_key, project, platform)
    before = (workdir / "vexlat.json").read_bytes()
    status, out, err = run(["pull"], workdir, wine_env)
    files = expected_files(project, platform)
    assert (status, err) == (0, summary(len(files)))
    assert out.splitlines() == list(files)
    for relative, content in files.items():
        assert (workdir / relative).read_bytes() == content, relative
    assert (workdir / "vexlat.json").read_bytes() == before
    assert leftovers(workdir) == []


def test_answers_come_gzip_compressed_and_decode(sandbox, workdir, wine_env):
    # The DLL carries zlib: the pull asks for gzip, and every answer comes so.
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    status, out, err = run(["pull"], workdir, wine_env)
    files = expected_files(SHOP, "json")
    assert (status, err) == (0, summary(len(files)))
    for relative, content in files.items():
        assert (workdir / relative).read_bytes() == content, relative
    log = sandbox.log()
    assert log
    for entry in log:
        assert "gzip" in entry["accept_encoding"], entry
        assert entry["content_encoding"] == "gzip", entry


@pytest.mark.parametrize("no_proxy, tunnelled", [(None, True), ("localhost", False)])
def test_https_proxy_carries_the_pull_without_the_key_and_no_proxy_goes_around_it(
        sandbox, workdir, wine_env, no_proxy, tunnelled):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    wine_env["https_proxy"] = sandbox.proxy_url
    if no_proxy is not None:
        wine_env["no_proxy"] = no_proxy
    status, out, err = run(["pull"], workdir, wine_env)
    assert (status, err) == (0, summary(4))
    assert out.splitlines() == list(expected_files(SHOP, "json"))
    connects = sandbox.proxy_log()
    if not tunnelled:
        assert connects == []
        return
    assert connects, "no CONNECT reached the proxy"
    for connect in connects:
        assert connect == {"line": f"CONNECT localhost:{sandbox.port} HTTP/1.1", "status": 200,
                           "proxy_authorization": None, "api_key": None}, "the API key goes to the service only"


# This and the next two follow the one-at-a-time order (-jobs 1): after a failure no later
# language is asked for. The default pull's order is the tests' above.
@pytest.mark.parametrize("filename", ["..\\..\\escaped.json", "CON.json", "x.json:stream", "fr.json."])
def test_a_refused_name_stops_the_pull_with_status_1(sandbox, workdir, wine_env, filename):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    sandbox.add_rule(EXPORT.format("fr"), body=json.dumps({"filename": filename,
                                                           "base64": base64.b64encode(b"hostile\n").decode()}))
    status, out, err = run(["pull", "-jobs", "1"], workdir, wine_env)
    assert (status, out) == (1, "locales/en.json\n")
    assert err.startswith("fr: Refusing to write the file "), err
    assert sorted(p.name for p in workdir.rglob("*")) == ["en.json", "locales", "vexlat.json"]
    assert not (workdir.parent / "escaped.json").exists()


def test_a_failed_export_stops_the_pull_with_its_text(sandbox, workdir, wine_env):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    sandbox.add_rule(EXPORT.format("fr"), status=500, body="{}")
    status, out, err = run(["pull", "-jobs", "1"], workdir, wine_env)
    assert (status, out, err) == (1, "locales/en.json\n", "fr: Unexpected status code: 500\n")
    assert not (workdir / "locales/fr.json").exists()


def test_a_reader_that_went_away_makes_the_pull_fail(sandbox, workdir, wine_env):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    read_end, write_end = os.pipe()
    os.close(read_end)  # nobody will read: the first line's write fails
    try:
        status, _, err = run(["pull", "-jobs", "1"], workdir, wine_env, stdout=write_end)
    finally:
        os.close(write_end)
    assert status == 1
    assert err.startswith("Cannot write to standard output: "), err
    exports = [e["path"] for e in sandbox.log() if e["path"].startswith("/api/codec/export/")]
    assert exports == [EXPORT.format("en")], "the pull stops at the report that failed"


def test_a_certificate_from_another_authority_is_refused(sandbox, workdir, wine_env):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    wine_env["SSL_CERT_FILE"] = windows_path(pathlib.Path(sandbox.ca_file).with_name("untrusted-ca.pem"))
    status, out, err = run(["pull"], workdir, wine_env)
    assert (status, out) == (1, "")
    assert sandbox.log() == [], "nothing was sent over the untrusted connection"
    assert not (workdir / "locales").exists()


def test_ctrl_c_mid_pull_ends_it_with_130_and_no_temporary_file(sandbox, workdir, wine_env):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    # The second language's answer comes late: Ctrl+C finds the pull waiting on it.
    sandbox.add_rule(EXPORT.format("fr"), delay=4)
    with start(["pull"], workdir, wine_env) as process:
        assert process.stdout.readline() == b"locales/en.json\n"
        # Wine turns SIGINT into the console's Ctrl+C event.
        process.send_signal(signal.SIGINT)
        assert process.wait(timeout=60) == 130
    assert not (workdir / "locales/fr.json").exists()
    assert leftovers(workdir) == []


def test_a_closed_standard_output_is_a_failure_and_takes_no_file(sandbox, workdir, wine_env):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    with subprocess.Popen(["wine", str(PROGRAM.resolve()), "pull"], cwd=workdir, env=wine_env,
                          stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True,
                          preexec_fn=lambda: os.close(1)) as process:
        _, err = process.communicate(timeout=120)
    assert process.returncode == 1
    assert err.decode().startswith("Cannot write to standard output: "), err
    # Nothing the pull opened took the place of standard output.
    assert (workdir / "locales/en.json").read_bytes() == expected_files(SHOP, "json")["locales/en.json"]
