"""A real squid for the proxy tests: started with `squid -N -f` on a free port
of loopback, from a folder of its own that the proxy user can read (squid
started as root runs as that user), and stopped by its pid.

    with Squid(auth="basic", users={"pull er": "p@ss"}) as squid:
        ... https_proxy=squid.url(user, password) ...
        squid.logs()  # access and cache logs, for what must never be in them
"""

import os
import pwd
import shutil
import signal
import socket
import subprocess
import tempfile
import time

SQUID = shutil.which("squid") or "/usr/sbin/squid"
HELPERS = "/usr/lib/squid"


def available():
    """None when squid can run here, else why not."""
    if not os.path.exists(SQUID):
        return "squid is not installed (bash scripts/deps.sh test)"
    for helper in ("basic_ncsa_auth", "digest_file_auth"):
        if not os.path.exists(os.path.join(HELPERS, helper)):
            return f"squid's helper {helper} is missing"
    return None


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def _make_tls(folder):
    """A CA of the proxy's own and a certificate it signed for localhost and 127.0.0.1."""
    _openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
             "-keyout", "proxy-ca.key", "-out", "proxy-ca.pem", "-days", "2", "-subj", "/CN=company proxy CA",
             "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign",
             cwd=folder)
    with open(os.path.join(folder, "proxy.ext"), "w", encoding="ascii") as ext:
        ext.write("basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                  "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n")
    _openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "proxy.key",
             "-out", "proxy.csr", "-subj", "/CN=localhost", cwd=folder)
    _openssl("x509", "-req", "-in", "proxy.csr", "-CA", "proxy-ca.pem", "-CAkey", "proxy-ca.key",
             "-CAcreateserial", "-days", "2", "-extfile", "proxy.ext", "-out", "proxy.pem", cwd=folder)


class Squid:
    """auth: None, "basic" or "digest" (the only scheme offered); tls: an
    https_port with a certificate of its own CA (ca_file) instead of http_port."""

    def __init__(self, auth=None, users=None, tls=False):
        self.auth, self.users, self.tls = auth, users or {}, tls
        self.folder = self.port = self.ca_file = None
        self._process = None

    def url(self, user=None, password=None):
        userinfo = ""
        if user is not None:
            userinfo = urllib_quote(user) + ":" + urllib_quote(password) + "@"
        return f"{'https' if self.tls else 'http'}://{userinfo}localhost:{self.port}"

    def _write_files(self):
        folder = self.folder
        lines = [f"{'https_port' if self.tls else 'http_port'} 127.0.0.1:{self.port}"
                 + (f" tls-cert={folder}/proxy.pem tls-key={folder}/proxy.key" if self.tls else ""),
                 f"pid_filename {folder}/squid.pid",
                 # Every request header of every request squid sees, so that a key sent
                 # to the proxy would show.
                 "logformat withheaders %ts %>a %Ss/%>Hs %rm %ru %un [%>h]",
                 f"access_log stdio:{folder}/access.log withheaders",
                 f"cache_log {folder}/cache.log",
                 "cache_store_log none", f"coredump_dir {folder}", "netdb_filename none",
                 "cache deny all", "shutdown_lifetime 0 seconds", "dns_nameservers 127.0.0.1",
                 f"hosts_file {folder}/hosts"]
        if self.auth == "basic":
            with open(os.path.join(folder, "passwd"), "w", encoding="utf-8") as out:
                for user, password in self.users.items():
                    hashed = subprocess.run(["openssl", "passwd", "-1", password], check=True, capture_output=True,
                                            text=True).stdout.strip()
                    out.write(f"{user}:{hashed}\n")
            lines += [f"auth_param basic program {HELPERS}/basic_ncsa_auth {folder}/passwd",
                      "auth_param basic realm company proxy"]
        elif self.auth == "digest":
            with open(os.path.join(folder, "digest"), "w", encoding="utf-8") as out:
                for user, password in self.users.items():
                    out.write(f"{user}:{password}\n")
            lines += [f"auth_param digest program {HELPERS}/digest_file_auth {folder}/digest",
                      "auth_param digest realm company proxy"]
        if self.auth is not None:
            lines += ["acl staff proxy_auth REQUIRED", "http_access allow staff"]
        else:
            lines += ["http_access allow localhost"]
        lines += ["http_access deny all"]
        with open(os.path.join(folder, "hosts"), "w", encoding="ascii") as out:
            out.write("127.0.0.1 localhost\n")
        with open(os.path.join(folder, "squid.conf"), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")

    def start(self):
        # Not below pytest's own temporary folder: that is readable by its owner only.
        self.folder = tempfile.mkdtemp(prefix="vexlat-squid-")
        os.chmod(self.folder, 0o755)
        self.port = free_port()
        if self.tls:
            _make_tls(self.folder)
            self.ca_file = os.path.join(self.folder, "proxy-ca.pem")
        self._write_files()
        if os.geteuid() == 0:
            # Started as root, squid runs as its own user, which writes the logs and pid.
            user = pwd.getpwnam("proxy")
            for name in os.listdir(self.folder):
                os.chown(os.path.join(self.folder, name), user.pw_uid, user.pw_gid)
            os.chown(self.folder, user.pw_uid, user.pw_gid)
        self._process = subprocess.Popen([SQUID, "-N", "-f", os.path.join(self.folder, "squid.conf")],
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self._process.poll() is not None:
                break
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return self
            except OSError:
                time.sleep(0.1)
        logs = self.logs()
        self.stop()
        raise RuntimeError("squid did not start:\n" + logs)

    def stop(self):
        if self._process is not None:
            if self._process.poll() is None:
                os.kill(self._process.pid, signal.SIGTERM)
                try:
                    self._process.wait(10)
                except subprocess.TimeoutExpired:
                    os.kill(self._process.pid, signal.SIGKILL)
                    self._process.wait()
            self._process = None
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def access_log(self, waiting_for=None, seconds=10):
        """The access log; with `waiting_for`, once it holds that text or the time is up.

        squid logs a tunnel when it has seen both of its ends close, which may be
        a moment after the client has already exited."""
        deadline = time.monotonic() + seconds
        while True:
            text = _read(os.path.join(self.folder, "access.log"))
            if waiting_for is None or waiting_for in text or time.monotonic() > deadline:
                return text
            time.sleep(0.05)

    def logs(self):
        return self.access_log() + _read(os.path.join(self.folder, "cache.log"))

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def _read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            return log.read()
    except OSError:
        return ""


def urllib_quote(text):
    import urllib.parse
    return urllib.parse.quote(text, safe="")
