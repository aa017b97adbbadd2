"""Starts the sandbox service for a test and talks to its control endpoints.

    from sandbox_control import Sandbox
    with Sandbox(port=0) as sb:
        sb.add_rule("/api/cli/projects", status=500)
        ...  # run the client against sb.base_url with SSL_CERT_FILE=sb.ca_file
        assert [e["path"] for e in sb.log()] == ["/api/cli/projects"]

    with Sandbox(chaos=SEED, front_port=P) as sb:
        ...  # sb.base_url is nginx on port P, speaking HTTP/2, in front of the sandbox

    with Sandbox(proxy_port=0) as sb:
        sb.set_proxy(credentials="user:secret")
        ...  # run the client with https_proxy=sb.proxy_url (credentials in it)
        assert [e["status"] for e in sb.proxy_log()] == [200]
"""

import http.client
import json
import os
import shutil
import ssl
import subprocess
import tempfile
import threading

import sandbox_front

PYTHON = "/usr/bin/python3"
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sandbox.py")


class Sandbox:
    def __init__(self, port=0, host="127.0.0.1", state_dir=None, start_timeout=30.0, proxy_port=None, chaos=None,
                 chaos_log=None, front_port=None):
        # With a front, nginx takes the port asked for and the sandbox any free one behind it.
        self._front_port = front_port
        self._own_state = front_port is not None and state_dir is None
        if self._own_state:
            state_dir = tempfile.mkdtemp(prefix="vexlat-sandbox-")
        self._state_dir = state_dir
        self.front = None
        self._args = [PYTHON, SCRIPT, "--host", host, "--port", str(0 if front_port is not None else port),
                      "--exit-on-stdin-eof"]
        if chaos is not None:
            self._args += ["--chaos", str(chaos)] + (["--chaos-log", chaos_log] if chaos_log else [])
        if state_dir is not None:
            self._args += ["--state-dir", state_dir]
        if proxy_port is not None:
            self._args += ["--proxy-port", str(proxy_port)]
        self._start_timeout = start_timeout
        self._process = None
        self.ca_file = self.base_url = self.demo_key = self.proxy_url = None
        self.port = None

    # -- lifecycle --------------------------------------------------------------

    def start(self):
        # The sandbox stops by itself when this process dies and its stdin closes.
        self._process = subprocess.Popen(self._args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        lines = {}
        done = threading.Event()

        def read_lines():
            for line in self._process.stdout:
                line = line.strip()
                if line == "READY":
                    done.set()
                    return
                key, _, value = line.partition("=")
                lines[key] = value
            done.set()

        reader = threading.Thread(target=read_lines, daemon=True)
        reader.start()
        if not done.wait(self._start_timeout) or "BASE_URL" not in lines:
            self.stop()
            raise RuntimeError("the sandbox did not start")
        self.ca_file = lines["SSL_CERT_FILE"]
        self.base_url = lines["BASE_URL"]
        self.demo_key = lines["DEMO_API_KEY"]
        self.proxy_url = lines.get("PROXY_URL")  # http://host:port, without credentials
        self.port = int(self.base_url.split(":")[2].split("/")[0])
        if self._front_port is not None:
            try:
                self.front = sandbox_front.Http2Front(self._front_port, self.port, self._state_dir).start()
            except (OSError, RuntimeError):
                self.stop()
                raise
            self.base_url = f"https://localhost:{self._front_port}/api"
        return self

    def stop(self):
        if self.front is not None:
            self.front.stop()
            self.front = None
        if self._process is None:
            return
        if self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        for stream in (self._process.stdin, self._process.stdout):
            if stream is not None:
                stream.close()
        self._process = None
        if self._own_state:
            shutil.rmtree(self._state_dir, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # -- control endpoints --------------------------------------------------------

    def _call(self, method, path, value=None):
        context = ssl.create_default_context(cafile=self.ca_file)
        connection = http.client.HTTPSConnection("localhost", self.port, context=context, timeout=30)
        try:
            body = None if value is None else json.dumps(value)
            headers = {} if body is None else {"Content-Type": "application/json"}
            connection.request(method, path, body=body, headers=headers)
            response = connection.getresponse()
            text = response.read().decode("utf-8")
            if response.status != 200:
                raise RuntimeError(f"{method} {path}: {response.status} {text}")
            return json.loads(text)
        finally:
            connection.close()

    def add_rule(self, path, status=200, body=None, delay=0, drip=None, times=None, headers=None, repeat=None,
                 chunked=None, gzip_bomb=None):
        rule = {"path": path, "status": status, "body": body, "delay": delay, "drip": drip,
                "times": times, "repeat": repeat, "chunked": chunked, "gzip_bomb": gzip_bomb}
        if headers is not None:
            rule["headers"] = headers
        self._call("POST", "/_sandbox/rules", rule)

    def clear_rules(self):
        self._call("DELETE", "/_sandbox/rules")

    def log(self):
        return self._call("GET", "/_sandbox/log")

    def clear_log(self):
        self._call("DELETE", "/_sandbox/log")

    def set_proxy(self, credentials=None, refuse=None, stall=False):
        """Makes the proxy require Basic `credentials` ("user:password"), answer
        every CONNECT with the status `refuse`, or `stall` without answering."""
        self._call("POST", "/_sandbox/proxy", {"credentials": credentials, "refuse": refuse, "stall": stall})

    def reset_proxy(self):
        self._call("DELETE", "/_sandbox/proxy")

    def proxy_log(self):
        """The CONNECTs the proxy read: {"line", "status", "proxy_authorization",
        "api_key"}; status is null for a stalled one."""
        return self._call("GET", "/_sandbox/proxy/log")

    def clear_proxy_log(self):
        self._call("DELETE", "/_sandbox/proxy/log")
