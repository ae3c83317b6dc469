#!/usr/bin/env python3
"""scripts/check-layers on small source trees: each case is one file with one include."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers"

# (file, include line, whether the tree passes)
CASES = [
    ("src/app/presentation/page/Page.cpp", '#include "application/use_case/UseCase.h"', True),
    ("src/app/main/Wiring.cpp", '#include "infrastructure/api/Api.h"', True),
    ("src/app/infrastructure/api/Api.h", "#include <socketio/Client.h>", True),
    ("src/app/rendering/tools/Render.cpp", '#include "presentation/theme/Theme.h"', True),
    ("src/app/core/Stream.h", '#include "support/Helper.h"', True),
    ("src/cli/Command.cpp", '#include "main/Wiring.h"', True),
    ("src/app/rendering/layout/Style.cpp", '#include "presentation/theme/Theme.h"', False),
    ("src/app/application/registry/Wiring.cpp", '#include "infrastructure/api/Api.h"', False),
    ("src/app/infrastructure/api/Api.h", '#include "application/env/Env.h"', False),
    ("src/app/presentation/page/Page.cpp", '#include "infrastructure/api/Api.h"', False),
    ("src/app/core/Stream.h", "#include <domain/model/Record.h>", False),
    ("src/app/rendering/Document.cpp", "#include <socketio/Client.h>", False),
    ("src/app/presentation/page/Page.cpp", '#include "main/Wiring.h"', False),
    ("src/cli/Command.cpp", '#include "presentation/controllers/Cubit.h"', False),
    ("src/app/rendering/Document.cpp", '#include "app/rendering/layout/Style.h"', False),
]


def check(tree):
    return subprocess.run([sys.executable, str(CHECKER), "--root", str(tree)],
                          capture_output=True, text=True, check=False)


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for file, include, passes in CASES:
            with self.subTest(file=file, include=include), tempfile.TemporaryDirectory() as tmp:
                tree = pathlib.Path(tmp)
                (tree / "src" / "app").mkdir(parents=True)
                path = tree / file
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(f"// SPDX-License-Identifier: MIT\n#pragma once\n{include}\n")
                result = check(tree)
                self.assertEqual(result.returncode, 0 if passes else 1, result.stderr)
                if "app/" in include:
                    self.assertIn(f'{file}:3: includes "app/', result.stderr)
                elif not passes:
                    layer = "cli" if file.startswith("src/cli") else file.split("/")[2]
                    target = include.split('"')[1] if '"' in include else include.split("<")[1]
                    target = target.split("/")[0]
                    self.assertIn(f"{file}:3: {layer} -> {target} is not an allowed edge",
                                  result.stderr)

    def test_only_the_bad_include_of_a_tree_is_reported(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree = pathlib.Path(tmp)
            files = {
                "src/app/core/Stream.h": "#include <QObject>\n",
                "src/app/domain/model/Record.h": '#include "core/Stream.h"\n',
                "src/app/rendering/layout/Style.cpp": '#include "rendering/layout/Style.h"\n'
                                                      '#include "domain/model/Record.h"\n'
                                                      '#include "presentation/theme/Theme.h"\n',
            }
            for name, text in files.items():
                (tree / name).parent.mkdir(parents=True, exist_ok=True)
                (tree / name).write_text(text)
            result = check(tree)
            self.assertEqual(result.returncode, 1)
            reported = [line for line in result.stderr.splitlines() if "is not an allowed edge" in line]
            self.assertEqual(len(reported), 1, result.stderr)
            self.assertTrue(reported[0].startswith("src/app/rendering/layout/Style.cpp:3: "
                                                   "rendering -> presentation"), reported[0])

    def test_presentation_folders_that_include_each_other_in_a_loop_are_refused(self):
        base = "src/app/presentation/"
        trees = {
            "one way": ({"page/chat/Find.cpp": "page/history/Row.h",
                         "page/history/Row.cpp": "theme/Theme.h"}, None),
            "two folders": ({"page/chat/Find.cpp": "page/history/Row.h",
                             "page/history/Row.cpp": "page/chat/List.h"},
                            "page/chat, page/history"),
            "three folders": ({"theme/Theme.cpp": "style/Style.h",
                               "style/Style.cpp": "shared/Part.h",
                               "shared/Part.cpp": "theme/Theme.h",
                               "page/chat/Find.cpp": "theme/Theme.h"},
                              "shared, style, theme"),
        }
        for name, (includes, loop) in trees.items():
            with self.subTest(tree=name), tempfile.TemporaryDirectory() as tmp:
                tree = pathlib.Path(tmp)
                for file, header in includes.items():
                    path = tree / base / file
                    path.parent.mkdir(parents=True, exist_ok=True)
                    path.write_text(f'#include "presentation/{header}"\n')
                result = check(tree)
                self.assertEqual(result.returncode, 0 if loop is None else 1, result.stderr)
                if loop is not None:
                    self.assertIn(f"the folders {loop} include each other in a loop",
                                  result.stderr)
                    self.assertNotIn("page/chat/Find.cpp", result.stderr if "theme" in loop
                                     else "")

    def test_a_tree_without_the_application_is_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            self.assertEqual(check(pathlib.Path(tmp)).returncode, 2)


if __name__ == "__main__":
    unittest.main()
