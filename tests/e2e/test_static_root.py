"""The static Linux binaries where nothing else is: each runs in an empty root
(a chroot holding the binary, CAs where a distribution keeps them, /etc/hosts,
/etc/resolv.conf and /dev/null) and pulls from the sandbox, which proves it
needs no shared library, no name service module and no OpenSSL file of the
host, and finds the system's CAs wherever Debian, Ubuntu, RHEL, Fedora, SUSE or
Alpine keep them. The aarch64 binary runs the same way under qemu-user.

Run by the static lane (pytest -m static) with VEXLAT_BUILD_DIR naming the
x86_64 static build and VEXLAT_STATIC_AARCH64 the aarch64 binary, both built
against the sandbox; chroot needs root."""

import os
import pathlib
import shutil
import stat
import subprocess

import pytest

from conftest import BINARY, PROXY_PORT, summary, write_conf
from layouts import expected_files

pytestmark = [
    pytest.mark.static,
    pytest.mark.skipif(os.geteuid() != 0, reason="chroot needs root"),
]

SHOP = "prj-5f2a91"  # en, fr, de, es
FILES = expected_files(SHOP, "json")
PULLED = ("".join(f"{path}\n" for path in FILES), summary(len(FILES)))
AARCH64 = os.environ.get("VEXLAT_STATIC_AARCH64")
QEMU = shutil.which("qemu-aarch64-static")
# What the OpenSSL that Debian ships reads by default, and a configuration
# there (or in OPENSSL_CONF) that loads a provider module which does not exist,
# its errors made fatal: an OpenSSL that reads it cannot set up at all (a
# libcurl loaded from the system then fails every request with "Insufficient
# randomness"). The static program must read neither, nor load providers.
OPENSSL_DEFAULT_CONF = "usr/lib/ssl/openssl.cnf"
MISSING_PROVIDER_CONF = """config_diagnostics = 1
openssl_conf = vexlat_test
[vexlat_test]
providers = vexlat_providers
[vexlat_providers]
vexlat_missing = vexlat_missing_section
[vexlat_missing_section]
module = /nonexistent/vexlat-missing-provider.so
activate = 1
"""
NOT_TRUSTED_BY_THE_SYSTEM = ("hint: the certificate is not trusted by the system's trust store: point SSL_CERT_FILE "
                             "(a file) or SSL_CERT_DIR (a folder) at the CA that signed it, such as a TLS-inspecting "
                             "proxy's\n")
NOT_TRUSTED_BY_THE_VARIABLES = ("hint: the certificate is not trusted by SSL_CERT_FILE / SSL_CERT_DIR, which replace "
                                "the system's trust store: check that they hold the CA that signed it\n")


