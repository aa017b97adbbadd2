"""`vexlat pull` as a CI job runs it: requests tried again as the service asks
(Retry-After 1 keeps the waits short), the pull's flags, a failed version
check that only warns, nothing to pull as a failure, and failure lines that
name the step and hint at what to do."""

import base64
import json
import pathlib
import subprocess

import pytest

from conftest import BINARY, PROXY_PORT, summary, write_conf

SHOP = "prj-5f2a91"  # en (main), fr, de, es
CODES = ["en", "fr", "de", "es"]
VERSION = "/api/metadata/cli-version"
EXPORT = "/api/codec/export/" + SHOP + "/{}/json"
AGAIN = {"Retry-After": "1"}
NOTHING = "vexlat.json lists no languages, so there is nothing to pull: run vexlat here to choose them\n"
NOT_JSON = ("hint: the answer was not the service's JSON: a proxy, captive portal or maintenance page may have "
            "answered\n")


def paths(codes):
    return [f"locales/{code}.json" for code in codes]


def retry(step, what, attempt, attempts):
    return f"{step}: {what}, trying again in 1 s (attempt {attempt} of {attempts})\n"


def refused_key(which):
    return f"hint: the service did not accept {which}\n"


# Each case: the rules, the flags, what vexlat.json and the environment hold;
# then the status, standard output (the files named), standard error, the
# exports requested in order, and the files on disk.
CASES = [
    dict(id="429-then-success",
         rules=[dict(path=EXPORT.format("fr"), status=429, times=1, headers=AGAIN)],
         status=0, out=paths(CODES), err=retry("fr", 429, 2, 4) + summary(4),
         exports=["en", "fr", "fr", "de", "es"], files=CODES),
    dict(id="503-once",
         rules=[dict(path=EXPORT.format("de"), status=503, times=1, headers=AGAIN)],
         status=0, out=paths(CODES), err=retry("de", 503, 2, 4) + summary(4),
         exports=["en", "fr", "de", "de", "es"], files=CODES),
    dict(id="502-twice-with-two-retries",
         rules=[dict(path=EXPORT.format("fr"), status=502, times=2, headers=AGAIN)], args=["--retries", "2"],
         status=0, out=paths(CODES), err=retry("fr", 502, 2, 3) + retry("fr", 502, 3, 3) + summary(4),
         exports=["en", "fr", "fr", "fr", "de", "es"], files=CODES),
    dict(id="502-three-times-with-two-retries-fails",
         rules=[dict(path=EXPORT.format("fr"), status=502, times=3, headers=AGAIN)], args=["--retries=2"],
         status=1, out=paths(["en"]),
         err=retry("fr", 502, 2, 3) + retry("fr", 502, 3, 3) + "fr: Unexpected status code: 502\n",
         exports=["en", "fr", "fr", "fr"], files=["en"]),
    dict(id="401-never-tried-again",
         rules=[dict(path=EXPORT.format("fr"), status=401, headers=AGAIN)],
         status=1, out=paths(["en"]),
         err="fr: Unauthorized status code: 401\n" + refused_key("the key in vexlat.json"),
         exports=["en", "fr"], files=["en"]),
    dict(id="version-check-failing-warns",
         rules=[dict(path=VERSION, status=503, headers=AGAIN)], args=["-retries", "1"],
         status=0, out=paths(CODES),
         err=(retry("version check", 503, 2, 2) + "could not check for a newer release: Unexpected status code: 503\n"
              + summary(4)),
         exports=CODES, files=CODES),
    dict(id="empty-languages", languages=[], status=1, out=[], err=NOTHING, requests=0, exports=[], files=[]),
    dict(id="no-languages", languages=None, status=1, out=[], err=NOTHING, requests=0, exports=[], files=[]),
    dict(id="lang-known-in-vexlat-json-order", args=["--lang", "es,fr"],
         status=0, out=paths(["fr", "es"]), err=summary(2), exports=["fr", "es"], files=["fr", "es"]),
    dict(id="lang-unknown", args=["--lang=fr,xx"], status=2, out=[],
         err="-lang: vexlat.json lists no language xx\nthe languages it lists: en, fr, de, es\n",
         requests=0, exports=[], files=[]),
    dict(id="dry-run-writes-nothing", args=["--dry-run"],
         status=0, out=paths(CODES), err="", exports=CODES, files=[]),
    dict(id="dry-run-refuses-as-a-pull",
         rules=[dict(path=EXPORT.format("fr"),
                     body=json.dumps({"filename": ".envrc", "base64": base64.b64encode(b"x").decode()}))],
         args=["--dry-run"], status=1, out=paths(["en"]), err_starts='fr: Refusing', exports=["en", "fr"], files=[]),
    dict(id="not-json", rules=[dict(path=EXPORT.format("fr"), body="<html>Down for maintenance</html>")],
         status=1, out=paths(["en"]), err_starts="fr: ", err_ends=NOT_JSON, exports=["en", "fr"], files=["en"]),
    dict(id="wrong-key-from-the-environment", env={"VEXLAT_API_KEY": "wrong-key"},
         status=1, out=[],
         err=("could not check for a newer release: Unauthorized status code: 401\n"
              "en: Unauthorized status code: 401\n" + refused_key("the key from VEXLAT_API_KEY")),
         exports=["en"], files=[]),
    dict(id="wrong-key-in-vexlat-json-and-an-empty-variable", key="wrong-key", env={"VEXLAT_API_KEY": ""},
         status=1, out=[],
         err=("could not check for a newer release: Unauthorized status code: 401\n"
              "en: Unauthorized status code: 401\n"
              "hint: the service did not accept the key in vexlat.json; VEXLAT_API_KEY is set but empty (as from a "
              "missing CI secret), so it was not used\n"),
         exports=["en"], files=[]),
    dict(id="proxy-refusing-the-tunnel", proxy={"refuse": 403},
         env={"https_proxy": f"http://ci:s3cret@127.0.0.1:{PROXY_PORT}"},
         status=1, out=[],
         err=("could not check for a newer release: CONNECT tunnel failed, response 403\n"
              "en: CONNECT tunnel failed, response 403\n"
              f"hint: the request went through the proxy http://127.0.0.1:{PROXY_PORT} (from https_proxy): check "
              "that it is reachable and lets the service through, or name the service's host in no_proxy\n"),
         requests=0, exports=[], files=[]),
    # An unencoded password in the proxy's address: found before any request, never retried, never shown.
    *(dict(id=f"proxy-password-with-{what}", env={"https_proxy": f"http://ci:Xq{c}7zw@127.0.0.1:{PROXY_PORT}"},
           status=1, out=[], err_starts="https_proxy: libcurl cannot use this proxy address: ",
           err_ends=("hint: percent-encode the user name and password in https_proxy (\"#\" as %23, \"/\" as %2F, "
                     "\"?\" as %3F, \"@\" as %40, \"%\" as %25, a space as %20)\n"),
           hidden=["Xq", "7zw"], requests=0, exports=[], files=[])
      for what, c in [("hash", "#"), ("slash", "/"), ("question-mark", "?"), ("space", " ")]),
    dict(id="untrusted-certificate", untrusted=True, status=1, out=[],
         err_starts="could not check for a newer release: SSL certificate problem",
         err_ends=("hint: the certificate is not trusted by SSL_CERT_FILE / SSL_CERT_DIR, which replace the "
                   "system's trust store: check that they hold the CA that signed it\n"),
         requests=0, exports=[], files=[]),
]


