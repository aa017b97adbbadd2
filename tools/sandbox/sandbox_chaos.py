"""The sandbox's chaos mode: every API answer drawn from a seed, right or broken.

Each request's choice comes from its own generator, seeded with the run's seed,
the request's API key, its path and how many times that key asked for that
path before: a run's answers for one key do not depend on what other clients
ask meanwhile, so one pull can be replayed alone with the same seed and key.
A key that begins with "calm" always gets the right answer (a pull that must
succeed, for instance the one after a killed pull); one that begins with "mild"
gets a broken answer one time in ten as often (and now and then a right file
under a name that another language may be sent too); "flaky" gets only answers that
say "try again" (408, 429, 502, 503, 504, now and then with a short
Retry-After); "large" gets large right files (1-4 MiB) for many of its exports.
Any other key gets the full mix.

Besides the sandbox's projects, chaos mode serves "chaos-N" (N from 1 to 999),
a project of N languages coded l-000, l-001, ... (many requests in one pull).

Every choice is logged (a JSON line per request) with what the client must make
of it: "expect" is "ok" (it must be taken), "fail" (the client must stop with an
error) or "either" (both are sound); "file" is the file a taken export answer
carries ({"name", "sha256", "size"}), "body_bytes" the body's length as sent, and
"again" what a client may do after it: "must" try again while it has attempts
left (408, 429, 502, 503, 504), "may" (a broken transfer: trying again is as
sound as failing) or "never" (a right answer, or one that fails the same way
every time).
"""

import base64
import hashlib
import json
import random
import socket
import struct
import threading
import time

import sandbox_data

EXPORT_PREFIX = "/api/codec/export/"
VERSION_PATH = "/api/metadata/cli-version"
TIME_LIMIT = 5.0  # the client's limit on one request

