#!/usr/bin/env python3
"""Starts or stops the sandbox service for a test run whose test binaries
cannot start it themselves (the Windows build under wine).

    sandbox_fixture.py start FOLDER   # FOLDER/sandbox.out: its KEY=value lines, then READY
    sandbox_fixture.py stop FOLDER
"""
import os
import pathlib
import signal
import subprocess
import sys
import time

SANDBOX = pathlib.Path(__file__).resolve().parents[2] / "tools" / "sandbox" / "sandbox.py"


def start(folder: pathlib.Path) -> int:
    stop(folder)  # one left from an interrupted run
    folder.mkdir(parents=True, exist_ok=True)
    out = folder / "sandbox.out"
    out.unlink(missing_ok=True)
    with open(out, "wb") as stdout, open(folder / "sandbox.err", "wb") as stderr:
        sandbox = subprocess.Popen(
            [sys.executable, str(SANDBOX), "--port", "0", "--proxy-port", "0", "--state-dir", str(folder / "state")],
            stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr, start_new_session=True)
    (folder / "sandbox.pid").write_text(str(sandbox.pid))
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if "READY\n" in out.read_text():
            return 0
        if sandbox.poll() is not None:
            break
        time.sleep(0.1)
    sys.stderr.write("the sandbox did not report READY:\n" + (folder / "sandbox.err").read_text())
    return 1


def stop(folder: pathlib.Path) -> int:
    pid_file = folder / "sandbox.pid"
    if not pid_file.exists():
        return 0
    try:
        os.kill(int(pid_file.read_text()), signal.SIGTERM)
    except (ProcessLookupError, ValueError):
        pass
    pid_file.unlink()
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit(__doc__)
    sys.exit({"start": start, "stop": stop}[sys.argv[1]](pathlib.Path(sys.argv[2])))
