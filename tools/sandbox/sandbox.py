#!/usr/bin/python3
"""A local HTTPS stand-in for the localisation service.

    sandbox.py [--host 127.0.0.1] [--port N] [--state-dir DIR] [--verbose] [--exit-on-stdin-eof]
               [--proxy-port N [--proxy-credentials USER:PASSWORD]] [--chaos SEED [--chaos-log FILE]]

Prints SSL_CERT_FILE=, BASE_URL=, DEMO_API_KEY=, with a proxy PROXY_URL=, and
READY (one line each) and serves until SIGTERM or SIGINT. Control endpoints
under /_sandbox/ let tests replace answers (status, body, delay, a dripping
body), set up the proxy and read the request and proxy logs. With --chaos, every
API answer is drawn from the seed instead (sandbox_chaos.py).
"""

import argparse
import json
import os
import shutil
import signal
import socket
import ssl
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import sandbox_certs
import sandbox_chaos
import sandbox_data
import sandbox_proxy

EXPORT_PREFIX = "/api/codec/export/"


class Rules:
    """Answers that tests put in place of the normal ones, per exact path."""

    def __init__(self):
        self._lock = threading.Lock()
        self._rules = []

    def add(self, rule):
        with self._lock:
            self._rules.append(rule)

    def clear(self):
        with self._lock:
            self._rules.clear()

    def take(self, path):
        """The newest live rule for path, counting one use of it."""
        with self._lock:
            for rule in reversed(self._rules):
                if rule["path"] != path:
                    continue
                if rule["times"] is not None:
                    rule["times"] -= 1
                    if rule["times"] <= 0:
                        self._rules.remove(rule)
                return dict(rule)
        return None


def parse_rule(data):
    """Validates a rule posted by a test; raises ValueError with the reason."""
    if not isinstance(data, dict):
        raise ValueError("rule must be a JSON object")
    path = data.get("path")
    if not isinstance(path, str) or not path.startswith("/"):
        raise ValueError("path must be a text beginning with /")
    rule = {"path": path, "status": None, "body": None, "delay": 0.0, "drip": None, "times": None,
            "headers": {}, "repeat": 1, "chunked": False, "gzip_bomb": None}
    if data.get("status") is not None:
        if not isinstance(data["status"], int) or not 100 <= data["status"] <= 999:
            raise ValueError("status must be an integer from 100 to 999")
        rule["status"] = data["status"]
    if data.get("body") is not None:
        if not isinstance(data["body"], str):
            raise ValueError("body must be a text")
        rule["body"] = data["body"]
    if data.get("repeat") is not None:
        if not isinstance(data["repeat"], int) or not 1 <= data["repeat"] <= 1 << 30:
            raise ValueError("repeat must be an integer from 1 to 2**30")
        rule["repeat"] = data["repeat"]
    if data.get("chunked") is not None:
        rule["chunked"] = bool(data["chunked"])
    if data.get("gzip_bomb") is not None:
        if not isinstance(data["gzip_bomb"], int) or not 1 <= data["gzip_bomb"] <= 1 << 32:
            raise ValueError("gzip_bomb must be an integer from 1 to 2**32 (bytes once decoded)")
        rule["gzip_bomb"] = data["gzip_bomb"]
    if data.get("delay") is not None:
        rule["delay"] = float(data["delay"])
    if data.get("drip") is not None:
        drip = data["drip"]
        chunk = int(drip.get("chunk", 1))
        interval = float(drip.get("interval", 0.5))
        if chunk < 1 or interval < 0:
            raise ValueError("drip needs chunk >= 1 and interval >= 0")
        rule["drip"] = {"chunk": chunk, "interval": interval}
    if data.get("times") is not None:
        if not isinstance(data["times"], int) or data["times"] < 1:
            raise ValueError("times must be a positive integer or null")
        rule["times"] = data["times"]
    if data.get("headers") is not None:
        headers = data["headers"]
        if not isinstance(headers, dict) or not all(
                isinstance(k, str) and isinstance(v, str) for k, v in headers.items()):
            raise ValueError("headers must map texts to texts")
        rule["headers"] = headers
    return rule