# File names a pull may be sent, with what the pull's guard makes of each: "lands"
# (written below the language folder) or "refused" (nothing written, the pull
# stops). "{code}" is the language's code.
NAME_ROWS = [
    # The real layouts' own names, and names that merely look like protected ones.
    ("strings.xml", "lands"),
    ("sub/strings.xml", "lands"),
    ("Localizable.strings", "lands"),
    ("LC_MESSAGES/messages.po", "lands"),
    ("{code}.json", "lands"),
    ("app_{code}.arb", "lands"),
    ("nested/deeper/{code}.yml", "lands"),
    ("{code}.php", "lands"),
    ("{code}.js", "lands"),
    ("strings_{code}.ts", "lands"),
    ("stories-{code}.js", "lands"),
    ("{code}.rb", "lands"),
    ("Makefile.json", "lands"),
    ("package.json.txt", "lands"),
    ("été-{code}.json", "lands"),
    # Leaving the language folder.
    ("../escaped.json", "refused"),
    ("../../escaped.json", "refused"),
    ("../xml/network_security_config.xml", "refused"),
    ("../build.gradle", "refused"),
    ("sub/../../escaped.json", "refused"),
    ("sub/../{code}.json", "refused"),  # not even to come back
    ("./{code}.json", "refused"),
    # Hidden elements, and bytes that other systems read as separators or streams.
    (".github/workflows/ci.yml", "refused"),
    (".husky/pre-commit", "refused"),
    (".pre-commit-config.yaml", "refused"),
    (".vscode/tasks.json", "refused"),
    (".envrc", "refused"),
    (".gitmodules", "refused"),
    (".git/config", "refused"),
    (".Git/config", "refused"),
    (".g\u200cit/config", "refused"),
    ("..\\..\\escaped.json", "refused"),
    ("x.json:stream", "refused"),
    ("bad\x01name.json", "refused"),
    ("bad\x7fname.json", "refused"),
    ("line\nbreak.json", "refused"),
    # The configuration, and what build tools, shells, CI and editors run or obey.
    ("vexlat.json", "refused"),
    ("sub/VEXLAT.JSON", "refused"),
    ("Makefile", "refused"),
    ("MAKEFILE", "refused"),
    ("GNUmakefile", "refused"),
    ("make\u200cfile", "refused"),
    ("CMakeLists.txt", "refused"),
    ("package.json", "refused"),
    ("sub/package.json", "refused"),
    ("gradle/wrapper/gradle-wrapper.properties", "refused"),
    ("build.gradle", "refused"),
    ("gradlew", "refused"),
    ("pom.xml", "refused"),
    ("AndroidManifest.xml", "refused"),
    ("Cargo.toml", "refused"),
    ("go.mod", "refused"),
    ("Dockerfile", "refused"),
    ("Jenkinsfile", "refused"),
    ("tsconfig.json", "refused"),
    ("setup.py", "refused"),
    ("install.sh", "refused"),
    ("hook.BASH", "refused"),
    ("tool.exe", "refused"),
    ("lib.so", "refused"),
    ("run.py", "refused"),
    ("build.Kts", "refused"),
    ("straße.sh", "refused"),
    # Rooted names, and Windows' own rules: device names, trailing dots and spaces, short names.
    ("/rooted.json", "refused"),
    ("CON.json", "refused"),
    ("nul", "refused"),
    ("sub/com1.txt", "refused"),
    ("x.json.", "refused"),
    ("x.json ", "refused"),
    ("PROGRA~1.PO", "refused"),
    ("{code}~1.json", "refused"),  # not a short name, but "~" is no character of names
    ("COM0.json", "refused"),
    ("LPT\u00b9.po", "refused"),
    ("CONIN$.json", "refused"),
    # Only translation files: what tools load by folder or name, and other formats.
    ("node_modules/x/index.js", "refused"),
    ("vendor/autoload.php", "refused"),
    ("__pycache__/a.pyc", "refused"),
    ("x_test.go", "refused"),
    ("BUILD.bazel", "refused"),
    ("a.test.js", "refused"),
    ("{code}-test.js", "refused"),
    ("test-{code}.js", "refused"),
    ("{code}.stories.js", "refused"),
    ("__tests__/{code}.js", "refused"),
    ("strings.ts", "refused"),  # code that names no language
    ("META-INF/persistence.xml", "refused"),
    ("mise.toml", "refused"),
    ("jest.config.json", "refused"),
    # A CI log's command in a name.
    ("##vso[task.setvariable variable=BASH_ENV]{code}.json", "refused"),
    ("webpack.config.js", "refused"),
    ("desktop.ini", "refused"),
    ("requirements.txt", "refused"),
    ("a.desktop", "refused"),
    ("{code}.JSON", "lands"),
    ("{code}.xliff", "lands"),
    # Names without the language's code: where languages share a folder, two of them
    # may be sent one file, the same name or one that differs only in case or in
    # Unicode normalisation (NFC "é" against "e" and a combining acute).
    ("shared.json", "lands"),
    ("SHARED.json", "lands"),
    ("caf\u00e9.json", "lands"),
    ("cafe\u0301.json", "lands"),
]

SHARED_NAMES = ("shared.json", "SHARED.json", "caf\u00e9.json", "cafe\u0301.json")
MANY_PREFIX = "chaos-"  # "chaos-N": a project of N languages, in chaos mode only
RETRY_STATUSES = (408, 429, 502, 503, 504)  # the statuses that ask for another attempt


def project_record(project_id):
    """The project as the projects' answer lists it, the generated ones included; None if unknown."""
    for project in sandbox_data.projects_answer():
        if project["id"] == project_id:
            return project
    count = project_id[len(MANY_PREFIX):] if project_id.startswith(MANY_PREFIX) else ""
    if not count.isdigit() or not 1 <= int(count) <= 999 or count != str(int(count)):
        return None
    codes = [f"l-{i:03d}" for i in range(int(count))]  # "l-007": a letter, then a part of digits
    return {"id": project_id, "name": f"{count} languages",
            "languages": [{"code": code, "name": code, "main": i == 0} for i, code in enumerate(codes)]}


