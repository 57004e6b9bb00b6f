#!/usr/bin/env python3
"""The catalogue's gettext files and tools/catalogue_po.py, which compiles them:
gettext reads every file of the tree; the build stops, naming the file, the
line and the key, on each kind of broken catalogue; every text reaches the C++
source byte for byte; and a misspelt key in any form that code names keys is
found.

    catalogue_po_test.py SOURCE_DIR
"""

import codecs
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else ".")
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools"))
import catalogue_po  # noqa: E402

LANGUAGES_DIR = os.path.join(SOURCE_DIR, "app", "logic", "languages")


def po_file(code, name, entries, header_extra=""):
    """A .po file: its header, then (key, text) entries or raw entry lines."""
    lines = ['msgid ""', 'msgstr ""', '"Language: %s\\n"' % code,
             '"Content-Type: text/plain; charset=UTF-8\\n"', '"X-Language-Name: %s\\n"' % name]
    if header_extra:
        lines.append(header_extra)
    for entry in entries:
        lines.append("")
        if isinstance(entry, str):
            lines.append(entry)
        else:
            lines += ['msgid "%s"' % entry[0], 'msgstr "%s"' % entry[1]]
    return "\n".join(lines) + "\n"


ENGLISH = [("ready", "Ready."), ("saved", "Saved: {path}")]
GERMAN = [("ready", "Bereit."), ("saved", "Gespeichert: {path}")]


class Catalogue:
    """A catalogue folder in a temporary folder."""

    def __init__(self, test, files, linguas="en de"):
        self.folder = tempfile.mkdtemp()
        test.addCleanup(shutil.rmtree, self.folder)
        with open(os.path.join(self.folder, "LINGUAS"), "w", encoding="utf-8") as handle:
            handle.write("# the order of the selector\n%s\n" % linguas)
        for name, text in files.items():
            with open(os.path.join(self.folder, name), "w", encoding="utf-8") as handle:
                handle.write(text)

    def compile(self):
        out = os.path.join(self.folder, "out", "texts.cpp")
        run = subprocess.run(
            [sys.executable, catalogue_po.__file__, "cpp", self.folder, "en", out],
            capture_output=True, text=True)
        return run, out


class GettextReadsTheTree(unittest.TestCase):
    def test_msgfmt_accepts_every_file(self):
        msgfmt = shutil.which("msgfmt")
        if msgfmt is None:
            self.skipTest("gettext's msgfmt is not installed")
        for name in sorted(os.listdir(LANGUAGES_DIR)):
            if name.endswith(".po"):
                with self.subTest(name):
                    run = subprocess.run([msgfmt, "--check-format", "--check-domain", "-o",
                                          os.devnull, os.path.join(LANGUAGES_DIR, name)],
                                         capture_output=True, text=True)
                    self.assertEqual((run.returncode, run.stderr), (0, ""))


class BrokenCatalogues(unittest.TestCase):
    CASES = [
        # name, files beside en.po, LINGUAS, the message expected
        ("a key missing", {"de.po": po_file("de", "Deutsch", GERMAN[:1])}, "en de",
         'de.po: error: the key "saved" of en.po (line 10) is missing'),
        ("a key that English lacks",
         {"de.po": po_file("de", "Deutsch", GERMAN + [("sved", "Gespeichert")])}, "en de",
         'de.po:13: error: the key "sved" is not in en.po'),
        ("a key given twice", {"de.po": po_file("de", "Deutsch", GERMAN + GERMAN[:1])}, "en de",
         'de.po:13: error: the key "ready" is given twice (first on line 7)'),
        ("a text marked fuzzy",
         {"de.po": po_file("de", "Deutsch", GERMAN[:1] + ['#, fuzzy\nmsgid "saved"\nmsgstr "G"'])},
         "en de", 'de.po:11: error: the text of "saved" is marked fuzzy'),
        ("an empty text", {"de.po": po_file("de", "Deutsch", [GERMAN[0], ("saved", "")])},
         "en de", 'de.po:10: error: the key "saved" has no text'),
        ("a context",
         {"de.po": po_file("de", "Deutsch",
                           GERMAN[:1] + ['msgctxt "x"\nmsgid "saved"\nmsgstr "G"'])},
         "en de", 'de.po:11: error: the key "saved" has msgctxt'),
        ("a plural form",
         {"de.po": po_file("de", "Deutsch", GERMAN[:1] + [
             'msgid "saved"\nmsgid_plural "saved"\nmsgstr[0] "G"\nmsgstr[1] "G"'])},
         "en de", 'de.po:10: error: the key "saved" has msgid_plural'),
        ("a file that LINGUAS does not list",
         {"de.po": po_file("de", "Deutsch", GERMAN), "fr.po": po_file("fr", "Fran\u00e7ais", [])},
         "en de", "LINGUAS: error: fr.po is not listed; add fr to the list"),
        ("a listed language without its file", {}, "en de", "de is listed, but"),
        ("a header naming another language", {"de.po": po_file("fr", "Deutsch", GERMAN)},
         "en de", "de.po:1: error: the header must name the language of the file: Language: de"),
        ("two languages of one name", {"de.po": po_file("de", "English", GERMAN)}, "en de",
         'de.po: error: X-Language-Name "English" is also the name of en'),
        ("no base language", {"de.po": po_file("de", "Deutsch", GERMAN)}, "de",
         "the base language en is not listed"),
    ]

    def test_the_build_stops_naming_the_fault(self):
        for name, files, linguas, message in self.CASES:
            with self.subTest(name):
                files = dict(files)
                if linguas != "de":
                    files["en.po"] = po_file("en", "English", ENGLISH)
                run, out = Catalogue(self, files, linguas).compile()
                self.assertEqual(run.returncode, 1)
                self.assertIn(message, run.stderr)
                self.assertFalse(os.path.exists(out))

    def test_a_sound_catalogue_compiles_in_the_order_of_linguas(self):
        files = {"en.po": po_file("en", "English", ENGLISH),
                 "de.po": po_file("de", "Deutsch", list(reversed(GERMAN)))}
        run, out = Catalogue(self, files, "de\nen").compile()
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        with open(out, encoding="utf-8") as handle:
            text = handle.read()
        self.assertLess(text.index('{"de", TEXTS_DE}'), text.index('{"en", TEXTS_EN}'))
        self.assertLess(text.index('{"saved", "Gespeichert: {path}"}'),
                        text.index('{"ready", "Bereit."}'))


