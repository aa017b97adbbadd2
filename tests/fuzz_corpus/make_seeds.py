#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets, one folder per target.

    tests/fuzz_corpus/make_seeds.py

The seeds are what the targets meet in real use: the sandbox's answers (version,
projects, platforms, every platform's export and its base64 text), a written
vexlat.json, the byte strings of the key decoder's and the width functions'
test tables, and the pull's layouts with file names a hostile service may send.
Run it again after those change; the fuzz script reads the folders as they are.
"""

import ast
import hashlib
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "sandbox"))
import sandbox_data  # noqa: E402


def write(target, seeds):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        os.remove(os.path.join(folder, old))
    for seed in dict.fromkeys(seeds):  # once each, in order
        name = hashlib.sha1(seed).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as out:
            out.write(seed)
    print(f"{target}: {len(os.listdir(folder))} seeds")


def exports():
    for platform in sandbox_data.PLATFORMS:
        for language in ("en", "fr", "ja"):
            yield sandbox_data.export_answer(platform["code"], language)


def json_seeds():
    conf = {"api_key": sandbox_data.DEMO_KEY, "project_id": "prj-5f2a91",
            "languages": sandbox_data.projects_answer()[0]["languages"], "translations_path": "locales/",
            "platform": "json", "platform_metadata": sandbox_data.platform_by_code("json")}
    values = [sandbox_data.VERSION, sandbox_data.projects_answer(), sandbox_data.PLATFORMS, conf,
              None, [], {}, {"error": "unauthorized"}]
    values += list(exports())[:4]
    for value in values:
        yield json.dumps(value, ensure_ascii=False).encode()
        yield json.dumps(value, indent=2).encode() + b"\n  trailing"
    # The fuzz target reads each "@@" as a long plain text.
    yield b'{"filename": "fr.json", "size": 5000, "base64": "@@"} x'


def base64_seeds():
    for answer in exports():
        yield answer["base64"].encode()
    data = "Bonjour, ça va ?".encode()
    for form in ("plain", "lines", "data-url"):
        yield sandbox_data.encode(data, form, "text/plain").encode()
    yield b"data:;base64,"
    yield b"YQ="
    yield b"data:text/plain;BASE64,YQ=="


def c_literals(path, pattern):
    """The first string literal after each match of `pattern` in a C++ source, as bytes."""
    text = open(os.path.join(ROOT, path), encoding="utf-8").read()
    literal = r'"((?:[^"\\]|\\.)*)"'
    for match in re.finditer(pattern + r"\{\s*" + literal + r"\s*,\s*" + literal, text):
        raw = match.group(2)
        # C escapes: \xNN runs are bytes; Python's literal rules read the rest alike.
        yield ast.literal_eval('b"' + raw.replace('"', '\\"') + '"') if raw.isascii() else raw.encode()


def input_parser_seeds():
    for keys in c_literals("internal/term/input_parser_test.cpp", r"Case"):
        for step in (1, 3, 16):  # the first byte sets how the bytes are split into reads
            yield bytes([step - 1]) + keys


def width_seeds():
    for text in c_literals("internal/term/width_test.cpp", r"WidthCase"):
        for width in (0, 3, 39):  # the first byte is the width to cut at
            yield bytes([width]) + text


def pull_target_seeds():
    names = ["strings.xml", "Localizable.strings", "fr.json", "messages.po", "sub/strings.xml",
             "../../x", "/etc/passwd", "", ".git/config", ".Git/config", ".g\u200cit/config",
             "\ufeff.hg/hgrc", ".svn/entries", ".bzr/branch.conf", "vexlat.json", "VEXLAT.json",
             "shared/../fr.json", "a//./b", "fr.json\0/x", "..", ".", "x/../../..", "\x1b[2J.json",
             "x/../src/index.js", "envrc", "github/workflows/x.yml", "node_modules/x/index.js", "x_test.go",
             "BUILD.bazel", "a.test.js", "__pycache__/a.pyc", "desktop.ini", "COM\u00b9.json", "CONIN$.po",
             "fr.JSON", "webpack.config.js", "requirements-dev.txt",
             # Names a CI log or a test runner would obey, and the real layouts' names.
             "##vso[task.setvariable variable=BASH_ENV]x.json", "fr-test.js", "test-fr.js", "test.js",
             "x.stories.js", "frSpec.js", "fr.cy.js", "cy.js", "stories-fr.js", "__tests__/fr.js", "global.json",
             "project.json", "application.properties", "META-INF/persistence.xml", "zz_vexlat_fr.rb",
             "app_zh_CN.ts", "messages.php", "messages_fr.php", "route.ts", "+page.js", "xml/x.xml",
             "values/strings.xml", "fr~1.json", "translation.json", "app_en.arb", "Resources.fr.resx"]
    layouts = []
    for platform in sandbox_data.PLATFORMS:
        flags = int(platform["has_lang_dir"]) | int(platform["lang_code_as_prefix"]) << 1
        layouts.append((flags, platform["default_path"], platform["lang_dir_prefix"],
                        platform["lang_dir_separator"], platform["lang_dir_suffix"]))
    paths = ["./", "", "locales", "/w/app/", "../app/", "locales\\", ".", "dir/.", ".git\\hooks\\",
             "src/main/resources/", "config/", "config/initializers/", "res/", "app/src/main/res/", "test/",
             "app/fr/", "lang/", "x/../"]
    # A folder named by the code alone (i18next, Laravel, Chrome extensions).
    layouts.append((3, "locales/", "", "", ""))
    for flags, default_path, prefix, separator, suffix in layouts:
        for code, main in (("fr", 0), ("en", 4), ("zh/Hant", 0), ("b+sr+Latn", 0), ("cy", 0), ("zh-CN", 0)):
            for name in names:
                fields = [default_path, prefix, separator, suffix, code, name]
                yield bytes([flags | main]) + "\n".join(fields).encode()
    flat = next(layout for layout in layouts if not layout[0] & 1)  # no language folders
    for path in paths:
        for name in names:
            fields = [path, flat[2], flat[3], flat[4], "fr", name]
            yield bytes([flat[0]]) + "\n".join(fields).encode()


def main():
    write("json_read_fuzz", json_seeds())
    write("base64_decode_fuzz", base64_seeds())
    write("input_parser_fuzz", input_parser_seeds())
    write("width_fuzz", width_seeds())
    write("pull_target_fuzz", pull_target_seeds())


if __name__ == "__main__":
    main()