def accepts_gzip(accept_encoding):
    """Whether an Accept-Encoding header allows gzip (a q of 0 refuses it)."""
    for item in (accept_encoding or "").split(","):
        name, _, params = item.strip().partition(";")
        if name.strip().lower() in ("gzip", "x-gzip", "*"):
            q = params.strip()
            return not (q.startswith("q=") and float(q[2:] or 0) == 0)
    return False


def gzip_bytes(data):
    compressor = zlib.compressobj(6, zlib.DEFLATED, 31)  # 31: the gzip format
    return compressor.compress(data) + compressor.flush()


def gzip_bomb(decoded_size):
    """gzip of `decoded_size` zero bytes, made piece by piece: about a thousandth of it."""
    compressor = zlib.compressobj(9, zlib.DEFLATED, 31)
    piece = bytes(1 << 20)
    parts = []
    left = decoded_size
    while left > 0:
        parts.append(compressor.compress(piece[:min(left, len(piece))]))
        left -= min(left, len(piece))
    parts.append(compressor.flush())
    return b"".join(parts)


def api_answer(path, api_key):
    """The normal (status, JSON value) of an /api path for a key."""
    if api_key not in (sandbox_data.DEMO_KEY, sandbox_data.LIMITED_KEY):
        return 401, {"error": "invalid API key"}
    if path == "/api/metadata/cli-version":
        return 200, sandbox_data.VERSION
    if path == "/api/cli/projects":
        return 200, sandbox_data.projects_answer()
    if path == "/api/metadata/platforms":
        return 200, sandbox_data.PLATFORMS
    if path.startswith(EXPORT_PREFIX):
        # Split on the path's own separators first: an encoded "/" stays inside its value.
        parts = [urllib.parse.unquote(part) for part in path[len(EXPORT_PREFIX):].split("/")]
        if len(parts) == 3:
            project_id, language, platform = parts
            project = sandbox_data.project_by_id(project_id)
            if project is None or sandbox_data.platform_by_code(platform) is None:
                return 404, {"error": "no such project or platform"}
            if language not in project["languages"]:
                return 404, {"error": "no such language in this project"}
            if api_key == sandbox_data.LIMITED_KEY and project_id in sandbox_data.LIMITED_EXPORT_DENIED:
                return 403, {"error": "this key may not export this project"}
            return 200, sandbox_data.export_answer(platform, language)
    return 404, {"error": "not found"}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive: clients reuse their connection
    server_version = "vexlat-sandbox/1"
    timeout = 60  # idle keep-alive connections are closed after this long

    def __init__(self, request, client_address, server, connection_id):
        self.connection_id = connection_id
        self.log_entry = None  # the API request's entry in the log, while it is answered
        super().__init__(request, client_address, server)

    def log_message(self, format, *args):  # noqa: A002 (name fixed by the base class)
        if self.server.verbose:
            sys.stderr.write(f"[conn {self.connection_id}] {format % args}\n")

    # -- plumbing -------------------------------------------------------------

    def _path(self):
        return urllib.parse.urlsplit(self.path).path

    def _read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _send(self, status, body, headers=None, delay=0.0, drip=None, repeat=1, chunked=False, encoding=None):
        if delay > 0:
            time.sleep(delay)
        # These statuses carry no body by definition; sending one would corrupt the stream.
        if status < 200 or status in (204, 304):
            body, repeat, encoding = b"", 1, None
        # A whole body goes out gzip-compressed when the request allows it; streamed,
        # repeated or dripping ones as they are, so that their sizes stay the test's.
        if (encoding is None and body and repeat == 1 and not chunked and drip is None
                and accepts_gzip(self.headers.get("Accept-Encoding"))):
            body, encoding = gzip_bytes(body), "gzip"
        if self.log_entry is not None:
            with self.server.log_lock:
                self.log_entry["content_encoding"] = encoding
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        if encoding is not None:
            self.send_header("Content-Encoding", encoding)
            self.send_header("Vary", "Accept-Encoding")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(body) * repeat))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.flush()
        if repeat > 1 or chunked:
            self._send_repeated(body, repeat, chunked)
            return
        if drip is None:
            self.wfile.write(body)
            return
        for start in range(0, len(body), drip["chunk"]):
            self.wfile.write(body[start:start + drip["chunk"]])
            self.wfile.flush()
            if start + drip["chunk"] < len(body):
                time.sleep(drip["interval"])

    def _send_repeated(self, body, repeat, chunked):
        """The body `repeat` times over, in pieces of about 64 KiB, never held whole."""
        per_piece = max(1, 65536 // max(1, len(body)))
        left = repeat
        while left > 0:
            piece = body * min(per_piece, left)
            left -= min(per_piece, left)
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece) if chunked else piece)
        if chunked:
            self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()

    def _send_json(self, status, value):
        self._send(status, json.dumps(value).encode("utf-8"))

    # -- control endpoints ------------------------------------------------------

    def _control(self, method, path):
        server = self.server
        if path == "/_sandbox/rules" and method == "POST":
            try:
                rule = parse_rule(json.loads(self._read_body() or b"null"))
            except (ValueError, TypeError, AttributeError) as error:
                self._send_json(400, {"error": str(error)})
                return
            server.rules.add(rule)
            self._send_json(200, {"ok": True})
        elif path == "/_sandbox/rules" and method == "DELETE":
            server.rules.clear()
            self._send_json(200, {"ok": True})
        elif path == "/_sandbox/log" and method == "GET":
            with server.log_lock:
                entries = [dict(entry) for entry in server.log]
            self._send_json(200, entries)
        elif path == "/_sandbox/log" and method == "DELETE":
            with server.log_lock:
                server.log.clear()
            self._send_json(200, {"ok": True})
        elif path == "/_sandbox/proxy" and method == "POST":
            try:
                server.proxy_settings.update(json.loads(self._read_body() or b"null"))
            except (ValueError, TypeError) as error:
                self._send_json(400, {"error": str(error)})
                return
            self._send_json(200, {"ok": True})
        elif path == "/_sandbox/proxy" and method == "DELETE":
            server.proxy_settings.reset()
            self._send_json(200, {"ok": True})
        elif path == "/_sandbox/proxy/log" and method == "GET":
            self._send_json(200, server.proxy_settings.log())
        elif path == "/_sandbox/proxy/log" and method == "DELETE":
            server.proxy_settings.clear_log()
            self._send_json(200, {"ok": True})
        else:
            self._send_json(404, {"error": "no such control endpoint"})

    # -- the API ------------------------------------------------------------------

    def _api(self, method, path):
        api_key = self.headers.get("X-API-Key")
        self.log_entry = {"method": method, "path": path, "api_key": api_key, "connection": self.connection_id,
                          "user_agent": self.headers.get("User-Agent"),
                          "accept_encoding": self.headers.get("Accept-Encoding"), "content_encoding": None}
        with self.server.log_lock:
            self.server.log.append(self.log_entry)
        if self.server.chaos is not None:
            self.server.chaos.answer(self, method, path, api_key)
            return
        rule = self.server.rules.take(path)
        if rule is not None and rule["gzip_bomb"] is not None:
            # Sent compressed whatever the request allows, as a hostile server would.
            self._send(200, gzip_bomb(rule["gzip_bomb"]), encoding="gzip")
            return
        if rule is not None and rule["body"] is not None:
            status, body = 200, rule["body"].encode("utf-8")
        elif method != "GET":
            status, body = 405, b'{"error":"method not allowed"}'
        else:
            status, value = api_answer(path, api_key)
            body = json.dumps(value, ensure_ascii=False).encode("utf-8")
        if rule is None:
            self._send(status, body)
            return
        headers = dict(rule["headers"])
        # With no body of its own, a rule's status 200 (the helper's default) keeps the
        # normal answer, so a rule that only delays or drips changes nothing else.
        if rule["status"] is not None and (rule["body"] is not None or rule["status"] != 200):
            status = rule["status"]
        if 300 <= status < 400 and "Location" not in headers:
            # A redirect that a client wrongly follows shows up in the log.
            headers["Location"] = "/api/metadata/cli-version"
        self._send(status, body, headers=headers, delay=rule["delay"], drip=rule["drip"], repeat=rule["repeat"],
                   chunked=rule["chunked"])

    def _dispatch(self, method):
        self.log_entry = None
        path = self._path()
        if method == "POST" and not path.startswith("/_sandbox/"):
            self._read_body()
        try:
            if path.startswith("/_sandbox/"):
                self._control(method, path)
            elif path == "/api" or path.startswith("/api/"):
                self._api(method, path)
            else:
                self._send_json(404, {"error": "not found"})
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, socket.timeout):
            # The client gave up (for instance at its time limit): drop the connection.
            self.close_connection = True

    def do_GET(self):  # noqa: N802 (name fixed by the base class)
        self._dispatch("GET")

    def do_POST(self):  # noqa: N802
        self._dispatch("POST")

    def do_DELETE(self):  # noqa: N802
        self._dispatch("DELETE")

    def do_PUT(self):  # noqa: N802
        self._dispatch("PUT")


