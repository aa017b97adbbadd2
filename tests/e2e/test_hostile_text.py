"""Text from the service never drives the terminal: names, codes, file names and
error texts with control sequences are shown in a visible \\xNN form, and the
sequences themselves never reach the terminal's input stream."""

import json

import pytest

import sandbox_data
from conftest import write_conf

# Each is a command to a terminal: write the clipboard, set the window title,
# switch to line-drawing characters, start an OSC string that is never closed,
# and a C1 CSI (U+009B) that erases the screen.
HOSTILE = [
    ("Shop\x1b]52;c;aGVsbG8=\x07", r"Shop\x1b]52;c;aGVsbG8=\x07"),
    ("\x1b]0;owned\x07Title", r"\x1b]0;owned\x07Title"),
    ("Lines\x1b(0", r"Lines\x1b(0"),
    ("Open\x1b]", r"Open\x1b]"),
    ("C1\u009b2J", r"C1\xc2\x9b2J"),
]

# What the program itself never writes: the sequences above begin with these.
NEVER_WRITTEN = [b"\x1b]", b"\x1b(", b"\x07", b"\xc2\x9b", b"\xc2\x9d",
                 # a right-to-left override and a zero-width space
                 "\u202e".encode(), "\u200b".encode()]


def assert_nothing_hostile_written(app):
    for raw in NEVER_WRITTEN:
        assert raw not in app.raw, (raw, app.dump())


def hostile_body(value):
    # JSON escapes (\u001b): the sandbox's text body carries the raw bytes only after decoding.
    return json.dumps(value, ensure_ascii=True)


def test_names_in_the_lists_are_shown_not_obeyed(start_app, sandbox, workdir):
    projects = sandbox_data.projects_answer()
    for project, (name, _) in zip(projects, HOSTILE):
        project["name"] = name
    projects[0]["languages"][0]["code"] = "en\x1b]0;code\x07"
    platforms = [dict(p) for p in sandbox_data.PLATFORMS]
    for platform, (name, _) in zip(platforms, HOSTILE[2:] + HOSTILE[:2]):
        platform["name"] = name
    shown_projects = [shown for _, (_, shown) in zip(projects, HOSTILE)]
    shown_platforms = [shown for _, (_, shown) in zip(platforms, HOSTILE[2:] + HOSTILE[:2])]
    platforms[0]["default_path"] = "res\x1b]0;path\x07/"
    sandbox.add_rule("/api/cli/projects", body=hostile_body(projects))
    sandbox.add_rule("/api/metadata/platforms", body=hostile_body(platforms))

    app = start_app()
    app.wait_for("Enter your API key (required)")
    app.type(sandbox.demo_key)
    app.press("enter")
    app.wait_for("Select a project")
    for shown in shown_projects:
        app.wait_for(shown)
    app.press("enter")
    app.wait_for("Select a platform")
    for shown in shown_platforms:
        app.wait_for(shown)
    app.press("enter")
    app.wait_for("Enter the path to the translations folder (required)")
    # A default path with controls is not offered at all: the field starts empty.
    assert app.line_with(">>").strip() == ">>"
    app.type("res]0;path/")
    app.wait_for(">> res]0;path/")
    app.press("enter")
    app.wait_for("Configuration file 'vexlat.json' generated successfully ✅")
    assert app.wait_exit() == 0
    assert_nothing_hostile_written(app)

    # The configuration keeps what the service sent, byte for byte.
    written = json.loads((workdir / "vexlat.json").read_text(encoding="utf-8"))
    assert written["languages"][0]["code"] == "en\x1b]0;code\x07"
    assert written["platform_metadata"]["name"] == platforms[0]["name"]
    assert written["translations_path"] == "res]0;path/"


@pytest.mark.parametrize("answer, shown", [
    # A file name that leads outside the folder is refused, and quoted harmlessly.
    (hostile_body({"filename": "../\x1b]0;owned\x07x", "contentType": "application/json", "size": 2,
                   "base64": "e30="}),
     r'Refusing to write the file "../\x1b]0;owned\x07x"'),
    # A name that would read backwards ("exe.png" shown as "gnp.exe") and hides a
    # zero-width space: each shown by its code point.
    (hostile_body({"filename": "../\u202egnp.exe\u200b", "contentType": "application/json", "size": 2,
                   "base64": "e30="}),
     r'"../\u{202E}gnp.exe\u{200B}"'),
    # An answer that is no JSON: the reader's message quotes the bytes it last read.
    ('{"filename": "x\u009b2J\u009d0;title\x1b]52;c;aGk=\x07', r"\xc2\x9b2J\xc2\x9d0;title"),
    # What it quotes of an answer echoing the key is hidden, and a CI log's command is broken.
    ('{"filename": "' + sandbox_data.DEMO_KEY + " ##vso[task.setvariable variable=X]1 ::error::y",
     r"*** #\x23vso[task.setvariable variable=X]1 :\x3aerror:\x3ay"),
])
def test_error_texts_quoting_the_service_are_shown_not_obeyed(start_app, sandbox, workdir, answer, shown):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    sandbox.add_rule("/api/codec/export/prj-5f2a91/en/json", body=answer)
    app = start_app(columns=250)  # the whole error line, unclipped
    app.wait_for("Select an action")
    app.press("enter")
    app.wait_for("⛔")
    app.wait_for(shown)
    app.press("q")
    assert app.wait_exit() == 1
    assert_nothing_hostile_written(app)
    assert sandbox.demo_key.encode() not in app.raw
