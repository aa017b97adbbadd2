"""The time limit holds whatever the resolver does: with a proxy whose name only
DNS knows and a nameserver that never answers, each attempt of the headless
pull ends within its limit (libcurl would otherwise wait for its resolver
thread: 10 s for one silent nameserver, more for several), and a resolver that
timed out is tried again. Runs in a network and mount namespace of its own, so
nothing of the machine's own resolver is touched."""

import json
import subprocess
import sys

import pytest

from conftest import BINARY, PORT, REPO

TIMEOUT = 2  # each attempt's limit, as -timeout sets it
RETRIES = 1
# A failed check warns and the pull goes on: the check's attempts, then the first language's.
ATTEMPTS = 2 * (RETRIES + 1)
LONGEST_WAIT = 1.5  # the first back-off, 1 s, stretched by the most jitter
SCRIPT = REPO / "tests" / "e2e" / "silent_resolver.py"


def namespaces_refused():
    """None when private network and mount namespaces can be made here, else why not."""
    try:
        done = subprocess.run(["unshare", "--net", "--mount", "true"], capture_output=True, text=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired) as error:
        return f"unshare cannot run: {error}"
    if done.returncode != 0:
        return "private network and mount namespaces are not allowed here: " + done.stderr.strip()
    return None


def test_a_silent_resolver_cannot_hold_the_pull_past_the_limit(tmp_path):
    refused = namespaces_refused()
    if refused is not None:
        pytest.skip(refused)
    done = subprocess.run(["unshare", "--net", "--mount", sys.executable, str(SCRIPT), str(BINARY), str(PORT),
                           str(tmp_path), "http://proxy.test:3128", "-retries", str(RETRIES), "-timeout",
                           str(TIMEOUT)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    result = json.loads(done.stdout.strip().splitlines()[-1])
    assert result["status"] == 1, result
    lines = result["stderr"].splitlines()
    assert [line.split(":")[0] for line in lines] == ["version check", "could not check for a newer release", "en",
                                                      "en", "hint"], result
    assert lines[0].endswith("(attempt 2 of 2)") and lines[2].endswith("(attempt 2 of 2)"), result
    assert lines[1].startswith("could not check for a newer release: Resolving timed out after "), result
    assert lines[3].startswith("en: Resolving timed out after "), result
    assert "proxy http://proxy.test:3128 (from https_proxy)" in lines[4], result
    # Each attempt within its limit: without it, one silent resolver alone holds an attempt 10 s.
    assert result["seconds"] < ATTEMPTS * TIMEOUT + RETRIES * 2 * LONGEST_WAIT + 2, result
    assert result["requests"] == [] and result["written"] == ["vexlat.json"], result
