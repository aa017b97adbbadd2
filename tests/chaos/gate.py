#!/usr/bin/python3
"""The chaos gate: headless pulls against a sandbox that answers at random.

    tests/chaos/gate.py --vexlat PATH --port P

Runs bench/chaos (the tool, which runs any number of pulls with any seed) twice:
300 pulls with a fixed seed, which gate (a broken invariant fails the run at
once), then 150 with a new seed each run, which are reported only: a finding is
replayed with its seed, `bench/chaos --seed S --only I`. Exits 1 when the fixed
seed broke an invariant.
"""

import argparse
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIXED_SEED = "20261216"
GATING_PULLS = 300
REPORTED_PULLS = 150
WORKERS = 8


def chaos(args, pulls, seed):
    return subprocess.run(["/usr/bin/python3", str(ROOT / "bench" / "chaos"), "--vexlat", args.vexlat, "--port",
                           str(args.port), "--workers", str(WORKERS), "--pulls", str(pulls), "--seed", seed]).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vexlat", required=True, help="a vexlat built against https://localhost:PORT/api")
    parser.add_argument("--port", type=int, required=True, help="the sandbox's port, compiled into vexlat")
    args = parser.parse_args()
    if chaos(args, GATING_PULLS, FIXED_SEED) != 0:
        return 1
    new_seed = str(int(time.time()))
    if chaos(args, REPORTED_PULLS, new_seed) != 0:
        print(f"chaos: seed {new_seed} broke invariants (reported, not gating)", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
