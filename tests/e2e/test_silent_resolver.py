"""The time limit holds whatever the resolver does: with a proxy whose name only
DNS knows and a nameserver that never answers, the headless pull ends within
twice the 5 s limit (libcurl would otherwise wait for its resolver thread: 10 s
for one silent nameserver, more for several). Runs in a network and mount
namespace of its own, so nothing of the machine's own resolver is touched."""

import json
import subprocess
import sys

import pytest

from conftest import BINARY, PORT, REPO

REQUEST_TIME_LIMIT = 5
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
                           str(tmp_path), "http://proxy.test:3128"], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    result = json.loads(done.stdout.strip().splitlines()[-1])
    assert result["status"] == 1, result
    assert result["stderr"].startswith("Resolving timed out after "), result
    assert result["seconds"] < 2 * REQUEST_TIME_LIMIT, result
    assert result["requests"] == [] and result["written"] == ["vexlat.json"], result
