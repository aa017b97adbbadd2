#!/usr/bin/python3
"""Checks the release folder that scripts/release.sh made, one row per artifact:
the program's file type and architecture (read from its headers), no shared
library for the static ones, the ad-hoc code signature and the oldest macOS for
the Mac ones, the manual page, vexlat's licence and every third-party notice of
the build, the checksum in SHA256SUMS, and -version where this machine can run
the program (natively, or under qemu-user).

    /usr/bin/python3 scripts/check_release.py [folder, default dist]"""

import hashlib
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import zipfile

REPO = pathlib.Path(__file__).resolve().parents[1]
VERSION = re.search(r"^project\(vexlat VERSION ([0-9.]+)", (REPO / "CMakeLists.txt").read_text(), re.M).group(1)

# The notices of what each kind of build links in (cmake/notices.cmake, cmake/windows_package.cmake).
DYNAMIC = ["utf8proc", "nlohmann-json", "gcc-runtime"]
STATIC = DYNAMIC + ["glibc", "openssl", "curl", "nghttp2", "c-ares", "zlib"]
MACOS = ["utf8proc", "nlohmann-json", "llvm-libcxx", "zig-compiler-rt"]
WINDOWS = ["curl", "zlib", "nghttp2", "utf8proc", "nlohmann-json", "mingw-w64-runtime", "gcc-runtime"]

ELF_MACHINES = {"x86_64": 62, "aarch64": 183}
MACHO_CPUS = {"x86_64": 0x01000007, "arm64": 0x0100000C}
LC_CODE_SIGNATURE, LC_BUILD_VERSION, LC_LOAD_DYLIB = 0x1D, 0x32, 0x0C

QEMU = shutil.which("qemu-aarch64-static")
MACHINE = subprocess.run(["uname", "-m"], capture_output=True, text=True).stdout.strip()


def archive_row(system, arch, notices):
    return dict(artifact=f"vexlat-{VERSION}-{system}-{arch}.tar.gz", top=f"vexlat-{VERSION}-{system}-{arch}",
                program="vexlat", manual="vexlat.1", licence="LICENSE",
                notices={name: f"third-party/{name}.txt" for name in notices})


ROWS = [
    dict(archive_row("linux", "x86_64", STATIC), elf="x86_64", static=True),
    dict(archive_row("linux", "aarch64", STATIC), elf="aarch64", static=True),
    dict(archive_row("macos", "x86_64", MACOS), macho="x86_64"),
    dict(archive_row("macos", "arm64", MACOS), macho="arm64", signed=True),
    dict(artifact=f"vexlat-{VERSION}-windows-x86_64.zip", top=f"vexlat-{VERSION}-windows-x86_64",
         program="vexlat.exe", pe="x86_64", manual="vexlat.1", licence="LICENSE",
         notices={name: f"third-party/{name}.txt" for name in WINDOWS}),
    dict(artifact=f"vexlat_{VERSION}-1_amd64.deb", top="", program="usr/bin/vexlat", elf="x86_64", static=False,
         manual="usr/share/man/man1/vexlat.1.gz", licence="usr/share/doc/vexlat/copyright",
         notices={name: "usr/share/doc/vexlat/copyright" for name in DYNAMIC}),
    dict(artifact=f"vexlat_{VERSION}-1_arm64.deb", top="", program="usr/bin/vexlat", elf="aarch64", static=True,
         manual="usr/share/man/man1/vexlat.1.gz", licence="usr/share/doc/vexlat/copyright",
         notices={name: "usr/share/doc/vexlat/copyright" for name in STATIC}),
]


def unpack(path, into):
    if path.name.endswith(".tar.gz"):
        with tarfile.open(path) as archive:
            archive.extractall(into, filter="data") if hasattr(tarfile, "data_filter") else archive.extractall(into)
    elif path.suffix == ".zip":
        with zipfile.ZipFile(path) as archive:
            archive.extractall(into)
    else:
        subprocess.run(["dpkg-deb", "-x", str(path), str(into)], check=True)


def elf_facts(path, data):
    """(machine, has NEEDED entries) of a 64-bit little-endian ELF file."""
    assert data[:4] == b"\x7fELF" and data[4] == 2 and data[5] == 1, "not a 64-bit little-endian ELF file"
    machine = struct.unpack_from("<H", data, 18)[0]
    done = subprocess.run(["readelf", "-d", "-W", str(path)], capture_output=True, check=True)
    return machine, b"(NEEDED)" in done.stdout


