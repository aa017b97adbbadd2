"""A paste start marker whose end never comes does not take the keyboard for good."""

import time

from conftest import write_conf

PASTE_PAUSE = 2.0  # the input parser's kPasteTimeout


def test_keys_act_again_after_a_pause(start_app, sandbox, workdir):
    write_conf(workdir, sandbox.demo_key, "prj-5f2a91", "json")
    app = start_app()
    app.wait_for("Select an action")
    app.type("\x1b[200~j")  # a stray start marker: what follows is pasted text
    app.press("ctrl+c")
    time.sleep(PASTE_PAUSE)  # no input for longer than any paste pauses: the paste ends
    app.wait_for("➤ Pull")  # neither the j nor the ctrl+c acted
    assert app.child.isalive(), "ctrl+c inside the open paste must be text, not a key"
    app.press("ctrl+c")
    assert app.wait_exit(timeout=5) == 0