def key_mode(api_key):
    """The kind of answers a key gets: "calm", "mild", "flaky", "large" or "chaos"."""
    head = (api_key or "").split("-", 1)[0]
    return head if head in ("calm", "mild", "flaky", "large") else "chaos"


def _status_line(status):
    return b"HTTP/1.1 %d Chaos\r\n" % status


def _head(status, fields):
    lines = [_status_line(status)]
    lines += [b"%s: %s\r\n" % (name.encode(), value.encode()) for name, value in fields]
    return b"".join(lines) + b"\r\n"


class Answer:
    """What to send for one request, and what the client must make of it."""

    def __init__(self, fault, expect, body=b"", detail="", file=None, again="never"):
        self.fault = fault
        self.expect = expect
        self.again = again
        self.body = body  # the intended body; faults cut, drip or reframe it
        self.detail = detail
        self.file = file

    def send(self, handler):  # the right answer
        handler.wfile.write(_head(200, [("Content-Type", "application/json"),
                                        ("Content-Length", str(len(self.body)))]) + self.body)


def _file_record(name, data, form="bare"):
    encoded = base64.b64encode(data).decode("ascii")
    if form == "data-url":
        encoded = "data:application/octet-stream;base64," + encoded
    elif form == "lines":
        encoded = base64.encodebytes(data).decode("ascii")
    return {"filename": name, "contentType": "application/octet-stream", "size": len(data), "base64": encoded}


def _file_facts(name, data):
    return {"name": name, "sha256": hashlib.sha256(data).hexdigest(), "size": len(data)}


def _export_parts(path):
    parts = path[len(EXPORT_PREFIX):].split("/")
    return parts if len(parts) == 3 else None


def _right_export(path):
    """The normal export record and the file it carries, or None for a path the sandbox does not serve."""
    parts = _export_parts(path)
    if parts is None:
        return None
    project_id, language, platform = parts
    project = project_record(project_id)
    if project is None or sandbox_data.platform_by_code(platform) is None or \
            language not in [each["code"] for each in project["languages"]]:
        return None
    record = sandbox_data.export_answer(platform, language)
    return record, base64.b64decode(record["base64"].split(",", 1)[-1])


def _json_bytes(value):
    return json.dumps(value, ensure_ascii=False).encode("utf-8")


