"""`vexlat pull` for scripts and CI: no terminal, pipes only; files on disk,
one line per file on standard output, reasons on standard error, and the
exit status that a script tests."""

import json
import os
import signal
import subprocess
import time

import pytest

from conftest import BINARY, BUILD_DIR, USAGE, summary, write_conf
from layouts import expected_files

SHOP = "prj-5f2a91"  # en (main), fr, de, es
EXPORT = "/api/codec/export/" + SHOP + "/{}/json"
SHIM = BUILD_DIR / "libvexlat_slow_sync.so"
NOTICE = ("A new version of vexlat is available (v0,13,0). Current version is (v0,12,3) "
          "Please update to the latest version.\n")
WARNING = "⚠️ This is a mandatory update. Older versions of vexlat are no longer supported. ⚠️\n"


def start(args, cwd, env, preexec_fn=None, **popen):
    """vexlat in a session of its own (no controlling terminal), stdin closed to it, with
    the stop signals' default actions, however the tests were started (a script run in
    the background, nohup: a signal ignored at start stays ignored); `preexec_fn` after."""
    def prepare():
        for stop in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2,
                     signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU):
            signal.signal(stop, signal.SIG_DFL)
        if preexec_fn is not None:
            preexec_fn()

    popen.setdefault("stdout", subprocess.PIPE)
    popen.setdefault("stderr", subprocess.PIPE)
    return subprocess.Popen([str(BINARY), *args], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            start_new_session=True, preexec_fn=prepare, **popen)


def run(args, cwd, env, **popen):
    with start(args, cwd, env, **popen) as process:
        out, err = process.communicate(timeout=30)
    return process.returncode, (out or b"").decode(), (err or b"").decode()


def exported(sandbox):
    return [e["path"].rsplit("/", 2)[1] for e in sandbox.log() if e["path"].startswith("/api/codec/export/")]


def stamp(path):
    """What a write changes: the inode, the modification time and the mode."""
    st = os.stat(path)
    return st.st_ino, st.st_mtime_ns, st.st_mode


def temporaries(folder):
    return [str(p) for p in folder.rglob("*") if p.name.startswith(".tmp-")]


@pytest.mark.parametrize("platform, project", [("android", SHOP), ("gettext", "prj-9e4417")])
def test_a_pull_writes_every_file_and_names_each_on_stdout(sandbox, workdir, app_env, platform, project):
    write_conf(workdir, sandbox.demo_key, project, platform)
    before = (workdir / "vexlat.json").read_bytes()
    status, out, err = run(["pull"], workdir, app_env)
    files = expected_files(project, platform)
    assert (status, err) == (0, summary(len(files)))
    assert out.splitlines() == list(files)
    for relative, content in files.items():
        assert (workdir / relative).read_bytes() == content, relative
    assert (workdir / "vexlat.json").read_bytes() == before
    assert [e["path"] for e in sandbox.log()][0] == "/api/metadata/cli-version"


def test_a_file_that_already_holds_the_pulled_bytes_is_left_as_it_was(sandbox, workdir, app_env):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    files = expected_files(SHOP, "json")
    assert run(["pull"], workdir, app_env) == (0, "".join(path + "\n" for path in files), summary(4))
    for relative in files:
        os.utime(workdir / relative, (1_000_000_000, 1_000_000_000))
    (workdir / "locales/de.json").chmod(0o640)
    before = {relative: stamp(workdir / relative) for relative in files}

    # Nothing listed on standard output, as nothing was written: a script has nothing to commit.
    assert run(["pull"], workdir, app_env) == (0, "", summary(0, 4))
    assert {relative: stamp(workdir / relative) for relative in files} == before

    # A file whose content changed meanwhile (same length) is replaced by a new file, and it alone is listed.
    (workdir / "locales/fr.json").write_bytes(files["locales/fr.json"].replace(b"Bonjour", b"Bonsoir"))
    assert run(["pull"], workdir, app_env) == (0, "locales/fr.json\n", summary(1, 3))
    assert (workdir / "locales/fr.json").read_bytes() == files["locales/fr.json"]
    after = {relative: stamp(workdir / relative) for relative in files}
    assert after.pop("locales/fr.json")[0] != before.pop("locales/fr.json")[0]
    assert after == before
    assert temporaries(workdir) == []


@pytest.mark.parametrize("jobs, written, asked", [
    # One at a time: nothing is asked for after the failure.
    (["-jobs", "1"], ["en"], ["en", "fr"]),
    # All at once: the others were on their way, and are written and named.
    ([], ["en", "de", "es"], ["de", "en", "es", "fr"]),
])
def test_a_failed_export_stops_the_pull_with_its_text(sandbox, workdir, app_env, jobs, written, asked):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    sandbox.add_rule(EXPORT.format("fr"), status=500, body="{}")
    status, out, err = run(["pull", *jobs], workdir, app_env)
    assert (status, out, err) == (1, "".join(f"locales/{code}.json\n" for code in written),
                                  "fr: Unexpected status code: 500\n")
    assert (exported(sandbox) if jobs else sorted(exported(sandbox))) == asked
    assert not (workdir / "locales/fr.json").exists()