class TextsReachTheSourceByteForByte(unittest.TestCase):
    TEXTS = ['quotes "and" a backslash \\ here', "two\n\nlines", "em dash \u2014 and \u2026",
             "\u00e9\u00e8 then digits 123", "tab\tand {placeholder}",
             "\u4e2d\u6587 and emoji \U0001f3b9"]

    def test_the_literal_holds_the_utf8_bytes(self):
        for text in self.TEXTS:
            with self.subTest(text):
                literal = catalogue_po.cpp_string(text)
                self.assertTrue(literal.isascii())
                self.assertEqual(codecs.escape_decode(literal[1:-1])[0], text.encode("utf-8"))

    def test_po_escapes_come_back_as_written(self):
        files = {"en.po": po_file("en", "English", [("a", 'say \\"hi\\"\\n\\\\'), ("b", "x")])}
        problems = catalogue_po.Problems()
        folder = Catalogue(self, files, "en").folder
        language = catalogue_po.read_language("en", os.path.join(folder, "en.po"), problems)
        self.assertEqual(problems.lines, [])
        self.assertEqual(language.texts[0][1], 'say "hi"\n\\')


class MisspeltKeysInCode(unittest.TestCase):
    # Each source names the misspelt key "redy" in one of the forms the check reads.
    CASES = [
        ("the window's tr", 'set_status(tr("redy"));'),
        ("tr with a language and values", 'catalogue::tr(language, "redy", {{"path", p}});'),
        ("one side of a choice", 'q(tr(done ? "ready" : "redy"));'),
        ("a wrapper's key argument", 'line.draw_count(0, total, language, "redy", true);'),
        ("a table of options", 'constexpr CommandOption O[] = {{"--x", true, "redy"}};'),
        ("a std::array of clean modes",
         'inline constexpr std::array<CleanMode, 1> M{{\n    {mode::A, "redy"},\n}};'),
        ("a single record", 'found.push_back(Reason{"redy", n});'),
        ("a function that returns one",
         'Manifest read(const fs::path& p) {\n  if (x) return {{}, "redy", {}};\n  return {};\n}'),
        ("a list of keys", 'constexpr std::string_view YES_NO_KEYS[] = {"ready", "redy"};'),
        ("a function named *_key", 'std::string_view reason_key(int n) {\n  return "redy";\n}'),
    ]
    SOUND = [
        ("placeholder names are no keys", 'tr("saved", {{"path", chosen}, {"count", 3}});'),
        ("a key made at run time", 'tr(language, "relation_" + std::string(kind));'),
        ("a struct's definition",
         "struct Reason {\n  std::string_view key;\n  int count = 0;\n};"),
        ("comments and other strings", '// tr("redy")\nconst char* s = "redy";'),
        ("a declaration", "std::string_view failure_reason_key(std::string_view message);"),
    ]

    def keys_of(self, source):
        return [key for key, _ in catalogue_po.keys_in_tokens(catalogue_po.tokens_of(source))]

    def test_each_form_is_read(self):
        for name, source in self.CASES:
            with self.subTest(name):
                self.assertIn("redy", self.keys_of(source))

    def test_no_other_text_counts_as_a_key(self):
        for name, source in self.SOUND:
            with self.subTest(name):
                self.assertNotIn("redy", self.keys_of(source))
                self.assertNotIn("path", self.keys_of(source))
                self.assertNotIn("relation_", self.keys_of(source))

    def test_the_check_names_file_line_and_key(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        source = os.path.join(folder, "status.cpp")
        with open(source, "w", encoding="utf-8") as handle:
            handle.write('void show() {\n  set_status(tr("ready"));\n'
                         '  set_status(tr("redy"));\n}\n')
        run = subprocess.run([sys.executable, catalogue_po.__file__, "keys-in-code",
                              LANGUAGES_DIR, "en", folder], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr,
                         '%s:3: error: the catalogue key "redy" is not in en.po\n' % source)


if __name__ == "__main__":
    unittest.main()
