#!/usr/bin/env python3
"""Runs scripts/check-texts over small trees, each with one kind of shown literal."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-texts')

TABLE = '{"Language": "English", "Ui": {"Apply": "Apply"}, "Code": {"Status": {"Saved": "Saved."}}}\n'

# Every way a text reaches the window from a key, or from a table text the
# status line translates; none of these is a finding.
KEYED = r'''
void Build(QWidget* parent) {
    button->setText(Tr("Ui.Apply"));
    auto* label = new QLabel(Binding::Localised("Ui.Apply"), parent);
    label->setObjectName(QStringLiteral("ApplyLabel"));  // a name, not a shown text
    // label->setText("a comment is no text");
    combo->addItem(Q(I18n::Text("Apply")), QStringLiteral("apply"));
    tip->setToolTip(QStringLiteral("<qt>%1</qt>").arg(path));
    SetStatusMessage("Saved.");
    SetStatusMessage(I18n::T("Code.Status.Saved"));
    SetStatus("Code.Status.Saved");
}
constexpr std::string_view ModeOptions[] = {"Apply", "1:1"};
constexpr AlignChoice AlignChoices[] = {{"HorizontalCenter", AlignTarget::HorizontalCenter}};
'''


class CheckTextsTest(unittest.TestCase):
    def run_checker(self, files, rules=''):
        with tempfile.TemporaryDirectory() as root:
            tree = {'src/shell/Assets/Locales/en.json': TABLE, 'scripts/text-rules.txt': rules, **files}
            for path, text in tree.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, 'w', encoding='utf-8') as f:
                    f.write(text)
            done = subprocess.run([sys.executable, CHECKER, '--root', root], capture_output=True, text=True)
            return done.returncode, done.stderr.splitlines()

    def test_texts_from_keys_pass(self):
        self.assertEqual(self.run_checker({'src/app/View.cpp': KEYED}), (0, []))

    def test_each_shown_literal_is_found_with_its_line(self):
        cases = [
            ('widget text', 'button->setText(QStringLiteral("Apply / Uygula"));', 'Apply / Uygula'),
            ('label made with a text', 'auto* l = new QLabel(QStringLiteral("Server Error:"), box);', 'Server Error:'),
            ('tooltip split over lines', 'w->setToolTip(QStringLiteral(\n    "Vector keeps "\n    "the shape"));',
             'Vector keeps the shape'),
            ('one side of a choice', 'c->addItem(vector ? QStringLiteral("Vector") : Tr("Ui.Raster"), 1);', 'Vector'),
            ('message box text', 'QMessageBox::warning(this, Tr("Ui.Apply"), QStringLiteral("Could not save"));',
             'Could not save'),
            ('status put together', 'SetStatusMessage("Saved " + name + ".");', 'Saved '),
            ('status missing from the tables', 'SetStatusMessage("Hata: bad");', 'Hata: bad'),
            ('menu entry', 'menu->addAction(QStringLiteral("Save Current As\\u2026"));', 'Save Current As\\u2026'),
            ('entry of a choice list', 'constexpr std::string_view KindOptions[] = {"Apply", "Drop shadow"};',
             'Drop shadow'),
            ('entry of a list of choices', 'static const std::vector<std::string> UnitChoices{"Inches",\n"Apply"};',
             'Inches'),
        ]
        for name, line, literal in cases:
            with self.subTest(name):
                status, lines = self.run_checker({'src/shell/Model.cpp': 'void F() {\n' + line + '\n}\n'})
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith('src/shell/Model.cpp:2: "' + literal + '"'), lines[0])

    def test_sources_outside_the_window_are_not_read(self):
        status, lines = self.run_checker({'src/engine/Engine.cpp': 'void F() { w->setText("Apply now"); }\n'})
        self.assertEqual((status, lines), (0, []))

    def test_an_allowed_literal_passes_until_it_is_gone(self):
        source = {'src/app/Main.cpp': 'void F() { setWindowTitle(QStringLiteral("Zamo")); }\n'}
        rules = '# The program name.\nsrc/app/Main.cpp: "Zamo"\n'
        self.assertEqual(self.run_checker(source, rules), (0, []))
        status, lines = self.run_checker({'src/app/Main.cpp': 'void F() {}\n'}, rules)
        self.assertEqual(status, 1)
        self.assertEqual(lines, ['scripts/text-rules.txt:2: "Zamo" is no longer in src/app/Main.cpp'])


if __name__ == '__main__':
    unittest.main()
