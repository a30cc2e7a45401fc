#!/usr/bin/env python3
"""Runs scripts/check-class-sizes over a small tree and its allow-list."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-class-sizes')


def methods(count, prefix='M'):
    return ''.join(f'    void {prefix}{i}();\n' for i in range(count))


def tree(big_methods=61):
    # Big has a header of its own and a partial source; Small lives in a
    # shared header; Wide has one overloaded name, counted once.
    return {
        'lib/Big.h': 'namespace n {\nclass Big {\npublic:\n' + methods(big_methods) + '};\n}\n',
        'lib/Big.Part.cpp': '#include "lib/Big.h"\nnamespace n {\nvoid Big::M0() {}\n\n\n}\n',
        'lib/Shared.h': 'namespace n {\nstruct Small {\n    int A();\n    int B();\n};\n}\n',
        'lib/Wide.h': 'namespace n {\nclass Wide {\n' + ''.join(f'    void F(int{"*" * i});\n'
                                                              for i in range(70)) + '};\n}\n',
    }


class CheckClassSizesTest(unittest.TestCase):
    def run_checker(self, files, rules, *extra):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                full = os.path.join(root, 'src', path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, 'w', encoding='utf-8') as f:
                    f.write(text)
            rules_path = os.path.join(root, 'rules.txt')
            with open(rules_path, 'w', encoding='utf-8') as f:
                f.write(rules)
            done = subprocess.run(
                [sys.executable, CHECKER, '--root', os.path.join(root, 'src'), '--rules', rules_path, *extra],
                capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_the_list_measures_methods_once_and_the_header_with_its_sources(self):
        status, out = self.run_checker(tree(), '', '--list')
        # 61 + 5 header lines, 6 in the partial source.
        self.assertEqual((status, out), (0, 'n::Big : 61 methods, 72 lines\n'))

    def test_a_class_over_the_bounds_passes_only_while_listed_and_not_grown(self):
        cases = [
            ('not listed', tree(), '', 1, 'n::Big: 61 methods, 72 lines, over the bounds'),
            ('listed at its size', tree(), 'n::Big : 61 methods, 72 lines\n', 0, ''),
            ('shrunk but still over', tree(), 'n::Big : 62 methods, 90 lines\n', 0, ''),
            ('grown', tree(63), 'n::Big : 61 methods, 72 lines\n', 1, 'grew to 63 methods, 74 lines'),
            ('within the bounds again', tree(60), 'n::Big : 61 methods, 72 lines\n', 1, 'remove its line'),
            ('gone', {'lib/Shared.h': tree()['lib/Shared.h']}, 'n::Big : 61 methods, 72 lines\n', 1, 'no longer in src/'),
            ('a line out of form', tree(), 'n::Big 61 72\n', 1, 'not "<class> :'),
        ]
        for name, files, rules, status, message in cases:
            with self.subTest(name):
                got_status, out = self.run_checker(files, rules)
                self.assertEqual(got_status, status, out)
                self.assertIn(message, out)


if __name__ == '__main__':
    unittest.main()