class Chaos:
    """Draws, sends and logs the answer of every API request."""

    def __init__(self, seed, port, log_path=None):
        self.seed = seed
        self.port = port
        self._lock = threading.Lock()
        self._counts = {}
        self._log = open(log_path, "a", encoding="utf-8") if log_path else None  # noqa: SIM115 (kept open)

    def close(self):
        if self._log is not None:
            self._log.close()

    def _draw(self, api_key, path):
        with self._lock:
            n = self._counts.get((api_key, path), 0)
            self._counts[(api_key, path)] = n + 1
        return random.Random(f"{self.seed}/{api_key}/{path}/{n}"), n

    # -- choosing ---------------------------------------------------------------------

    def choose(self, api_key, path):
        rng, n = self._draw(api_key, path)
        mode = key_mode(api_key)
        if path == VERSION_PATH:
            right = _json_bytes(sandbox_data.VERSION)
            if mode in ("calm", "large") or mode == "mild" and rng.random() < 0.9:
                return Answer("ok", "ok", right), n
            if mode == "flaky":
                return self._retry_status(rng, Answer("ok", "ok", right)), n
            return self._version_fault(rng, right), n
        export = _right_export(path) if path.startswith(EXPORT_PREFIX) else None
        if export is None:
            return Answer("no such path", "fail", _json_bytes({"error": "not found"}), file=None), n
        record, data = export
        right = _json_bytes(record)
        ok = Answer("ok", "ok", right, file=_file_facts(record["filename"], data))
        if mode == "calm":
            return ok, n
        if mode == "mild":
            roll = rng.random()
            if roll < 0.02:
                return self._shared_name(rng), n
            if roll < 0.9:
                return ok, n
        if mode == "flaky":
            return self._retry_status(rng, ok), n
        if mode == "large":
            roll = rng.random()
            if roll < 0.3:
                return self._large_file(rng, record, sizes=(1, 2, 3, 4)), n
            if roll > 0.95:
                return self._export_fault(rng, path, record, data, ok), n
            return ok, n
        return self._export_fault(rng, path, record, data, ok), n

    @staticmethod
    def _shared_name(rng):
        """A right file under a name without the language's code: where languages share a
        folder, another language may be sent the same file name, or one that differs
        only in case or normalisation."""
        name = rng.choice([row for row, verdict in NAME_ROWS if verdict == "lands" and row in SHARED_NAMES])
        fresh = rng.randbytes(rng.randrange(1, 2048))
        body = _json_bytes(_file_record(name, fresh, rng.choice(["bare", "data-url", "lines"])))
        return Answer("name: shared", "ok", body, detail=repr(name), file=_file_facts(name, fresh))

    def _retry_status(self, rng, ok):
        """Mostly the right answer, else a status that asks for another attempt."""
        if rng.random() < 0.85:
            return ok
        answer = StatusAnswer(rng.choice(RETRY_STATUSES), self.port, rng)
        retry_after = rng.choice([None, None, None, "0", "1"])
        if retry_after is not None:
            answer.retry_after = retry_after
            answer.detail = f"Retry-After: {retry_after}"
        return answer

    @staticmethod
    def _large_file(rng, record, sizes=(1, 2, 4, 8, 16)):
        """A large file, right in every way: the memory bound scales with it."""
        size = rng.choice(sizes) << 20
        big = rng.randbytes(size)
        name = record["filename"]
        form = rng.choice(["bare", "lines", "data-url"])
        return Answer("large file", "ok", _json_bytes(_file_record(name, big, form)),
                      detail=f"{size >> 20} MiB, {form}", file=_file_facts(name, big))

    def _version_fault(self, rng, right):
        roll = rng.random()
        if roll < 0.80:
            return Answer("ok", "ok", right)
        if roll < 0.83:
            newer = dict(sandbox_data.VERSION, minor=sandbox_data.VERSION["minor"] + 1)
            mandatory = rng.random() < 0.5
            newer["mandatory"] = mandatory
            return Answer("version: mandatory update" if mandatory else "version: newer release",
                          "fail" if mandatory else "ok", _json_bytes(newer))
        if roll < 0.86:
            field = rng.choice(["major", "minor", "patch", "latest", "mandatory"])
            wrong = dict(sandbox_data.VERSION, **{field: rng.choice(["1", [1], {"a": 1}, 1.5, "true"])})
            if field in ("latest", "mandatory"):
                wrong[field] = rng.choice(["true", 1, [True]])
            return Answer("json: wrong type", "fail", _json_bytes(wrong), detail=field)
        return self._transport_fault(rng, right, Answer("ok", "ok", right))

    def _export_fault(self, rng, path, record, data, ok):
        roll = rng.random()
        if roll < 0.78:
            return ok
        if roll < 0.79:
            return self._large_file(rng, record)
        if roll < 0.86:
            template, verdict = rng.choice(NAME_ROWS)
            name = template.replace("{code}", _export_parts(path)[1])
            fresh = rng.randbytes(rng.randrange(1, 2048))
            body = _json_bytes(_file_record(name, fresh, rng.choice(["bare", "data-url", "lines"])))
            expect = {"lands": "ok", "refused": "fail"}[verdict]
            return Answer(f"name: {verdict}", expect, body, detail=repr(name), file=_file_facts(name, fresh))
        if roll < 0.90:
            return self._content_fault(rng, record)
        return self._transport_fault(rng, ok.body, ok)

    def _content_fault(self, rng, record):
        """A whole, well-framed answer whose content is wrong."""
        kind = rng.choice(["invalid json", "wrong type", "invalid utf-8", "bad padding", "bad data-url marker",
                           "null", "empty base64"])
        body = _json_bytes(record)
        if kind == "invalid json":
            # Cut before the closing brace: "+ }" then never gives back the whole record.
            cut = rng.randrange(0, len(body) - 1)
            body = rng.choice([body[:cut], body[:cut] + b"}", b"{filename: 1}", b"", b"nul", b'{"a":1,}', b"\x00"])
        elif kind == "wrong type":
            field = rng.choice(["filename", "contentType", "size", "base64", "(whole)"])
            if field == "(whole)":
                body = _json_bytes(rng.choice([[record], "text", 12, True]))
            elif field == "size":
                body = _json_bytes(dict(record, size=rng.choice([12.5, "12", [1], {"a": 1}, True])))
            else:
                body = _json_bytes(dict(record, **{field: rng.choice([12, 12.5, [record[field]], {"a": 1}, True])}))
            kind += f" ({field})"
        elif kind == "invalid utf-8":
            where = rng.choice(["filename", "base64", "contentType"])
            if where == "base64":
                # Inside the encoded text itself (its last field), never in a data URL's
                # dropped head: the text cannot be decoded.
                at = len(body) - len(b'"}') - 4
                body = body[:at] + b"\xff\xfe" + body[at:]
            else:
                body = body.replace(b'"%s": "' % where.encode(), b'"%s": "\xff\xfe' % where.encode())
                # A reader may refuse the text or repair it; either way the content stays
                # right, under a name only the client knows when it is the file's.
                data = base64.b64decode(record["base64"].split(",", 1)[-1])
                facts = _file_facts(None if where == "filename" else record["filename"], data)
                return Answer(f"content: {kind} ({where})", "either", body, file=facts)
            kind += f" ({where})"
        elif kind == "bad padding":
            # 17 bytes: the right text ends in "=".
            good = base64.b64encode(b"chaos: 17 bytes!!").decode()
            text = rng.choice([good.rstrip("="), good + "=", good + "A", good[:-4] + "QUJD=RA=", "QUJDR===", "===="])
            body = _json_bytes(dict(record, base64=text))
            kind += f" ({text[-8:]})"
        elif kind == "bad data-url marker":
            good = base64.b64encode(b"chaos").decode()
            text = rng.choice(["data:application/json;BASE64,", "data:application/json;base64",
                               "data:application/json,;base64,", "data:application/json;base 64,"]) + good
            body = _json_bytes(dict(record, base64=text))
            kind += f" ({text.split(',')[0]})"
        elif kind == "null":
            body = b"null"
        else:
            body = _json_bytes(dict(record, base64=""))
        return Answer("content: " + kind.split(" (")[0], "fail", body, detail=kind)

    def _transport_fault(self, rng, body, ok):
        """The right body framed, cut or timed wrongly, or another status."""
        kind = rng.choice(["status", "status", "cut", "reset", "trickle", "headers only", "headers then silence",
                           "short length", "long length", "huge length", "bad chunks", "tls close", "tls close"])
        if kind == "status":
            status = rng.choice([100, 101, 102, 103, 201, 202, 203, 204, 205, 206, 226, 300, 301, 302, 303, 304,
                                 305, 307, 308, 400, 401, 403, 404, 405, 408, 409, 410, 413, 418, 429, 451, 500,
                                 501, 502, 503, 504, 507, 599])
            return StatusAnswer(status, self.port, rng)
        if kind == "tls close":
            # The connection dropped without close-notify: after the whole body framed by
            # its length nothing is missing; where the close is the body's only end, a
            # client may take or refuse a whole one, and must refuse a cut one.
            how = rng.choice(["framed", "unframed whole", "unframed cut"])
            if how == "unframed cut":
                return TlsCloseAnswer(body[:rng.randrange(0, len(body))], how)
            return TlsCloseAnswer(body, how, file=ok.file)
        if kind == "huge length":
            return LengthAnswer(body, rng.choice([1 << 40, (1 << 63) - 1, (1 << 30) + 1, 17 << 20]), kind)
        if kind == "short length":
            return LengthAnswer(body, rng.randrange(0, len(body)), kind)
        if kind == "long length":
            return LengthAnswer(body, len(body) + rng.randrange(1, 4096), kind, hang=rng.random() < 0.3)
        if kind == "bad chunks":
            return ChunkAnswer(body, rng)
        if kind == "trickle":
            return TrickleAnswer(body, rng)
        if kind in ("headers only", "headers then silence"):
            return LengthAnswer(body, len(body), kind, send_body=False, hang=kind == "headers then silence")
        return CutAnswer(body, rng.randrange(0, len(body)), reset=kind == "reset")

    # -- answering --------------------------------------------------------------------

    def answer(self, handler, method, path, api_key):
        answer, n = self.choose(api_key, path) if method == "GET" else (Answer("method", "fail", b"{}"), 0)
        entry = {"seed": self.seed, "key": api_key, "path": path, "n": n, "fault": answer.fault,
                 "detail": answer.detail, "expect": answer.expect, "file": answer.file,
                 "body_bytes": len(answer.body), "again": answer.again}
        if self._log is not None:
            with self._lock:
                self._log.write(json.dumps(entry, ensure_ascii=False) + "\n")
                self._log.flush()
        # A broken answer ends its connection (the sends below drop it); a right one
        # keeps it open for the client's next request.
        try:
            answer.send(handler)
            handler.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, OSError):
            pass
        return entry


