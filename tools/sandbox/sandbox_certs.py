"""Throw-away certificates for the sandbox, made with the openssl command.

EC P-256 keys keep start-up fast: every test process starts its own sandbox.
"""

import os
import subprocess


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def _make_ca(state_dir, stem, subject):
    _openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
             "-keyout", f"{stem}.key", "-out", f"{stem}.pem", "-days", "30", "-subj", subject,
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign",
             cwd=state_dir)


def make_certificates(state_dir):
    """Writes ca.pem, server.pem/server.key and untrusted-ca.pem; returns their paths.

    untrusted-ca.pem is a second CA that did not sign the server certificate:
    clients given it as their trust store must refuse the sandbox.
    """
    _make_ca(state_dir, "ca", "/CN=vexlat sandbox CA")
    _make_ca(state_dir, "untrusted-ca", "/CN=vexlat sandbox untrusted CA")
    with open(os.path.join(state_dir, "server.ext"), "w", encoding="ascii") as ext:
        ext.write("basicConstraints=critical,CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\n"
                  "extendedKeyUsage=serverAuth\n"
                  "subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    _openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
             "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost", cwd=state_dir)
    _openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
             "-CAcreateserial", "-days", "30", "-extfile", "server.ext", "-out", "server.pem",
             cwd=state_dir)
    return {name: os.path.join(state_dir, f"{name}.pem") for name in ("ca", "server", "untrusted-ca")} | {
        "server_key": os.path.join(state_dir, "server.key")}
