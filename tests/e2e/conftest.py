"""Fixtures of the end-to-end tests: one sandbox service per session, a fresh
working folder per test, and vexlat run in a pseudo-terminal against them."""

import json
import os
import pathlib
import sys

import pytest

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools" / "sandbox"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from app_driver import App  # noqa: E402
from sandbox_control import Sandbox  # noqa: E402

BUILD_DIR = pathlib.Path(os.environ.get("VEXLAT_BUILD_DIR", REPO / "build" / "test"))
BINARY = BUILD_DIR / "vexlat"
PORT = int(os.environ.get("VEXLAT_E2E_PORT", "27631"))
# The sandbox's CONNECT proxy listens on the next port.
PROXY_PORT = PORT + 1
# Proxy settings of the environment the tests run in never reach the program.
PROXY_VARIABLES = ("http_proxy", "https_proxy", "all_proxy", "no_proxy")

COLUMNS, ROWS = 100, 30

# What -h writes to standard error.
USAGE = ("Usage of vexlat:\n  -version\n    \tprint version\n"
         "  pull\n    \tpull the translations without the interface (for scripts and CI)\n"
         "  help\n    \tprint this usage on standard output\n"
         "Flags of pull (after it):\n"
         "  -C dir\n    \trun as if started in dir\n"
         "  -dry-run\n    \tfetch and check every file as a pull would, print where each would land, write nothing\n"
         "  -jobs int\n    \tfiles requested at once, 1 to 64 (default 32)\n"
         "  -lang codes\n    \tonly these languages of vexlat.json, separated by commas or spaces (default all)\n"
         "  -q\tonly failures, hints and an update notice on standard error\n"
         "  -retries int\n    \tattempts after a failure that may pass: no connection, a time-out, 408, 429, 502, "
         "503, 504 (default 3)\n"
         "  -timeout seconds\n    \tthe time limit of each request (default 5)\n"
         "  -z\teach path on standard output as it is, ended by a NUL byte instead of a line break\n")


def summary(written, unchanged=0):
    """Standard error's last line after a headless pull that succeeded."""
    count = written + unchanged
    return f"{count} language{'' if count == 1 else 's'}: {written} written, {unchanged} unchanged\n"


# Tests of another build than the plain one, each run by its own lane: they run
# only when a marker expression names them (-m windows), and show as deselected otherwise.
LANE_MARKERS = {
    "windows": "runs vexlat.exe under wine (the Windows lane, pytest -m windows)",
    "static": "runs the static Linux binaries in an empty root and under qemu-user (the static lane, pytest -m static)",
}


def pytest_configure(config):
    for marker, text in LANE_MARKERS.items():
        config.addinivalue_line("markers", f"{marker}: {text}")


def pytest_collection_modifyitems(config, items):
    for marker in LANE_MARKERS:
        if marker in config.getoption("markexpr"):
            continue
        other = [item for item in items if item.get_closest_marker(marker)]
        if other:
            config.hook.pytest_deselected(items=other)
            items[:] = [item for item in items if not item.get_closest_marker(marker)]


@pytest.fixture(scope="session")
def sandbox_session():
    if not BINARY.exists():
        pytest.fail(f"no vexlat binary in {BUILD_DIR} (build it against https://localhost:{PORT}/api)")
    with Sandbox(port=PORT, proxy_port=PROXY_PORT) as sandbox:
        yield sandbox


@pytest.fixture
def sandbox(sandbox_session):
    """The session's sandbox with no rules, an open proxy and empty logs."""
    sandbox_session.clear_rules()
    sandbox_session.clear_log()
    sandbox_session.reset_proxy()
    sandbox_session.clear_proxy_log()
    yield sandbox_session
    sandbox_session.clear_rules()
    sandbox_session.reset_proxy()


@pytest.fixture
def workdir(tmp_path):
    folder = tmp_path / "project"
    folder.mkdir()
    return folder


@pytest.fixture
def app_env(sandbox):
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("LC_", "NO_COLOR", "COLORTERM")) and key.lower() not in PROXY_VARIABLES}
    env.update({"TERM": "xterm-256color", "SSL_CERT_FILE": sandbox.ca_file, "LANG": "C.UTF-8"})
    return env


@pytest.fixture
def start_app(workdir, app_env):
    """Starts vexlat in the working folder and waits until it reads keys; every
    started program is closed after the test."""
    started = []

    def start(*args, columns=COLUMNS, rows=ROWS, cwd=None):
        app = App(str(BINARY), args, str(cwd or workdir), app_env, columns=columns, rows=rows)
        started.append(app)
        app.wait_ready()
        return app

    yield start
    for app in started:
        app.close()


def write_conf(folder, api_key, project, platform, translations_path=None):
    """Writes vexlat.json as the wizard would for `project` and `platform` of the sandbox."""
    import sandbox_data

    answer = next(p for p in sandbox_data.projects_answer() if p["id"] == project)
    meta = sandbox_data.platform_by_code(platform)
    conf = {
        "api_key": api_key,
        "project_id": project,
        "languages": answer["languages"],
        "translations_path": meta["default_path"] if translations_path is None else translations_path,
        "platform": platform,
        "platform_metadata": meta,
    }
    path = pathlib.Path(folder) / "vexlat.json"
    path.write_text(json.dumps(conf, indent=2, ensure_ascii=False))
    path.chmod(0o600)
    return conf