def _drop(handler, reset=False):
    """Closes the connection without TLS close-notify, by RST when `reset`."""
    sock = handler.connection
    try:
        if reset:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        # Leaving the TLS layer unclosed: the peer sees the TCP end without close-notify.
        socket.socket.shutdown(sock, socket.SHUT_RDWR) if not reset else None
    except OSError:
        pass
    try:
        socket.socket.close(sock)
    except OSError:
        pass
    handler.close_connection = True


class StatusAnswer(Answer):
    def __init__(self, status, port, rng):
        interim = status < 200
        # An interim answer never followed by a final one is a broken transfer.
        again = "must" if status in RETRY_STATUSES else "may" if interim else "never"
        super().__init__(f"status {status}", "fail", _json_bytes({"error": "chaos"}), again=again)
        self.status = status
        self.retry_after = None
        self.location = rng.choice([f"https://127.0.0.1:{port}/api/metadata/cli-version",
                                    f"https://localhost:{port}/api/cli/projects",
                                    f"http://127.0.0.1:{port}/api/metadata/platforms", "/api/metadata/cli-version"])
        self.interim = interim

    def send(self, handler):
        if self.interim:
            # An interim answer and then nothing: the final one never comes.
            handler.wfile.write(_head(self.status, []))
            handler.wfile.flush()
            _drop(handler)
            return
        fields = [("Content-Type", "application/json")]
        body = b"" if self.status in (204, 304) else self.body
        if 300 <= self.status < 400:
            fields.append(("Location", self.location))
        if self.retry_after is not None:
            fields.append(("Retry-After", self.retry_after))
        if self.status not in (204, 304):
            fields.append(("Content-Length", str(len(body))))
        handler.wfile.write(_head(self.status, fields) + body)
        _drop(handler)


