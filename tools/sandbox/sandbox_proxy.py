"""The sandbox's HTTP CONNECT proxy: tunnels TLS to the sandbox service only.

Tests set what it does through the service's control endpoints: require
Basic credentials (407 without them), refuse every CONNECT with a status, or
stall (accept and never answer). Every CONNECT line it reads is logged.
"""

import base64
import select
import socket
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

RELAY_IDLE_SECONDS = 60


class ProxySettings:
    """What the proxy does with the next CONNECT, and the log of those it read."""

    def __init__(self, credentials=None):
        self._lock = threading.Lock()
        self._initial = credentials
        self._log = []
        self.reset()

    def reset(self):
        with self._lock:
            self._settings = {"credentials": self._initial, "refuse": None, "stall": False}

    def update(self, data):
        """Replaces the settings with those posted by a test; raises ValueError with the reason."""
        if not isinstance(data, dict):
            raise ValueError("proxy settings must be a JSON object")
        credentials = data.get("credentials")
        if credentials is not None and (not isinstance(credentials, str) or ":" not in credentials):
            raise ValueError("credentials must be a text user:password or null")
        refuse = data.get("refuse")
        if refuse is not None and (not isinstance(refuse, int) or not 400 <= refuse <= 599):
            raise ValueError("refuse must be a status from 400 to 599 or null")
        stall = bool(data.get("stall", False))
        with self._lock:
            self._settings = {"credentials": credentials, "refuse": refuse, "stall": stall}

    def current(self):
        with self._lock:
            return dict(self._settings)

    def record(self, entry):
        with self._lock:
            self._log.append(entry)

    def log(self):
        with self._lock:
            return list(self._log)

    def clear_log(self):
        with self._lock:
            self._log.clear()


class ProxyHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "vexlat-sandbox-proxy/1"
    # Unbuffered: bytes the client sends after its CONNECT stay in the socket
    # for the tunnel instead of in a read-ahead buffer.
    rbufsize = 0
    timeout = 30

    def log_message(self, format, *args):  # noqa: A002 (name fixed by the base class)
        pass

    def _answer(self, status, headers=None):
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", "0")
        # Said, not only done: a client answering a challenge then asks again on
        # a new connection instead of finding this one gone.
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True

    def _decide(self, settings):
        """The status the CONNECT gets, or None to stall."""
        host, _, port = self.path.rpartition(":")
        if host not in ("localhost", "127.0.0.1") or port != str(self.server.target[1]):
            return 403  # not an open relay: the sandbox service is the only destination
        if settings["refuse"] is not None:
            return settings["refuse"]
        expected = settings["credentials"]
        if expected is not None:
            token = "Basic " + base64.b64encode(expected.encode("utf-8")).decode("ascii")
            if self.headers.get("Proxy-Authorization") != token:
                return 407
        if settings["stall"]:
            return None
        return 200

    def do_CONNECT(self):  # noqa: N802 (name fixed by the base class)
        settings = self.server.settings.current()
        status = self._decide(settings)
        self.server.settings.record({"line": self.requestline, "status": status,
                                     "proxy_authorization": self.headers.get("Proxy-Authorization"),
                                     "api_key": self.headers.get("X-API-Key")})
        if status is None:
            # Holds the connection without a word until the client gives up.
            self.connection.settimeout(RELAY_IDLE_SECONDS)
            try:
                while self.connection.recv(4096):
                    pass
            except OSError:
                pass
            self.close_connection = True
            return
        if status == 407:
            self._answer(407, {"Proxy-Authenticate": 'Basic realm="sandbox"'})
            return
        if status != 200:
            self._answer(status)
            return
        try:
            upstream = socket.create_connection(self.server.target, timeout=10)
        except OSError:
            self._answer(502)
            return
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        self._relay(upstream)
        self.close_connection = True

    def _relay(self, upstream):
        client = self.connection
        sockets = [client, upstream]
        try:
            while True:
                readable, _, _ = select.select(sockets, [], [], RELAY_IDLE_SECONDS)
                if not readable:
                    return
                for source in readable:
                    data = source.recv(65536)
                    if not data:
                        return
                    (upstream if source is client else client).sendall(data)
        except OSError:
            return
        finally:
            upstream.close()

    def _refuse_method(self):
        self._answer(405)

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = _refuse_method  # noqa: N815


class ProxyServer(ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False
    allow_reuse_address = True

    def __init__(self, address, target, settings):
        self.target = target
        self.settings = settings
        super().__init__(address, ProxyHandler)