class SandboxServer(ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False
    allow_reuse_address = True

    def __init__(self, address, tls_context, verbose, proxy_settings):
        self.tls_context = tls_context
        self.verbose = verbose
        self.proxy_settings = proxy_settings
        self.rules = Rules()
        self.chaos = None
        self.log = []
        self.log_lock = threading.Lock()
        self._next_connection = 0
        self._connection_lock = threading.Lock()
        super().__init__(address, Handler)

    def finish_request(self, request, client_address):
        # Runs on the connection's own thread, so a slow TLS handshake holds up no one else.
        with self._connection_lock:
            self._next_connection += 1
            connection_id = self._next_connection
        try:
            request.settimeout(30)
            # Headers and body go out in separate writes; without this, Nagle's
            # algorithm and delayed ACKs add 40 ms to every answer.
            request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            tls = self.tls_context.wrap_socket(request, server_side=True)
        except (OSError, ssl.SSLError):
            return
        try:
            Handler(tls, client_address, self, connection_id)
        except (OSError, ssl.SSLError):
            pass
        finally:
            try:
                tls.close()
            except OSError:
                pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--state-dir", help="folder for the certificates (default: a fresh temp dir)")
    parser.add_argument("--verbose", action="store_true", help="log every request on stderr")
    parser.add_argument("--exit-on-stdin-eof", action="store_true",
                        help="stop when standard input closes (the starting process has died)")
    parser.add_argument("--proxy-port", type=int,
                        help="also run a CONNECT proxy to the service on this port (0: any free one)")
    parser.add_argument("--proxy-credentials", metavar="USER:PASSWORD",
                        help="the Basic credentials the proxy requires at start (default: none)")
    parser.add_argument("--chaos", metavar="SEED",
                        help="answer every API request with a right or broken answer drawn from SEED")
    parser.add_argument("--chaos-log", metavar="FILE", help="with --chaos: append each choice to FILE (JSON lines)")
    args = parser.parse_args()

    own_state = args.state_dir is None
    state_dir = tempfile.mkdtemp(prefix="vexlat-sandbox-") if own_state else args.state_dir
    os.makedirs(state_dir, exist_ok=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    if args.exit_on_stdin_eof:
        def watch_stdin():
            # os.read, not sys.stdin: a buffered reader's lock held by this
            # daemon thread would abort the interpreter's shutdown.
            while os.read(0, 4096):
                pass
            stop.set()
        threading.Thread(target=watch_stdin, daemon=True).start()
    try:
        paths = sandbox_certs.make_certificates(state_dir)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(paths["server"], paths["server_key"])
        proxy_settings = sandbox_proxy.ProxySettings(args.proxy_credentials)
        server = SandboxServer((args.host, args.port), context, args.verbose, proxy_settings)
        port = server.server_address[1]
        if args.chaos is not None:
            server.chaos = sandbox_chaos.Chaos(args.chaos, port, args.chaos_log)
        servers = [server]
        if args.proxy_port is not None:
            servers.append(sandbox_proxy.ProxyServer((args.host, args.proxy_port), (args.host, port),
                                                     proxy_settings))
        for each in servers:
            threading.Thread(target=each.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
        print(f"SSL_CERT_FILE={paths['ca']}", flush=True)
        print(f"BASE_URL=https://localhost:{port}/api", flush=True)
        print(f"DEMO_API_KEY={sandbox_data.DEMO_KEY}", flush=True)
        if len(servers) > 1:
            print(f"PROXY_URL=http://{args.host}:{servers[1].server_address[1]}", flush=True)
        print("READY", flush=True)
        while not stop.wait(1.0):
            pass
        for each in servers:
            each.shutdown()
            each.server_close()
    finally:
        if own_state:
            shutil.rmtree(state_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