@pytest.mark.parametrize("stored, from_environment, status, used", [
    ("", "vexlat-demo-key", 0, "vexlat-demo-key"),
    ("vexlat-demo-key", "", 0, "vexlat-demo-key"),  # empty: the stored key stays
    ("vexlat-demo-key", None, 0, "vexlat-demo-key"),
    ("vexlat-demo-key", "wrong-key", 1, "wrong-key"),
])
def test_the_key_from_the_environment_replaces_the_stored_one_and_is_never_written(
        sandbox, workdir, app_env, stored, from_environment, status, used):
    write_conf(workdir, stored, SHOP, "json")
    before = (workdir / "vexlat.json").read_bytes()
    env = dict(app_env)
    env.pop("VEXLAT_API_KEY", None)
    if from_environment is not None:
        env["VEXLAT_API_KEY"] = from_environment
    result = run(["pull"], workdir, env)
    assert result[0] == status, result
    if status == 1:
        assert result[1:] == ("", "could not check for a newer release: Unauthorized status code: 401\n"
                                  "en: Unauthorized status code: 401\n"
                                  "hint: the service did not accept the key from VEXLAT_API_KEY\n")
    assert {e["api_key"] for e in sandbox.log()} == {used}
    assert (workdir / "vexlat.json").read_bytes() == before
    assert json.loads(before)["api_key"] == stored


def latest(sandbox, mandatory, status=None):
    if status is not None:
        sandbox.add_rule("/api/metadata/cli-version", status=status, body="{}")
        return
    body = json.dumps({"major": 0, "minor": 13, "patch": 0, "latest": True, "mandatory": mandatory})
    sandbox.add_rule("/api/metadata/cli-version", body=body)


@pytest.mark.parametrize("mandatory, check_status, status, err, pulled", [
    (False, None, 0, NOTICE + summary(4), ["en", "fr", "de", "es"]),
    (True, None, 1, NOTICE + WARNING, []),
    # A check that fails (500 is not tried again) warns; the pull goes on.
    (False, 500, 0, "could not check for a newer release: Unexpected status code: 500\n" + summary(4),
     ["en", "fr", "de", "es"]),
])
def test_the_version_check_comes_first(sandbox, workdir, app_env, mandatory, check_status, status, err, pulled):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    latest(sandbox, mandatory, check_status)
    result = run(["pull"], workdir, app_env)
    assert result[0] == status and result[2] == err, result
    assert sorted(exported(sandbox)) == sorted(pulled)  # asked for at once, in any order
    assert sorted(p.name for p in workdir.iterdir()) == (["locales", "vexlat.json"] if pulled else ["vexlat.json"])


def test_without_a_configuration_it_says_how_to_set_one_up(sandbox, workdir, app_env):
    status, out, err = run(["pull"], workdir, app_env)
    assert (status, out) == (1, "")
    assert err.count("\n") == 1 and "run vexlat" in err and "vexlat.json" in err, err
    assert list(workdir.iterdir()) == [] and sandbox.log() == []


def test_an_unreadable_configuration_is_a_failure_before_any_request(sandbox, workdir, app_env):
    (workdir / "vexlat.json").write_text("not json")
    env = dict(app_env, VEXLAT_API_KEY="vexlat-demo-key")
    status, out, err = run(["pull"], workdir, env)
    assert (status, out) == (1, "")
    assert err.endswith("\n") and "run vexlat" not in err, err
    assert (workdir / "vexlat.json").read_text() == "not json" and sandbox.log() == []


@pytest.mark.parametrize("args, status, err", [
    (["pull", "-h"], 0, USAGE),
    (["pull", "--help"], 0, USAGE),
    (["pull", "extra"], 2, 'unexpected argument after pull: "extra"\n' + USAGE),
    (["pull", "-version"], 2, "flag provided but not defined: -version\n" + USAGE),
    (["pull", "-retries", "x"], 2, 'invalid value "x" for flag -retries: parse error\n' + USAGE),
    (["-h"], 0, USAGE),
])
def test_help_and_extra_arguments(sandbox, workdir, app_env, args, status, err):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    assert run(args, workdir, app_env) == (status, "", err)
    assert sandbox.log() == []


@pytest.mark.parametrize("jobs, asked", [
    (["-jobs", "1"], ["en"]),  # the pull stops at the report that failed
    ([], ["de", "en", "es", "fr"]),  # all were on their way: no new one starts
])
def test_a_reader_that_went_away_makes_the_pull_fail(sandbox, workdir, app_env, jobs, asked):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    read_end, write_end = os.pipe()
    os.close(read_end)  # nobody will read: the first line meets EPIPE
    try:
        status, _, err = run(["pull", *jobs], workdir, app_env, stdout=write_end)
    finally:
        os.close(write_end)
    assert (status, err) == (1, "Cannot write to standard output: Broken pipe\n")
    assert (exported(sandbox) if jobs else sorted(exported(sandbox))) == asked