class CutAnswer(Answer):
    def __init__(self, body, cut, reset):
        super().__init__("reset mid-body" if reset else "cut body", "fail", body, detail=f"at byte {cut}",
                         again="may")
        self.cut = cut
        self.reset = reset

    def send(self, handler):
        handler.wfile.write(_head(200, [("Content-Type", "application/json"),
                                        ("Content-Length", str(len(self.body)))]) + self.body[:self.cut])
        handler.wfile.flush()
        _drop(handler, reset=self.reset)


class LengthAnswer(Answer):
    def __init__(self, body, length, kind, send_body=True, hang=False):
        super().__init__(kind, "fail", body, detail=f"Content-Length {length} for {len(body)}", again="may")
        self.length = length
        self.send_body = send_body
        self.hang = hang

    def send(self, handler):
        handler.wfile.write(_head(200, [("Content-Type", "application/json"), ("Content-Length", str(self.length))]))
        if self.send_body:
            handler.wfile.write(self.body[:self.length] if self.length < len(self.body) else self.body)
        handler.wfile.flush()
        if self.hang:
            time.sleep(TIME_LIMIT + 1.5)
        _drop(handler)


class ChunkAnswer(Answer):
    def __init__(self, body, rng):
        split = rng.randrange(0, len(body) + 1)
        first, rest = body[:split], body[split:]
        kind = rng.choice(["not hex", "too long", "too short", "negative", "overflow", "no crlf"])
        if kind == "not hex":
            framed = b"%x\r\n%s\r\nzz\r\n%s\r\n0\r\n\r\n" % (len(first), first, rest)
        elif kind == "too long":
            framed = b"%x\r\n%s\r\n" % (len(first) + len(rest) + 100, first + rest)
        elif kind == "too short":
            framed = b"%x\r\n%s\r\n0\r\n\r\n" % (max(0, len(first) - 1), first + rest)
        elif kind == "negative":
            framed = b"-%x\r\n%s\r\n0\r\n\r\n" % (len(body), body)
        elif kind == "overflow":
            framed = b"ffffffffffffffffff\r\n%s\r\n0\r\n\r\n" % body
        else:
            framed = b"%x%s0\r\n\r\n" % (len(body), body)
        super().__init__("bad chunks", "fail", body, detail=kind, again="may")
        self.framed = framed

    def send(self, handler):
        handler.wfile.write(_head(200, [("Content-Type", "application/json"), ("Transfer-Encoding", "chunked")]))
        handler.wfile.write(self.framed)
        handler.wfile.flush()
        _drop(handler)


