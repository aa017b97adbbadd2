"""nginx in front of the sandbox: the same service over HTTP/2 (and HTTP/1.1, by ALPN).

    front = Http2Front(port, sandbox_port, state_dir).start()   # state_dir: the sandbox's certificates
    ...   # clients reach https://localhost:PORT/api
    front.protocols()   # {"HTTP/2.0": n, ...}: what the clients spoke since the start
    front.stop()

nginx forwards every request once, as it came (path, X-API-Key), to the sandbox
over HTTP/1.1 and passes the answer on as it arrives (no buffering), so that a
chaos answer keeps its timing; what the sandbox breaks, nginx breaks on the
client's side in its own way: a body cut or reset mid-way becomes a reset
stream (RST_STREAM), an interim answer with nothing after it a 502. Nothing is
tried again towards the sandbox (proxy_next_upstream off): the sandbox's log
holds exactly the requests the clients made.
"""

import os
import shutil
import socket
import subprocess
import tempfile
import time

NGINX = "/usr/sbin/nginx"


def available():
    return os.path.exists(NGINX)


class Http2Front:
    def __init__(self, port, sandbox_port, state_dir, host="127.0.0.1"):
        self.port, self.sandbox_port, self.state_dir, self.host = port, sandbox_port, state_dir, host
        self.work = None
        self.process = None

    def start(self, timeout=10.0):
        self.work = tempfile.mkdtemp(prefix="vexlat-front-")
        os.chmod(self.work, 0o755)  # nginx's workers may run as another user
        conf = os.path.join(self.work, "nginx.conf")
        with open(conf, "w", encoding="ascii") as out:
            out.write(self._conf())
        self.process = subprocess.Popen([NGINX, "-p", self.work, "-c", conf, "-e", self._path("error.log")],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                socket.create_connection((self.host, self.port), timeout=0.2).close()
                return self
            except OSError:
                if self.process.poll() is not None:
                    break
                time.sleep(0.05)
        errors = self._read("error.log")
        self.stop()
        raise RuntimeError(f"nginx did not start in front of the sandbox:\n{errors}")

    def stop(self):
        if self.process is not None:
            if self.process.poll() is None:
                self.process.terminate()  # nginx's fast shutdown
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self.process = None
        if self.work is not None:
            shutil.rmtree(self.work, ignore_errors=True)
            self.work = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def protocols(self):
        """How many requests came in each protocol ("HTTP/2.0", "HTTP/1.1") since the start."""
        counts = {}
        for line in self._read("protocols.log").splitlines():
            if line.strip():
                counts[line.strip()] = counts.get(line.strip(), 0) + 1
        return counts

    def _path(self, name):
        return os.path.join(self.work, name)

    def _read(self, name):
        try:
            with open(self._path(name), encoding="utf-8", errors="replace") as text:
                return text.read()
        except OSError:
            return ""

    def _conf(self):
        certificate = os.path.join(self.state_dir, "server.pem")
        key = os.path.join(self.state_dir, "server.key")
        temp = "".join(f"  {kind}_temp_path {self._path(kind)};\n"
                       for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        return f"""
worker_processes 1;
worker_rlimit_nofile 16384;
daemon off;
pid {self._path("nginx.pid")};
error_log {self._path("error.log")} warn;
events {{ worker_connections 8192; }}
http {{
{temp}  log_format protocol '$server_protocol';
  access_log {self._path("protocols.log")} protocol;
  keepalive_requests 100000;
  server {{
    listen {self.host}:{self.port} ssl http2;
    ssl_certificate {certificate};
    ssl_certificate_key {key};
    http2_max_concurrent_streams 256;
    location / {{
      proxy_pass https://127.0.0.1:{self.sandbox_port};
      proxy_http_version 1.1;
      proxy_ssl_verify off;
      proxy_next_upstream off;
      proxy_buffering off;
      proxy_request_buffering off;
      proxy_connect_timeout 10s;
      proxy_read_timeout 60s;
      proxy_set_header Host localhost:{self.sandbox_port};
    }}
  }}
}}
"""
