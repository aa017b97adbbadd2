"""The headless pull through a real squid, as company proxies run it: Basic
credentials in the proxy's URL (with characters that need percent-encoding),
a proxy that offers Digest only, and an https proxy whose certificate comes
from a CA of its own, trusted through SSL_CERT_FILE. The API key goes through
the tunnel to the service only: squid's logs never hold it."""

import subprocess

import pytest

import squid_proxy
from conftest import BINARY, summary, write_conf
from layouts import expected_files

SHOP = "prj-5f2a91"
USER, PASSWORD = "pull er", "p@ss:w/rd%"
# squid's Digest password file splits its lines at ":".
DIGEST_USER, DIGEST_PASSWORD = "puller", "s3cr%t/@"

pytestmark = pytest.mark.skipif(squid_proxy.available() is not None, reason=str(squid_proxy.available()))


def pull(workdir, env):
    done = subprocess.run([str(BINARY), "pull"], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


@pytest.mark.parametrize("auth, tls, credentials, trust_proxy_ca, error", [
    ("basic", False, (USER, PASSWORD), False, None),
    ("basic", False, (USER, "wrong"), False, "CONNECT tunnel failed, response 407\n"),
    ("digest", False, (DIGEST_USER, DIGEST_PASSWORD), False, None),
    (None, True, None, True, None),
    ("basic", True, (USER, PASSWORD), True, None),
    # The proxy's CA left out: its certificate is refused like any other.
    (None, True, None, False, "SSL certificate problem"),
], ids=["basic", "basic-wrong-password", "digest-only", "https-proxy", "https-proxy-basic", "https-proxy-untrusted"])
def test_a_pull_through_squid(sandbox, workdir, app_env, tmp_path, auth, tls, credentials, trust_proxy_ca, error):
    with squid_proxy.Squid(auth=auth, users={USER: PASSWORD, DIGEST_USER: DIGEST_PASSWORD}, tls=tls) as squid:
        env = dict(app_env, https_proxy=squid.url(*(credentials or (None, None))))
        if trust_proxy_ca:
            # The service's CA and the proxy's, in the one file that replaces the system's store.
            bundle = tmp_path / "bundle.pem"
            bundle.write_bytes(open(sandbox.ca_file, "rb").read() + open(squid.ca_file, "rb").read())
            env["SSL_CERT_FILE"] = str(bundle)
        write_conf(workdir, sandbox.demo_key, SHOP, "json")
        status, out, err = pull(workdir, env)
        tunnel = f"TCP_TUNNEL/200 CONNECT localhost:{sandbox.port}"
        access = squid.access_log(waiting_for=tunnel if error is None else None)
        logs = squid.logs()

    assert sandbox.demo_key not in logs, "the API key reached the proxy"
    if error is None:
        files = expected_files(SHOP, "json")
        assert (status, err) == (0, summary(len(files))), err + logs
        assert out.splitlines() == list(files)
        for relative, content in files.items():
            assert (workdir / relative).read_bytes() == content, relative
        assert tunnel in access, access
        if credentials is not None:
            assert f" {credentials[0]} [" in access, access  # the user squid let through
        assert sandbox.log(), "the service was reached through the tunnel"
    else:
        assert status == 1 and out == "", (status, out, err)
        assert err.startswith(error) or error in err, err
        assert [e for e in sandbox.log() if e["path"].startswith("/api/codec/")] == []
        assert sorted(p.name for p in workdir.iterdir()) == ["vexlat.json"]