def test_a_closed_standard_output_is_a_failure_and_takes_no_file(sandbox, workdir, app_env):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    status, _, err = run(["pull"], workdir, app_env, stdout=None, preexec_fn=lambda: os.close(1))
    assert (status, err) == (1, "Cannot write to standard output: Bad file descriptor\n")
    # Nothing the pull opened took the place of standard output.
    assert (workdir / "locales/en.json").read_bytes() == expected_files(SHOP, "json")["locales/en.json"]


# Every signal whose default ends the process, but the crashes: each ends the
# pull with 128 + its number.
STOP_SIGNALS = [(signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 129),
                *[(sig, 128 + sig) for sig in (signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2,
                                               signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU)]]


@pytest.mark.parametrize("sig, status", STOP_SIGNALS, ids=[sig.name for sig, _ in STOP_SIGNALS])
@pytest.mark.parametrize("held_in", ["request", "write"])
def test_a_signal_mid_pull_ends_it_at_once_and_leaves_no_temporary_file(
        sandbox, workdir, app_env, tmp_path, sig, status, held_in):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    if held_in == "request":
        # The second language's answer comes late: the signal finds the pull waiting on it.
        sandbox.add_rule(EXPORT.format("fr"), delay=4)
    else:
        # The first file's flush never ends: the signal finds its temporary file on disk.
        mark = tmp_path / "flush-started"
        app_env.update({"LD_PRELOAD": str(SHIM), "VEXLAT_SLOW_SYNC": str(mark)})
    with start(["pull"], workdir, app_env) as process:
        if held_in == "request":
            assert process.stdout.readline() == b"locales/en.json\n"
        else:
            deadline = time.monotonic() + 30
            while not mark.exists() and process.poll() is None and time.monotonic() < deadline:
                time.sleep(0.02)
            assert mark.exists(), "the pull never reached a flush"
            assert temporaries(workdir) != []
        process.send_signal(sig)
        # Within the request's own 5-second limit: a pull that waited for the answer would end with 0 or 1.
        assert process.wait(timeout=30) == status
        assert process.stdout.read() == b"" and process.stderr.read() == b""
    held = "locales/fr.json" if held_in == "request" else "locales/en.json"
    assert not (workdir / held).exists()
    assert temporaries(workdir) == []


@pytest.mark.parametrize("sig, status", [(signal.SIGINT, 130), (signal.SIGTERM, 143)])
def test_a_signal_between_a_temporary_files_creation_and_its_listing_leaves_none(
        sandbox, workdir, app_env, tmp_path, sig, status):
    # Found by the chaos runs: the handler interrupted the thread that had just
    # created the file, which could then never mark it as existing.
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    mark = tmp_path / "created"
    app_env.update({"LD_PRELOAD": str(SHIM), "VEXLAT_SLOW_CREATE": str(mark)})
    with start(["pull"], workdir, app_env) as process:
        deadline = time.monotonic() + 30
        while not mark.exists() and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.02)
        assert mark.exists(), "the pull never created its temporary file"
        assert temporaries(workdir) != []
        process.send_signal(sig)
        assert process.wait(timeout=30) == status
    assert temporaries(workdir) == []


def test_under_nohup_a_hang_up_leaves_the_pull_going(sandbox, workdir, app_env):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    sandbox.add_rule(EXPORT.format("fr"), delay=1)
    ignore_hang_up = lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN)  # noqa: E731 (as nohup leaves it)
    with start(["pull"], workdir, app_env, preexec_fn=ignore_hang_up) as process:
        assert process.stdout.readline() == b"locales/en.json\n"
        process.send_signal(signal.SIGHUP)
        out, err = process.communicate(timeout=30)
    assert (process.returncode, err.decode()) == (0, summary(4))
    assert out.decode().splitlines() == ["locales/fr.json", "locales/de.json", "locales/es.json"]


def test_progress_goes_to_standard_error_only_when_it_is_a_terminal(sandbox, workdir, app_env):
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    controller, terminal = os.openpty()
    try:
        status, out, _ = run(["pull"], workdir, app_env, stderr=terminal)
        os.close(terminal)
        terminal = None
        shown = b""
        while True:
            try:
                chunk = os.read(controller, 4096)
            except OSError:  # EIO: the terminal's other side is closed and drained
                break
            if not chunk:
                break
            shown += chunk
    finally:
        if terminal is not None:
            os.close(terminal)
        os.close(controller)
    assert status == 0
    assert shown.decode().splitlines() == ["1/4 en", "2/4 fr", "3/4 de", "4/4 es", summary(4).rstrip("\n")]
    assert out.splitlines() == list(expected_files(SHOP, "json"))
