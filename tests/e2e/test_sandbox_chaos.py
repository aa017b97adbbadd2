"""The sandbox's chaos mode: a run's choices can be replayed, one key at a time."""

import http.client
import json
import ssl
import time

from sandbox_control import Sandbox

PATHS = ["/api/metadata/cli-version", "/api/codec/export/prj-5f2a91/fr/android",
         "/api/codec/export/prj-7c03be/ja/json"]


def ask(sandbox, key, path):
    """Sends one request and leaves without reading: the choice is logged before any answer."""
    context = ssl.create_default_context(cafile=sandbox.ca_file)
    connection = http.client.HTTPSConnection("localhost", sandbox.port, context=context, timeout=10)
    connection.request("GET", path, headers={"X-API-Key": key})
    connection.close()


def choices(sandbox, log, requests):
    for key, path in requests:
        ask(sandbox, key, path)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        entries = [json.loads(line) for line in log.read_text().splitlines()]
        if len(entries) == len(requests):
            break
        time.sleep(0.05)
    by_key = {}
    for entry in entries:
        by_key.setdefault(entry["key"], []).append((entry["path"], entry["n"], entry["fault"], entry["detail"],
                                                   entry["expect"], entry["file"]))
    return {key: sorted(value) for key, value in by_key.items()}


def test_a_keys_answers_depend_on_the_seed_alone_not_on_other_clients(tmp_path):
    one_key = [("chaos-a", path) for path in PATHS for _ in range(8)]
    other = [("chaos-b", path) for path in PATHS for _ in range(8)]
    calm = [("calm-c", path) for path in PATHS for _ in range(8)]
    interleaved = [pair for trio in zip(other, one_key, calm) for pair in trio]
    runs = {}
    for name, seed, requests in [("alone", 11, one_key), ("among others", 11, interleaved),
                                 ("another seed", 12, one_key)]:
        log = tmp_path / f"{name}.jsonl"
        with Sandbox(chaos=seed, chaos_log=str(log)) as sandbox:
            runs[name] = choices(sandbox, log, requests)
    assert runs["alone"]["chaos-a"] == runs["among others"]["chaos-a"]
    assert runs["alone"]["chaos-a"] != runs["another seed"]["chaos-a"]
    assert {fault for _, _, fault, _, _, _ in runs["among others"]["calm-c"]} == {"ok"}
