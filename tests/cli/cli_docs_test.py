#!/usr/bin/env python3
"""pelmora-scan's manual page and shell completions (tools/cli_docs.py)
against the program's --help: every option that a help names is in the
page's section of its command and completes in bash and fish; the choices of
an option complete as the program takes them; groff reads the page without a
warning and zsh reads its completion.

    cli_docs_test.py PROGRAM DOCS_DIR
"""

import os
import re
import subprocess
import sys
import unittest

PROGRAM = DOCS = None
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
COMMANDS = ["analyze", "index", "scan", "clean", "verify", "compare", "sections"]
INDEX_COMMANDS = ["scan", "summary", "searchable", "merge"]
LANGUAGES = ["nl", "en", "de", "fr", "es", "it", "pt"]


def help_of(*command):
    return subprocess.run([PROGRAM, *command, "--help"], capture_output=True, text=True,
                          check=True).stdout


def options_named(text):
    """Every long option that a help text names, in prose or not."""
    return set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", text))


def bash_complete(words):
    """What the bash completion offers for `words`, the last being the word
    at the cursor; "=" is a word of its own, as bash splits it."""
    script = (
        'source %s; source "$1"; shift\n'
        'COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE=$LINE; COMP_POINT=${#COMP_LINE}\n'
        '_pelmora_scan pelmora-scan "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"\n'
        'printf "%%s\\n" "${COMPREPLY[@]}"\n' % BASH_COMPLETION)
    result = subprocess.run(["bash", "--norc", "-c", script, "bash",
                             os.path.join(DOCS, "pelmora-scan.bash"), *words],
                            capture_output=True, text=True, check=True,
                            env=dict(os.environ, LINE=" ".join(words).replace(" = ", "=")))
    return set(filter(None, result.stdout.split("\n")))


def fish_complete(line):
    """What the fish completion offers at the end of `line`, without the
    descriptions."""
    result = subprocess.run(["fish", "--no-config", "-c",
                             "source $argv[1]; complete -C $argv[2]",
                             os.path.join(DOCS, "pelmora-scan.fish"), line],
                            capture_output=True, text=True, check=True)
    return {entry.split("\t")[0] for entry in result.stdout.split("\n") if entry}


def page_section(command):
    """The roff text of the manual page's section of `command`."""
    with open(os.path.join(DOCS, "pelmora-scan.1"), encoding="utf-8") as f:
        page = f.read()
    match = re.search(r"^\.SS %s\n(.*?)(?=^\.S[SH] )" % command, page, re.M | re.S)
    return match.group(1) if match else ""


class EveryOptionOfTheHelp(unittest.TestCase):
    def test_every_command_of_the_help_is_in_the_page_and_completes(self):
        listed = re.findall(r"^  pelmora-scan ([a-z]+)", help_of(), re.M)
        self.assertEqual(listed, COMMANDS)
        self.assertTrue(set(COMMANDS) <= bash_complete(["pelmora-scan", ""]))
        self.assertTrue(set(COMMANDS) <= fish_complete("pelmora-scan "))
        for command in COMMANDS:
            self.assertTrue(page_section(command), command)

    def test_every_option_is_in_its_commands_section_and_completes(self):
        for command in COMMANDS:
            with self.subTest(command=command):
                named = options_named(help_of(command))
                self.assertTrue(named)
                section = page_section(command).replace("\\-", "-")
                self.assertEqual({o for o in named if o not in section}, set())
                paths = [[command, sub] for sub in INDEX_COMMANDS] if command == "index" \
                    else [[command]]
                bash, fish = set(), set()
                for path in paths:
                    operand = [] if command == "index" else ["x"]
                    bash |= bash_complete(["pelmora-scan", *path, *operand, "--"])
                    fish |= fish_complete(" ".join(["pelmora-scan", *path, *operand, "--"]))
                self.assertEqual(named - bash, set(), "bash")
                self.assertEqual(named - fish, set(), "fish")


class ChoicesComplete(unittest.TestCase):
    CASES = [
        ("the kinds of --list", ["scan", "x", "--list", ""],
         ["all", "complete", "limited", "bad", "duplicates", "variants", "usable"]),
        ("the modes, after --mode=", ["clean", "a", "b", "--mode", "=", ""],
         ["complete", "complete_limited", "limited"]),
        ("the languages", ["scan", "x", "--language", ""], LANGUAGES),
        ("the languages of sections", ["sections", "x", "--language", ""], LANGUAGES),
        ("what scan fails on", ["scan", "x", "--fail-on", ""], ["bad", "duplicates", "any"]),
        ("what sections fails on", ["sections", "x", "--fail-on", ""], ["problems"]),
        ("index's commands", ["index", ""], INDEX_COMMANDS + ["-h", "--help"]),
        ("no choice for a number", ["scan", "x", "--jobs", ""], []),
    ]

    def test_bash(self):
        for name, words, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(bash_complete(["pelmora-scan", *words]), set(expected))

    def test_fish(self):
        for name, words, expected in self.CASES:
            with self.subTest(name):
                line = " ".join(["pelmora-scan", *words]).replace(" = ", "=")
                got = fish_complete(line)
                if line.endswith("="):
                    got = {g.split("=", 1)[1] for g in got}
                if name == "index's commands":
                    expected = INDEX_COMMANDS
                self.assertEqual(got, set(expected))


class IndexCommandsHaveTheirOwnOptions(unittest.TestCase):
    def test_bash_and_fish(self):
        for complete in (bash_complete, lambda words: fish_complete(" ".join(words))):
            scan = complete(["pelmora-scan", "index", "scan", "x", "--"])
            summary = complete(["pelmora-scan", "index", "summary", "--"])
            self.assertTrue({"--index", "--reuse", "--wait", "--help"} <= scan, scan)
            self.assertIn("--index", summary)
            self.assertEqual(summary & {"--reuse", "--wait"}, set())


class FilesRead(unittest.TestCase):
    def test_groff_reads_the_page_without_a_warning(self):
        result = subprocess.run(["groff", "-man", "-ww", "-z", "-t",
                                 os.path.join(DOCS, "pelmora-scan.1")],
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_zsh_reads_its_completion(self):
        result = subprocess.run(["zsh", "-n", os.path.join(DOCS, "_pelmora-scan")],
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))


if __name__ == "__main__":
    PROGRAM, DOCS = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