@pytest.mark.parametrize("case", CASES, ids=[c["id"] for c in CASES])
def test_a_pull_in_ci(sandbox, workdir, app_env, case):
    write_conf(workdir, case.get("key", sandbox.demo_key), SHOP, "json")
    if "languages" in case:
        conf = json.loads((workdir / "vexlat.json").read_text())
        if case["languages"] is None:
            del conf["languages"]
        else:
            conf["languages"] = case["languages"]
        (workdir / "vexlat.json").write_text(json.dumps(conf))
    for rule in case.get("rules", []):
        sandbox.add_rule(**rule)
    if "proxy" in case:
        sandbox.set_proxy(**case["proxy"])
    env = dict(app_env, **case.get("env", {}))
    if case.get("untrusted"):
        env["SSL_CERT_FILE"] = str(pathlib.Path(sandbox.ca_file).with_name("untrusted-ca.pem"))
    # One request at a time: the table's exports are in the order that makes them
    # (test_parallel_pull.py has the same failures with many requests at once).
    done = subprocess.run([str(BINARY), "pull", "-jobs", "1", *case.get("args", [])], cwd=workdir, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    out, err = done.stdout.decode(), done.stderr.decode()

    assert done.returncode == case["status"], (out, err)
    assert out.splitlines() == case["out"], err
    if "err" in case:
        assert err == case["err"]
    assert err.startswith(case.get("err_starts", "")), err
    assert err.endswith(case.get("err_ends", "")), err
    assert err.count("\n") == len(err.splitlines()), "one line each"
    for secret in case.get("hidden", []):
        assert secret not in out + err
    log = sandbox.log()
    if "requests" in case:
        assert len(log) == case["requests"], log
    assert [e["path"].rsplit("/", 2)[1] for e in log if e["path"].startswith("/api/codec/export/")] == case["exports"]
    written = sorted(p.name for p in (workdir / "locales").iterdir()) if (workdir / "locales").exists() else []
    assert written == sorted(f"{code}.json" for code in case["files"])
    if not case["files"]:
        assert [p.name for p in workdir.iterdir()] == ["vexlat.json"], "nothing made, not even a folder"


@pytest.mark.parametrize("path, step", [(VERSION, "could not check for a newer release: "), (EXPORT.format("en"), "en: ")])
def test_no_line_holds_a_ci_marker_or_the_key(sandbox, workdir, app_env, path, step):
    """An answer that is no JSON is quoted by the reader's error: what it echoes
    of the request (the key) is hidden, and no CI marker stands whole."""
    write_conf(workdir, sandbox.demo_key, SHOP, "json")
    # A JSON text cut short: the reader's error quotes what it last read.
    sandbox.add_rule(path, body='{"filename": "' + sandbox.demo_key + " ##vso[task.setvariable variable=BASH_ENV]x "
                                "::error::y ##[z]")
    done = subprocess.run([str(BINARY), "pull", "-jobs", "1"], cwd=workdir, env=app_env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)
    out, err = done.stdout.decode(), done.stderr.decode()
    assert done.returncode == (0 if path == VERSION else 1), err
    assert err.startswith(step) and "*** #\\x23vso[task.setvariable" in err and ":\\x3aerror:\\x3ay" in err, err
    for shown in (sandbox.demo_key, "##", "::", "\r"):
        assert shown not in out + err, (out, err)
