#!/usr/bin/python3
"""The layer checker's own test: a table of includes it must let pass or refuse."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import include_layers  # noqa: E402

# (the including file, the include, the layer it breaks into or None when allowed)
CASES = [
    ("internal/term/width.cpp", "internal/sys/utf8.hpp", None),
    ("internal/core/domain/json_string.cpp", "internal/sys/utf8.hpp", None),
    ("internal/sys/utf8.hpp", "internal/term/width.hpp", "term"),
    ("internal/sys/utf8.hpp", "internal/core/error.hpp", "core"),
    ("internal/term/printable.cpp", "internal/core/error.hpp", "core"),
    ("internal/term/printable.cpp", "internal/widgets/choice.hpp", "widgets"),
    ("internal/widgets/text_input.cpp", "internal/tui/styles/styles.hpp", "tui/styles"),
    ("internal/widgets/text_input.cpp", "internal/core/domain/records.hpp", "core/domain"),
    ("internal/core/error.hpp", "internal/core/domain/records.hpp", "core/domain"),
    ("internal/core/domain/json.hpp", "internal/core/error.hpp", None),
    ("internal/core/file/file.cpp", "internal/core/path_elements.hpp", None),
    ("internal/core/path_elements.hpp", "internal/core/file/file.hpp", "core/file"),
    ("internal/core/domain/json.hpp", "internal/core/file/file.hpp", "core/file"),
    ("internal/core/file/file.cpp", "internal/core/conf/conf.hpp", "core/conf"),
    ("internal/core/network/request.cpp", "internal/core/conf/conf.hpp", None),
    ("internal/core/network/request.hpp", "internal/core/network/transport.hpp", None),
    ("internal/core/network/transport.cpp", "internal/core/network/curl_library.hpp", None),
    ("internal/core/network/transport.cpp", "internal/core/conf/conf.hpp", "core/conf"),
    ("internal/core/network/transport.hpp", "internal/core/conf/conf.hpp", "core/conf"),
    ("internal/core/network/trust_store.cpp", "internal/core/conf/conf.hpp", "core/conf"),
    ("internal/core/network/transport.cpp", "internal/core/network/request.hpp", "core/network"),
    ("internal/core/service/codec.cpp", "internal/core/network/transport.hpp", None),
    ("internal/core/network/request.cpp", "internal/core/service/service.hpp", "core/service"),
    ("internal/core/service/pull.cpp", "internal/core/network/request.hpp", None),
    ("internal/core/service/pull.cpp", "internal/term/printable.hpp", "term"),
    ("internal/core/conf/conf.cpp", "internal/faces/texts.hpp", "faces"),
    ("internal/core/service/version.cpp", "internal/version.hpp", "version"),
    ("internal/faces/texts.cpp", "internal/version.hpp", None),
    ("internal/faces/texts.cpp", "internal/term/printable.hpp", None),
    ("internal/faces/texts.hpp", "internal/tui/screens/error.hpp", "tui/screens"),
    ("internal/faces/process_end.hpp", "internal/tui/model/model.hpp", "tui/model"),
    ("internal/term/signals_posix.cpp", "internal/faces/process_end.hpp", "faces"),
    ("internal/tui/model/model.hpp", "internal/tui/screens/common.hpp", "tui/screens"),
    ("internal/tui/screens/error.cpp", "internal/faces/texts.hpp", None),
    ("internal/tui/controller/controller.cpp", "internal/faces/process_end.hpp", None),
    ("internal/tui/screens/api_key_input.cpp", "internal/tui/screens/steps.hpp", None),
    ("internal/tui/screens/api_key_input.cpp", "internal/tui/screens/text_input_screen.hpp", None),
    ("internal/tui/screens/api_key_input.cpp", "internal/tui/screens/project_list.hpp", "step project_list"),
    ("internal/tui/screens/menu.cpp", "internal/tui/screens/menu.hpp", None),
    ("internal/tui/screens/menu.cpp", "internal/tui/screens/pull.hpp", "step pull"),
    ("internal/tui/screens/list_screen.hpp", "internal/tui/screens/version_check.hpp", "step version_check"),
    ("internal/tui/screens/steps.cpp", "internal/tui/screens/menu.hpp", None),
    ("internal/tui/controller/controller.cpp", "internal/tui/screens/steps.hpp", None),
    ("internal/tui/controller/controller.cpp", "internal/app/headless.hpp", "app"),
    ("internal/core/file/file.cpp", "internal/app/stop_signals.hpp", "app"),
    ("internal/term/signals_posix.cpp", "internal/app/stop_signals.hpp", "app"),
    ("internal/faces/texts.cpp", "internal/app/headless_text.hpp", "app"),
    ("internal/app/headless.cpp", "internal/faces/texts.hpp", None),
    ("internal/app/headless_text.hpp", "internal/tui/model/messages.hpp", "tui/model"),
    ("internal/app/headless.cpp", "internal/tui/styles/styles.hpp", "tui/styles"),
    ("internal/app/stop_signals_posix.cpp", "internal/core/file/live_temporaries.hpp", None),
    ("internal/app/standard_streams_windows.cpp", "internal/sys/windows.hpp", None),
    ("internal/core/network/library_loader_windows.cpp", "internal/sys/windows.hpp", None),
    ("internal/sys/windows.cpp", "internal/core/file/windows_file.hpp", "core/file"),
    ("internal/app/headless.cpp", "internal/core/service/service.hpp", None),
    ("internal/app/headless.cpp", "internal/tui/screens/error.hpp", "tui/screens"),
    ("internal/app/headless.cpp", "internal/tui/screens/version_check.hpp", "step version_check"),
    ("internal/app/interface.cpp", "internal/tui/controller/controller.hpp", None),
    ("cmd/vexlat/main.cpp", "internal/app/headless.hpp", None),
    ("cmd/vexlat/main.cpp", "internal/tui/controller/controller.hpp", None),
    ("cmd/vexlat/main.cpp", "internal/tui/screens/menu.hpp", "step menu"),
    ("internal/term/width.cpp", "tests/support/print_case.hpp", "no layer"),
    ("internal/term/width.cpp", "width.hpp", "no layer"),
]


class JudgeTest(unittest.TestCase):
    def test_table(self):
        for source, included, breaks in CASES:
            with self.subTest(source=source, included=included):
                rule = include_layers.judge(source, included)
                if breaks is None:
                    self.assertIsNone(rule)
                else:
                    self.assertIsNotNone(rule)
                    self.assertIn(f"may not include {breaks} " if breaks != "no layer" else "is in no layer", rule)


class CheckTest(unittest.TestCase):
    def test_a_tree_names_the_file_the_line_the_include_and_the_rule(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "internal" / "term").mkdir(parents=True)
            (root / "internal" / "term" / "width.cpp").write_text(
                '#include "internal/term/width.hpp"\n\n#include <string>\n#include "internal/core/error.hpp"\n')
            # Unit tests reach across the layers to drive them: not judged.
            (root / "internal" / "term" / "width_test.cpp").write_text('#include "internal/core/error.hpp"\n')
            (root / "cmd").mkdir()
            broken = include_layers.check(root)
        self.assertEqual(len(broken), 1, broken)
        self.assertTrue(broken[0].startswith(
            'internal/term/width.cpp:4: #include "internal/core/error.hpp": term may not include core '),
            broken[0])


if __name__ == "__main__":
    unittest.main()