def macho_facts(data):
    """(cpu type, load command numbers, minimum macOS, dylibs) of a 64-bit Mach-O file."""
    magic, cpu, _, _, count, _, _, _ = struct.unpack_from("<IiiIIIII", data, 0)
    assert magic == 0xFEEDFACF, "not a 64-bit Mach-O file"
    offset, commands, minimum, dylibs = 32, [], None, []
    for _ in range(count):
        command, size = struct.unpack_from("<II", data, offset)
        commands.append(command)
        if command == LC_BUILD_VERSION:
            packed = struct.unpack_from("<I", data, offset + 12)[0]
            minimum = f"{packed >> 16}.{packed >> 8 & 0xFF}"
        if command == LC_LOAD_DYLIB:
            name_at = struct.unpack_from("<I", data, offset + 8)[0]
            dylibs.append(data[offset + name_at:offset + size].split(b"\0")[0].decode())
        offset += size
    return cpu & 0xFFFFFFFF, commands, minimum, dylibs


def pe_machine(data):
    assert data[:2] == b"MZ", "not a PE file"
    header = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[header:header + 4] == b"PE\0\0", "no PE header"
    return struct.unpack_from("<H", data, header + 4)[0]


def check(row, folder, sums, work):
    path = folder / row["artifact"]
    assert path.is_file(), "missing"
    assert sums.get(row["artifact"]) == hashlib.sha256(path.read_bytes()).hexdigest(), "checksum differs from SHA256SUMS"
    root = work / row["artifact"]
    unpack(path, root)
    base = root / row["top"]
    program = base / row["program"]
    data = program.read_bytes()
    facts = []
    if "elf" in row:
        machine, needed = elf_facts(program, data)
        assert machine == ELF_MACHINES[row["elf"]], f"ELF machine {machine}, not {row['elf']}"
        assert needed != row["static"], "NEEDED entries in a static program" if needed else "no NEEDED entry"
        facts.append(f"ELF {row['elf']}, " + ("static (no NEEDED)" if row["static"] else "dynamic"))
    if "macho" in row:
        cpu, commands, minimum, dylibs = macho_facts(data)
        assert cpu == MACHO_CPUS[row["macho"]], f"Mach-O CPU {cpu:#x}, not {row['macho']}"
        assert minimum == "13.0", f"for macOS {minimum}, not 13.0"
        assert dylibs == ["/usr/lib/libSystem.B.dylib"], f"links {dylibs}"
        signed = LC_CODE_SIGNATURE in commands
        if row.get("signed"):
            assert signed, "no LC_CODE_SIGNATURE"
        facts.append(f"Mach-O {row['macho']}, macOS {minimum}+, links {', '.join(dylibs)}"
                     + (", signed (LC_CODE_SIGNATURE)" if signed else ", unsigned"))
    if "pe" in row:
        assert pe_machine(data) == 0x8664, "PE machine is not x86-64"
        facts.append("PE x86-64")
    manual = base / row["manual"]
    assert manual.is_file() and manual.stat().st_size > 0, f"no manual page {row['manual']}"
    assert (base / row["licence"]).is_file(), f"no licence {row['licence']}"
    for name, where in row["notices"].items():
        text = (base / where).read_text(errors="replace")
        if where.endswith("copyright"):
            assert f"--- {name}, built into the program ---" in text, f"{where} lacks the notice of {name}"
        else:
            assert text.strip(), f"empty notice {where}"
    facts.append(f"{len(row['notices'])} notices")
    command = None
    if "elf" in row and row["elf"] == MACHINE:
        command = [str(program), "-version"]
    elif row.get("elf") == "aarch64" and QEMU:
        command = [QEMU, str(program), "-version"]
    if command:
        version = subprocess.run(command, capture_output=True, text=True, timeout=60).stdout.strip()
        assert version == VERSION, f"-version printed {version!r}"
        facts.append("-version " + version + (" (qemu-user)" if command[0] == QEMU else ""))
    return f"{path.stat().st_size:>10}  " + "; ".join(facts)


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "dist")
    sums = {}
    for line in (folder / "SHA256SUMS").read_text().splitlines():
        digest, name = line.split(maxsplit=1)
        sums[name.lstrip("*")] = digest
    listed = {row["artifact"] for row in ROWS}
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for row in ROWS:
            try:
                print(f"ok    {row['artifact']:<40} {check(row, folder, sums, pathlib.Path(work))}")
            except AssertionError as error:
                failed += 1
                print(f"FAIL  {row['artifact']:<40} {error}")
    for extra in sorted(set(sums) - listed):
        failed += 1
        print(f"FAIL  {extra:<40} in SHA256SUMS but not a release artifact")
    print(f"release: {len(ROWS) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
