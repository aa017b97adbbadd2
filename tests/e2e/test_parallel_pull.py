"""`vexlat pull` with many requests in flight: the files are named in the
order of vexlat.json's languages, each once, whatever order the answers come
in; the first failure in that order is the pull's, and its line names that
language; a request tried again waits without holding the others; a bad -jobs
ends with 2."""

import base64
import json

import pytest

from conftest import USAGE, write_conf
from test_headless_pull import exported, run, temporaries

PROJECT = "prj-5f2a91"


def many_languages(workdir, sandbox, count, delays=None, failures=None):
    """vexlat.json with `count` languages of the sandbox's first project, each
    answered by a rule of its own: a small JSON file, after its delay, or a
    failure's status."""
    import sandbox_data

    delays, failures = delays or {}, failures or {}
    codes = [f"l-{i:02d}" for i in range(count)]  # "l-07": a letter, then a part of digits
    meta = sandbox_data.platform_by_code("json")
    conf = {"api_key": sandbox.demo_key, "project_id": PROJECT, "platform": "json", "platform_metadata": meta,
            "translations_path": meta["default_path"],
            "languages": [{"code": code, "name": code, "main": i == 0} for i, code in enumerate(codes)]}
    (workdir / "vexlat.json").write_text(json.dumps(conf))
    (workdir / "vexlat.json").chmod(0o600)
    for code in codes:
        path = f"/api/codec/export/{PROJECT}/{code}/json"
        if code in failures:
            sandbox.add_rule(path, status=failures[code], body="{}", delay=delays.get(code, 0))
            continue
        content = json.dumps({"hello": code}).encode()
        body = {"filename": f"{code}.json", "contentType": "application/json", "size": len(content),
                "base64": base64.b64encode(content).decode()}
        sandbox.add_rule(path, body=json.dumps(body), delay=delays.get(code, 0))
    return codes


def connections(sandbox):
    return {e["connection"] for e in sandbox.log() if e["path"].startswith("/api/codec/export/")}


def test_files_are_named_in_the_lists_order_whatever_order_they_end_in(sandbox, workdir, app_env):
    # The early languages answer last.
    codes = many_languages(workdir, sandbox, 40, delays={"l-00": 0.8, "l-01": 0.5, "l-03": 0.3, "l-20": 0.4})
    status, out, err = run(["pull"], workdir, app_env)
    assert (status, err) == (0, "40 languages: 40 written, 0 unchanged\n")
    assert out.splitlines() == [f"locales/{code}.json" for code in codes]
    for code in codes:
        assert json.loads((workdir / "locales" / f"{code}.json").read_text()) == {"hello": code}
    assert sorted(exported(sandbox)) == codes  # each asked for once
    # In flight together over several HTTP/1.1 connections, never more than eight.
    assert 2 <= len(connections(sandbox)) <= 8
    assert temporaries(workdir) == []


def test_the_first_failure_in_the_lists_order_is_the_pulls_and_the_files_in_flight_are_written(
        sandbox, workdir, app_env):
    # l-09 fails first in time; l-04 fails later but comes first in the list, and its line names it.
    codes = many_languages(workdir, sandbox, 12, delays={"l-04": 0.6, "l-02": 0.3},
                           failures={"l-04": 404, "l-09": 500})
    status, out, err = run(["pull"], workdir, app_env)
    assert (status, err) == (1, "l-04: Unexpected status code: 404\n")
    written = [code for code in codes if code not in ("l-04", "l-09")]
    assert out.splitlines() == [f"locales/{code}.json" for code in written]
    assert sorted(p.name for p in (workdir / "locales").iterdir()) == [f"{code}.json" for code in written]
    assert temporaries(workdir) == []


def test_after_a_failure_no_new_request_starts(sandbox, workdir, app_env):
    # Four in flight; l-02 fails while the other three are still on their way.
    codes = many_languages(workdir, sandbox, 12, delays={"l-00": 0.6, "l-01": 0.6, "l-03": 0.6},
                           failures={"l-02": 500})
    status, out, err = run(["pull", "--jobs", "4"], workdir, app_env)
    assert (status, err) == (1, "l-02: Unexpected status code: 500\n")
    assert sorted(exported(sandbox)) == codes[:4]
    assert out.splitlines() == ["locales/l-00.json", "locales/l-01.json", "locales/l-03.json"]
    assert temporaries(workdir) == []


