#!/usr/bin/python3
"""The chaos gate: headless pulls against a sandbox that answers at random.

    tests/chaos/gate.py --vexlat PATH --port P

Runs bench/chaos (the tool, which runs any number of pulls with any seed) three
times: pulls with a fixed seed over HTTP/1.1 straight to the sandbox, then with
another fixed seed over HTTP/2 through nginx in front of it, both gating (a
broken invariant fails the run), then pulls with a new seed each run, over one
or the other, reported only: a finding is replayed with its seed,
`bench/chaos --seed S --only I [--http2]`. Exits 1 when a fixed seed broke an
invariant.

ENGINE_LANDED: the reworked pull engine brings invariants that the pull before
it breaks (bench/chaos's PENDING: a stop signal's listing and summary line, the
calm pull after a SIGKILL clearing the killed pull's temporary files, two
languages sent one file). Until it lands they are reported apart; set it to True
once it is merged, and they gate as the others do.
"""

import argparse
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIXED_SEED = "20261216"
# (how the pulls reach the sandbox, bench/chaos's options, pulls): most pulls ask for
# 20 to 200 languages, so a few dozen make thousands of requests.
GATING = (("HTTP/1.1", [], 50), ("HTTP/2 through nginx", ["--http2"], 35))
REPORTED_PULLS = 30
WORKERS = 8
ENGINE_LANDED = False


def chaos(args, pulls, seed, options):
    engine = ["--engine"] if ENGINE_LANDED else []
    return subprocess.run(["/usr/bin/python3", str(ROOT / "bench" / "chaos"), "--vexlat", args.vexlat, "--port",
                           str(args.port), "--workers", str(WORKERS), "--pulls", str(pulls), "--seed", seed,
                           *options, *engine]).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vexlat", required=True, help="a vexlat built against https://localhost:PORT/api")
    parser.add_argument("--port", type=int, required=True, help="the sandbox's port, compiled into vexlat")
    args = parser.parse_args()
    for name, options, pulls in GATING:
        print(f"chaos, gating: {pulls} pulls over {name}", flush=True)
        if chaos(args, pulls, f"{FIXED_SEED}{''.join(options)}", options) != 0:
            return 1
    new_seed = str(int(time.time()))
    name, options, _ = GATING[int(new_seed) % len(GATING)]
    print(f"chaos, reported: {REPORTED_PULLS} pulls over {name}", flush=True)
    if chaos(args, REPORTED_PULLS, new_seed, options) != 0:
        print(f"chaos: seed {new_seed} ({name}) broke invariants (reported, not gating)", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
