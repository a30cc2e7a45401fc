#!/usr/bin/env python3
"""Runs scripts/check-includes over small trees, each with one kind of breach."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-includes')

# core <- low <- high (public); high -> side (private); top -> high (public).
TREE = {
    'src/core/CMakeLists.txt': 'zamo_library(core DEPS Threads::Threads)\n',
    'src/core/Core.h': '#pragma once\n#include <vector>\n#include "core/Other.h"\n',
    'src/core/Other.h': '#pragma once\n',
    'src/low/CMakeLists.txt': 'zamo_library(low\n  DEPS zamo_core\n  EXCLUDE Main.cpp)\n',
    'src/low/Door.h': '#pragma once\n#include "core/Core.h"\n',
    'src/side/CMakeLists.txt': 'zamo_library(side DEPS zamo_core)\n',
    'src/side/Side.h': '#pragma once\n',
    'src/high/CMakeLists.txt': 'zamo_library(high DEPS zamo_low PRIVATE_DEPS zamo_side PkgConfig::ICU)\n',
    'src/high/base/Base.h': '#pragma once\n#include "high/base/More.h"\n#include "core/Core.h"\n',
    'src/high/base/More.h': '#pragma once\n',
    'src/high/door/Service.cpp': '#include "low/Door.h"\n',
    'src/high/feature/Feature.cpp': '#include "high/base/Base.h"\n#include "side/Side.h"\n#include "Local.moc"\n',
    'src/top/CMakeLists.txt': 'zamo_library(top DEPS zamo_high)\n',
    'src/top/Top.cpp': '#include "high/feature/Feature.h"\n#include "low/Door.h"\n',
    'src/top/Feature.h': '#pragma once\n',
    'src/high/feature/Feature.h': '#pragma once\n',
    'src/sdk/Api.h': '#pragma once\n',
}

RULES = """\
# The base folder of high includes no feature.
folder high/base :
only low/Door.h within high top : high/door
"""


class CheckIncludesTest(unittest.TestCase):
    def run_checker(self, extra_files=None, rules=RULES):
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**TREE, **(extra_files or {})}.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, 'w', encoding='utf-8') as f:
                    f.write(text)
            rules_path = os.path.join(root, 'scripts', 'include-rules.txt')
            os.makedirs(os.path.dirname(rules_path))
            with open(rules_path, 'w', encoding='utf-8') as f:
                f.write(rules)
            done = subprocess.run([sys.executable, CHECKER, '--root', root], capture_output=True, text=True)
            return done.returncode, done.stderr.splitlines()

    def test_the_tree_as_it_is_passes(self):
        # top reaches low/Door.h through its rule's exception below.
        status, lines = self.run_checker(rules=RULES.replace('high top', 'high'))
        self.assertEqual((status, lines), (0, []))

    def test_each_breach_names_its_file_line_and_rule(self):
        within_high = RULES.replace('high top', 'high')
        cases = [
            ('a library above its dependencies', {'src/core/Core.h': '#pragma once\n\n#include "low/Door.h"\n'},
             within_high, 'src/core/Core.h:3: includes "low/Door.h": core may include only core (its CMake dependencies)'),
            ('a private dependency does not pass on', {'src/top/Top.cpp': '#include "side/Side.h"\n'}, within_high,
             'src/top/Top.cpp:1: includes "side/Side.h": top may include only core, high, low, top'),
            ('a header-only folder without a uses line', {'src/high/base/More.h': '#include "sdk/Api.h"\n'},
             within_high, 'src/high/base/More.h:1: includes "sdk/Api.h": high may include only core, high, low, side'),
            ('a lower folder reaching a feature',
             {'src/high/base/More.h': '#pragma once\n#include "high/feature/Feature.h"\n'}, within_high,
             'src/high/base/More.h:2: includes "high/feature/Feature.h": a file of high/base includes, of high, '
             'only high/base (scripts/include-rules.txt:2)'),
            ('a header outside its includers', {}, RULES,
             'src/top/Top.cpp:2: includes "low/Door.h": within high, top only high/door include low/Door.h '
             '(scripts/include-rules.txt:3)'),
        ]
        for name, files, rules, expected in cases:
            with self.subTest(name):
                status, lines = self.run_checker(files, rules)
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(expected), lines[0])

    def test_uses_lets_a_library_include_a_header_only_folder(self):
        status, lines = self.run_checker({'src/high/feature/Api.cpp': '#include "sdk/Api.h"\n'},
                                         'uses high : sdk\n' + RULES.replace('high top', 'high'))
        self.assertEqual((status, lines), (0, []))

    def test_an_allowed_breach_passes_until_it_is_mended(self):
        rules = RULES + 'allow top/Top.cpp : low/Door.h\n'
        self.assertEqual(self.run_checker(rules=rules), (0, []))
        status, lines = self.run_checker({'src/top/Top.cpp': '#include "high/feature/Feature.h"\n'}, rules)
        self.assertEqual(status, 1)
        self.assertEqual(lines, ['scripts/include-rules.txt:4: "top/Top.cpp" no longer needs "low/Door.h": '
                                 'remove it from the allowed breaches'])

    def test_rules_that_name_nothing_or_cannot_be_read_fail(self):
        status, lines = self.run_checker(rules=RULES + 'allow top/Gone.cpp : low/Door.h\n')
        self.assertEqual(status, 1)
        self.assertIn('scripts/include-rules.txt:4: "top/Gone.cpp" names nothing under src/', lines)
        for rules, message in [('folder high/base\n', 'line 1: "folder" needs a colon'),
                               ('only low/Door.h : high\n', 'line 1: "only" reads'),
                               ('deny high : low\n', 'line 1: unknown rule "deny"')]:
            with self.subTest(rules):
                status, lines = self.run_checker(rules=rules)
                self.assertEqual(status, 2)
                self.assertEqual(len(lines), 1)
                self.assertIn(message, lines[0])


if __name__ == '__main__':
    unittest.main()