def test_one_job_asks_in_the_lists_order_one_at_a_time(sandbox, workdir, app_env):
    codes = many_languages(workdir, sandbox, 6, delays={"l-00": 0.3, "l-02": 0.2}, failures={"l-04": 500})
    status, out, err = run(["pull", "-jobs=1"], workdir, app_env)
    assert (status, err) == (1, "l-04: Unexpected status code: 500\n")
    assert exported(sandbox) == codes[:5]
    assert out.splitlines() == [f"locales/{code}.json" for code in codes[:4]]
    assert len(connections(sandbox)) == 1


def test_a_retry_waits_without_holding_the_others(sandbox, workdir, app_env):
    codes = many_languages(workdir, sandbox, 8)
    # l-01 is refused once with a wait of two seconds; the rest go on meanwhile.
    sandbox.add_rule(f"/api/codec/export/{PROJECT}/l-01/json", status=503, body="{}", times=1,
                     headers={"Retry-After": "2"})
    status, out, err = run(["pull"], workdir, app_env)
    assert (status, err) == (0, "l-01: 503, trying again in 2 s (attempt 2 of 4)\n8 languages: 8 written, 0 unchanged\n")
    assert out.splitlines() == [f"locales/{code}.json" for code in codes]
    asked = exported(sandbox)
    assert sorted(asked) == sorted(codes + ["l-01"])
    # Every other language was asked for before l-01's second attempt.
    assert asked[-1] == "l-01"


def test_files_left_unchanged_are_not_named_and_the_others_are_in_order(sandbox, workdir, app_env):
    codes = many_languages(workdir, sandbox, 12, delays={"l-00": 0.3})
    assert run(["pull"], workdir, app_env)[0] == 0
    # Two files differ from what the service sends: they alone are written and named, in order.
    for code in ("l-07", "l-02"):
        (workdir / "locales" / f"{code}.json").write_text("{}")
    status, out, err = run(["pull"], workdir, app_env)
    assert (status, out, err) == (0, "locales/l-02.json\nlocales/l-07.json\n",
                                  "12 languages: 2 written, 10 unchanged\n")
    assert json.loads((workdir / "locales" / "l-07.json").read_text()) == {"hello": "l-07"}
    assert len(codes) == 12


def test_a_refused_key_names_the_first_language_and_hints_at_the_key(sandbox, workdir, app_env):
    write_conf(workdir, sandbox.demo_key, PROJECT, "json")
    env = dict(app_env, VEXLAT_API_KEY="wrong-key")
    status, out, err = run(["pull"], workdir, env)
    assert (status, out) == (1, "")
    assert err == ("could not check for a newer release: Unauthorized status code: 401\n"
                   "en: Unauthorized status code: 401\n"
                   "hint: the service did not accept the key from VEXLAT_API_KEY\n")
    assert sorted(exported(sandbox)) == ["de", "en", "es", "fr"]
    assert temporaries(workdir) == []


@pytest.mark.parametrize("args, error", [
    (["--jobs", "0"], 'invalid value "0" for flag -jobs: not between 1 and 64'),
    (["--jobs", "65"], 'invalid value "65" for flag -jobs: not between 1 and 64'),
    (["--jobs", "x"], 'invalid value "x" for flag -jobs: parse error'),
    (["-jobs=1.5"], 'invalid value "1.5" for flag -jobs: parse error'),
    (["--jobs"], "flag needs an argument: -jobs"),
])
def test_a_bad_number_of_jobs_ends_with_2_before_any_request(sandbox, workdir, app_env, args, error):
    many_languages(workdir, sandbox, 2)
    assert run(["pull", *args], workdir, app_env) == (2, "", error + "\n" + USAGE)
    assert sandbox.log() == []