class Root:
    """An empty root with the program at /vexlat and the project at /project."""

    def __init__(self, folder, binary):
        self.path = folder
        for name in ("etc", "dev", "project"):
            (folder / name).mkdir(parents=True)
        (folder / "etc/hosts").write_text("127.0.0.1 localhost\n::1 localhost\n")
        # Never asked: localhost is in /etc/hosts, and nothing else is looked up.
        (folder / "etc/resolv.conf").write_text("nameserver 127.0.0.1\n")
        os.mknod(folder / "dev/null", stat.S_IFCHR | 0o666, os.makedev(1, 3))
        shutil.copy2(binary, folder / "vexlat")
        self.project = folder / "project"

    def put(self, place, source):
        """Copies the file `source` to `place` (relative to the root)."""
        target = self.path / place
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)

    def put_hashed(self, folder, ca_file):
        """`ca_file` in `folder` under its subject hash, as c_rehash names CA files."""
        name = subprocess.run(["openssl", "x509", "-hash", "-noout", "-in", ca_file], check=True,
                              capture_output=True, text=True).stdout.strip()
        self.put(f"{folder}/{name}.0", ca_file)

    def run(self, args, env=None, program=("/vexlat",)):
        """The program inside the root, in /project, with only `env`; (status, stdout, stderr)."""
        def enter():
            os.chroot(self.path)
            os.chdir("/project")

        done = subprocess.run([*program, *args], env={"LANG": "C.UTF-8", **(env or {})}, preexec_fn=enter,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return done.returncode, done.stdout.decode(), done.stderr.decode()


@pytest.fixture
def root(tmp_path, sandbox):
    made = Root(tmp_path / "root", BINARY)
    write_conf(made.project, sandbox.demo_key, SHOP, "json")
    return made


def untrusted(sandbox):
    return str(pathlib.Path(sandbox.ca_file).with_name("untrusted-ca.pem"))


def assert_pulled(root, result):
    assert result == (0, *PULLED)
    for relative, content in FILES.items():
        assert (root.project / relative).read_bytes() == content, relative


# Where each distribution keeps its CAs; RHEL's bundle name is a link into the
# extracted folder, as update-ca-trust makes it.
CA_PLACES = [
    ("debian-ubuntu", "etc/ssl/certs/ca-certificates.crt", None),
    ("rhel-fedora", "etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",
     ("etc/pki/tls/certs/ca-bundle.crt", "../../ca-trust/extracted/pem/tls-ca-bundle.pem")),
    ("suse", "etc/ssl/ca-bundle.pem", None),
    ("alpine", "etc/ssl/cert.pem", None),
]


@pytest.mark.parametrize("place, link", [(p, link) for _, p, link in CA_PLACES], ids=[n for n, _, _ in CA_PLACES])
def test_the_system_store_is_found_where_each_distribution_keeps_it(sandbox, root, place, link):
    root.put(place, sandbox.ca_file)
    if link:
        (root.path / link[0]).parent.mkdir(parents=True, exist_ok=True)
        (root.path / link[0]).symlink_to(link[1])
    assert_pulled(root, root.run(["pull"]))
    # Every answer came compressed, and was decoded by the zlib linked in.
    exports = [e for e in sandbox.log() if e["path"].startswith("/api/codec/export/")]
    assert len(exports) == len(FILES) and all(e["content_encoding"] == "gzip" for e in exports), exports


def test_a_hashed_folder_alone_is_a_system_store(sandbox, root):
    root.put_hashed("etc/ssl/certs", sandbox.ca_file)
    assert_pulled(root, root.run(["pull"]))


@pytest.mark.parametrize("case", [
    dict(id="file", env={"SSL_CERT_FILE": "/ca/sandbox.pem"}, file="ca/sandbox.pem"),
    dict(id="folder", env={"SSL_CERT_DIR": "/ca/hashed"}, hashed="ca/hashed"),
], ids=lambda case: case["id"])
def test_ssl_cert_variables_name_the_store_in_place_of_the_system_one(sandbox, root, case):
    root.put("etc/ssl/certs/ca-certificates.crt", untrusted(sandbox))
    if "file" in case:
        root.put(case["file"], sandbox.ca_file)
    else:
        root.put_hashed(case["hashed"], sandbox.ca_file)
    assert_pulled(root, root.run(["pull"], case["env"]))


@pytest.mark.parametrize("case", [
    dict(id="no-store-anywhere", system=None, env={}, hint=NOT_TRUSTED_BY_THE_SYSTEM),
    dict(id="another-ca-in-the-system-store", system="untrusted", env={}, hint=NOT_TRUSTED_BY_THE_SYSTEM),
    dict(id="variable-replaces-a-good-system-store", system="sandbox", env={"SSL_CERT_FILE": "/ca/other.pem"},
         hint=NOT_TRUSTED_BY_THE_VARIABLES),
], ids=lambda case: case["id"])
def test_a_store_without_the_sandboxs_ca_refuses_it(sandbox, root, case):
    if case["system"]:
        root.put("etc/ssl/certs/ca-certificates.crt",
                 sandbox.ca_file if case["system"] == "sandbox" else untrusted(sandbox))
    root.put("ca/other.pem", untrusted(sandbox))
    status, out, err = root.run(["pull"], case["env"])
    assert (status, out) == (1, "")
    assert err.startswith("could not check for a newer release: SSL certificate problem"), err
    assert err.endswith(case["hint"]), err
    assert [p.name for p in root.project.iterdir()] == ["vexlat.json"]


def test_openssl_reads_no_configuration_and_loads_no_provider_of_the_host(sandbox, root, tmp_path):
    # The configuration bites: the host's openssl, told to read it, cannot even start a handshake.
    bad = tmp_path / "missing-provider.cnf"
    bad.write_text(MISSING_PROVIDER_CONF)
    probe = subprocess.run(["openssl", "s_client", "-connect", f"localhost:{sandbox.port}", "-CAfile",
                            sandbox.ca_file], env=dict(os.environ, OPENSSL_CONF=str(bad)),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    assert probe.returncode != 0, probe.stdout.decode()

    root.put("etc/ssl/certs/ca-certificates.crt", sandbox.ca_file)
    root.put(OPENSSL_DEFAULT_CONF, bad)
    root.put("etc/missing-provider.cnf", bad)
    assert_pulled(root, root.run(["pull"], {"OPENSSL_CONF": "/etc/missing-provider.cnf"}))


def test_a_pull_through_a_proxy_and_a_failed_export(sandbox, root):
    root.put("etc/ssl/certs/ca-certificates.crt", sandbox.ca_file)
    env = {"https_proxy": f"http://localhost:{PROXY_PORT}"}
    assert_pulled(root, root.run(["pull"], env))
    assert sandbox.proxy_log(), "no CONNECT reached the proxy"
    for relative in FILES:
        (root.project / relative).unlink()

    sandbox.add_rule(f"/api/codec/export/{SHOP}/fr/json", status=500, body="{}")
    assert root.run(["pull", "-jobs", "1"], env) == (1, "locales/en.json\n", "fr: Unexpected status code: 500\n")


@pytest.mark.skipif(not AARCH64, reason="VEXLAT_STATIC_AARCH64 names no aarch64 binary")
@pytest.mark.skipif(not QEMU, reason="qemu-user-static is not installed")
def test_the_aarch64_binary_under_qemu_user(sandbox, tmp_path):
    made = Root(tmp_path / "root", AARCH64)
    write_conf(made.project, sandbox.demo_key, SHOP, "json")
    made.put("etc/ssl/certs/ca-certificates.crt", sandbox.ca_file)
    # qemu-user is a static program itself: it runs inside the same empty root.
    shutil.copy2(QEMU, made.path / "qemu-aarch64-static")
    qemu = ("/qemu-aarch64-static", "/vexlat")
    version = subprocess.run(["sed", "-n", r"s/^project(vexlat VERSION \([0-9.]*\).*/\1/p",
                              str(pathlib.Path(__file__).resolve().parents[2] / "CMakeLists.txt")],
                             check=True, capture_output=True, text=True).stdout
    assert made.run(["-version"], program=qemu) == (0, version, "")
    assert_pulled(made, made.run(["pull"], program=qemu))
