"""Runs one headless pull where the resolver never answers, and prints what
happened as JSON. Meant to run as root inside a private network and mount
namespace (test_silent_resolver.py starts it with `unshare --net --mount`):
it brings loopback up, binds a resolv.conf naming 127.0.0.2 over the system's,
listens there on UDP port 53 and reads without ever answering, and starts the
sandbox service in the same namespace.

    silent_resolver.py <vexlat> <port> <work folder> <proxy URL>
"""

import json
import os
import pathlib
import socket
import subprocess
import sys
import threading
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tools" / "sandbox"))
sys.path.insert(0, str(HERE))

from sandbox_control import Sandbox  # noqa: E402


def silent_nameserver():
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.2", 53))

    def swallow():
        while True:
            server.recvfrom(4096)

    threading.Thread(target=swallow, daemon=True).start()


def main():
    binary, port, work, proxy = sys.argv[1], int(sys.argv[2]), pathlib.Path(sys.argv[3]), sys.argv[4]
    pull_flags = sys.argv[5:]
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    resolv = work / "resolv.conf"
    resolv.write_text("nameserver 127.0.0.2\n")
    subprocess.run(["mount", "--bind", str(resolv), "/etc/resolv.conf"], check=True)
    silent_nameserver()
    project = work / "project"
    project.mkdir()
    with Sandbox(port=port) as sandbox:
        from conftest import write_conf
        write_conf(project, sandbox.demo_key, "prj-5f2a91", "json")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "SSL_CERT_FILE": sandbox.ca_file,
               "https_proxy": proxy}
        started = time.monotonic()
        done = subprocess.run([binary, "pull", *pull_flags], cwd=project, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        elapsed = time.monotonic() - started
        print(json.dumps({"status": done.returncode, "stdout": done.stdout.decode(), "stderr": done.stderr.decode(),
                          "seconds": elapsed, "requests": sandbox.log(),
                          "written": sorted(p.name for p in project.iterdir())}))


if __name__ == "__main__":
    main()
