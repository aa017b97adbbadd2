"""Requests through a CONNECT proxy named by the environment: a whole pull,
credentials in the proxy's URL, proxies that refuse or cannot be reached, and
no_proxy going around the proxy."""

import base64
import socket
import time
import urllib.parse

import pytest
import sandbox_data

from conftest import PORT, PROXY_PORT, write_conf
from layouts import expected_files

# Nothing listens here: the test binds the port without listening on it.
UNREACHABLE_PORT = PORT + 2
# The client's limit on one whole request, in seconds.
REQUEST_TIME_LIMIT = 5


def proxy_url(sandbox, credentials=None):
    if credentials is None:
        return sandbox.proxy_url
    user, _, password = credentials.partition(":")
    userinfo = urllib.parse.quote(user, safe="") + ":" + urllib.parse.quote(password, safe="")
    return sandbox.proxy_url.replace("http://", f"http://{userinfo}@", 1)


def basic(credentials):
    return "Basic " + base64.b64encode(credentials.encode()).decode()


@pytest.fixture
def unreachable_proxy():
    """A proxy address that refuses connections: the port is bound but not listening."""
    reserved = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    reserved.bind(("127.0.0.1", UNREACHABLE_PORT))
    yield f"http://127.0.0.1:{UNREACHABLE_PORT}"
    reserved.close()


def pull_and_check(start_app, workdir, project):
    app = start_app()
    app.wait_for("Select an action")
    app.press("enter")
    app.wait_for("Translations pulled successfully ✅")
    assert app.wait_exit() == 0
    for relative, content in expected_files(project, "json").items():
        assert (workdir / relative).read_bytes() == content, relative


@pytest.mark.parametrize("variable, credentials", [
    ("https_proxy", None),
    ("HTTPS_PROXY", "puller:s3cret"),
    ("all_proxy", "pull er:p@ss:w/rd"),  # percent-encoded in the URL, sent decoded
])
def test_a_whole_pull_goes_through_the_proxy(start_app, sandbox, workdir, app_env, variable, credentials):
    sandbox.set_proxy(credentials=credentials)
    app_env[variable] = proxy_url(sandbox, credentials)
    write_conf(workdir, sandbox.demo_key, "prj-7c03be", "json")
    pull_and_check(start_app, workdir, "prj-7c03be")

    connects = sandbox.proxy_log()
    assert connects, "no CONNECT reached the proxy"
    line = f"CONNECT localhost:{sandbox.port} HTTP/1.1"
    if credentials is not None:
        # Credentials go only in answer to the proxy's challenge, which names Basic.
        assert connects[0] == {"line": line, "status": 407, "proxy_authorization": None, "api_key": None}
        connects = connects[1:]
    expected_authorization = None if credentials is None else basic(credentials)
    for connect in connects:
        assert connect == {"line": line, "status": 200,
                           "proxy_authorization": expected_authorization,
                           "api_key": None}, "the API key goes to the service only"
    requests = sandbox.log()
    languages = next(p for p in sandbox_data.projects_answer() if p["id"] == "prj-7c03be")["languages"]
    assert [r["path"] for r in requests if r["path"].startswith("/api/codec/export/")] == [
        f"/api/codec/export/prj-7c03be/{language['code']}/json" for language in languages]
    # Every connection the service saw is one of the proxy's tunnels.
    assert len({r["connection"] for r in requests}) == len(connects)


@pytest.mark.parametrize("setting, credentials, text", [
    ({"credentials": "puller:s3cret"}, None, "CONNECT tunnel failed, response 407"),
    ({"credentials": "puller:s3cret"}, "puller:wrong", "CONNECT tunnel failed, response 407"),
    ({"refuse": 403}, None, "CONNECT tunnel failed, response 403"),
    ({"stall": True}, None, "Connection timed out after"),
])
def test_a_refusing_proxy_shows_libcurls_error(start_app, sandbox, workdir, app_env, setting, credentials, text):
    sandbox.set_proxy(**setting)
    app_env["https_proxy"] = proxy_url(sandbox, credentials)
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    started = time.monotonic()
    app = start_app(columns=140)
    app.wait_for(text)
    # One attempt at the limit: a second one would take twice as long.
    assert time.monotonic() - started < 2 * REQUEST_TIME_LIMIT
    assert "⛔" in app.line_with(text)
    # Credentials, when there are any, answer the proxy's challenge: a second CONNECT.
    assert [c["line"] for c in sandbox.proxy_log()] == [f"CONNECT localhost:{sandbox.port} HTTP/1.1"] * (
        1 if credentials is None else 2)
    assert sandbox.log() == [], "nothing reached the service"
    app.press("enter")
    assert app.wait_exit() == 1


def test_an_unreachable_proxy_shows_libcurls_error(start_app, sandbox, workdir, app_env, unreachable_proxy):
    app_env["https_proxy"] = unreachable_proxy
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    app = start_app(columns=140)
    app.wait_for("Couldn't connect to server")
    line = app.line_with("Couldn't connect to server")
    assert f"Failed to connect to 127.0.0.1 port {UNREACHABLE_PORT}" in line and "⛔" in line
    assert sandbox.log() == []
    app.press("enter")
    assert app.wait_exit() == 1


# Passwords that end a URL's authority early when they are not percent-encoded.
UNENCODED_PASSWORDS = ["Xq#7zw", "Xq/7zw", "Xq?7zw", "Xq 7zw"]


@pytest.mark.parametrize("password", UNENCODED_PASSWORDS)
def test_a_proxy_address_libcurl_cannot_read_shows_no_part_of_its_password(start_app, sandbox, workdir, app_env,
                                                                           password):
    app_env["https_proxy"] = f"http://ci:{password}@127.0.0.1:{PROXY_PORT}"
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    app = start_app(columns=200)
    app.wait_for("⛔")
    assert "***" in app.text()
    for part in (b"Xq", b"7zw"):
        assert part not in app.raw, app.dump()
    assert sandbox.log() == [] and sandbox.proxy_log() == []
    app.press("enter")
    assert app.wait_exit() == 1


@pytest.mark.parametrize("variable, hosts", [
    ("no_proxy", "localhost"),
    ("NO_PROXY", "*"),
    ("no_proxy", "example.org, localhost"),
])
def test_no_proxy_goes_around_the_proxy(start_app, sandbox, workdir, app_env, variable, hosts):
    app_env["https_proxy"] = sandbox.proxy_url
    app_env[variable] = hosts
    write_conf(workdir, sandbox.demo_key, "prj-9e4417", "json")
    pull_and_check(start_app, workdir, "prj-9e4417")
    assert sandbox.proxy_log() == []