class TrickleAnswer(Answer):
    def __init__(self, body, rng):
        self.interval = rng.choice([0.25, 0.5, 1.0])
        super().__init__("trickle past the limit", "fail", body, detail=f"a byte every {self.interval} s",
                         again="may")

    def send(self, handler):
        handler.wfile.write(_head(200, [("Content-Type", "application/json"),
                                        ("Content-Length", str(len(self.body)))]))
        handler.wfile.flush()
        # Enough bytes, slowly enough, to pass the limit before the body is whole;
        # the client is gone long before the sleeps end.
        steps = min(len(self.body) - 1, int((TIME_LIMIT + 2) / self.interval))
        for i in range(steps):
            handler.wfile.write(self.body[i:i + 1])
            handler.wfile.flush()
            time.sleep(self.interval)
        _drop(handler)


class TlsCloseAnswer(Answer):
    def __init__(self, body, how, file=None):
        expect = {"framed": "ok", "unframed whole": "either", "unframed cut": "fail"}[how]
        super().__init__("tls close without close-notify", expect, body, detail=how, file=file,
                         again="never" if expect == "ok" else "may")
        self.framed = how == "framed"

    def send(self, handler):
        fields = [("Content-Type", "application/json")]
        if self.framed:
            fields.append(("Content-Length", str(len(self.body))))
        else:
            fields.append(("Connection", "close"))  # the body ends where the connection does
        handler.wfile.write(_head(200, fields) + self.body)
        handler.wfile.flush()
        _drop(handler)
