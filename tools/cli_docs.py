#!/usr/bin/env python3
"""The manual page and the bash, zsh and fish completions of pelmora-scan,
made from the program's own --help texts, so that they say what --help says.

    cli_docs.py PROGRAM TEMPLATE OUTPUT_DIR [FIELD=VALUE...]

runs PROGRAM --help and PROGRAM COMMAND --help for every command that the
first names, and writes into OUTPUT_DIR pelmora-scan.1 (TEMPLATE with its
@FIELD@s filled: those given, and SYNOPSIS, DESCRIPTION, NOTES, COMMANDS and
EXIT_STATUS from the help), pelmora-scan.bash, _pelmora-scan (zsh) and
pelmora-scan.fish. Fails when a help text has no command, or when an example
of TEMPLATE uses an option that its command's help does not name.

What it reads in a command's help, the layout every --help keeps:
  - the synopsis: the lines from "usage:" on, a line going on with "[";
    each "pelmora-scan WORDS..." names a command (index's subcommands too);
    an option there is "[--name]", "[--name VALUE]" or "--name VALUE";
  - a definition: a line of a term, two or more spaces and its text, the text
    going on in the lines indented at least as far; a term of options is
    "-x, --name VALUE" (VALUE a choice word for a single choice);
  - a VALUE's choices: "VALUE: a, b or c" in the option's text, a text that
    begins with such a list ("(default)" after a word is dropped), or
    "a|b|c" in place of VALUE;
  - a value or operand named FILE, OTHER or ..._FILE completes file names;
    FOLDER, DIR, ROOT or ..._PARENT folder names; a FILE|FOLDER operand both.
"""

import re
import subprocess
import sys
from dataclasses import dataclass, field

PROGRAM_NAME = "pelmora-scan"

LIST = r"[a-z_]+(?: \(default\))?(?:, [a-z_]+(?: \(default\))?)* or [a-z_]+(?: \(default\))?"
OPTION = r"--?[a-zA-Z0-9][a-zA-Z0-9-]*"
DEFINITION = re.compile(r"^( *)(\S+(?: \S+)*?)  +(\S.*)$")


@dataclass
class Option:
    names: list  # ["-j", "--jobs"]
    value: str = ""  # "N"; empty for a flag
    choices: list = field(default_factory=list)
    text: str = ""  # the help's text, joined into one line

    def value_kind(self):
        """'choices', 'file', 'dir' or '' (anything)."""
        if self.choices:
            return "choices"
        return operand_kind([self.value]) if self.value else ""


@dataclass
class Command:
    path: tuple  # ("index", "scan")
    synopses: list = field(default_factory=list)
    operands: list = field(default_factory=list)
    options: dict = field(default_factory=dict)  # "--json" -> Option

    def option_list(self):
        seen = []
        for option in self.options.values():
            if option not in seen:
                seen.append(option)
        return seen


def operand_kind(names):
    """'file', 'dir' or '' for the operands or the value `names`."""
    words = [w for name in names for w in name.rstrip(".").split("|")]
    files = any(w in ("FILE", "OTHER") or w.endswith("_FILE") for w in words)
    dirs = any(w in ("FOLDER", "DIR", "ROOT") or w.endswith(("_FOLDER", "_PARENT")) for w in words)
    if files:
        return "file"
    return "dir" if dirs else ""


def run_help(program, *args):
    result = subprocess.run([program, *args, "--help"], capture_output=True, text=True, check=True)
    return result.stdout


def split_help(text):
    """The synopses (a line going on with "[" joined to the one before), the
    body lines after them and the synopses' lines as they stand."""
    lines = text.rstrip("\n").split("\n")
    synopses, i = [], 0
    while i < len(lines) and (not synopses or lines[i].strip().startswith(("[", PROGRAM_NAME))):
        line = lines[i].strip()
        if not synopses:
            line = re.sub(r"^[Uu]sage: *", "", line)
        if line.startswith("[") and synopses:
            synopses[-1] += " " + line
        else:
            synopses.append(line)
        i += 1
    first = re.sub(r"^[Uu]sage: *", "", lines[0])
    cut = len(lines[0]) - len(first)
    shown = [first] + [line[cut:] for line in lines[1:i]]
    return synopses, lines[i:], shown


def indent_of(line):
    return len(line) - len(line.lstrip())


def definitions(body):
    """The body as blocks in order: ("text", [lines]) for prose and
    ("term", term, [text lines]) for a definition."""
    blocks = []
    i = 0
    while i < len(body):
        line = body[i]
        match = DEFINITION.match(line)
        if not line.strip():
            blocks.append(("blank",))
            i += 1
        elif match:
            indent = len(match.group(1))
            text = [match.group(3)]
            i += 1
            while i < len(body) and body[i].strip() and indent_of(body[i]) > indent:
                text.append(body[i].strip())
                i += 1
            blocks.append(("term", match.group(2), text))
        else:
            blocks.append(("text", [line.strip()]))
            i += 1
    return blocks


def choices_in(text, value):
    """The choices that `text`, an option's help, gives for `value`."""
    for pattern in (r"\b" + re.escape(value) + r": (" + LIST + r")", r"^(" + LIST + r")"):
        match = re.search(pattern, text)
        if match:
            return [re.sub(r" \(default\)", "", w) for w in re.split(r", | or ", match.group(1))]
    return []


def parse_option(term):
    """An Option from a term such as "-j, --jobs N" or "--fail-on problems"."""
    parts = term.split(", ")
    last = parts[-1].split(" ", 1)
    option = Option(names=parts[:-1] + [last[0]])
    if len(last) == 2:
        value = last[1]
        if "|" in value or value.islower():
            option.choices = value.split("|")
        option.value = value
    return option


def described_inside(lines, commands):
    """The texts of options that a definition's lines describe as
    "--name VALUE: text", for the commands that have them and no text yet."""
    texts, current = {}, None
    for line in lines:
        match = re.match(r"(--[a-z][a-z0-9-]*)(?: [A-Z_]+)?: (.*)", line)
        if match:
            current = match.group(1)
            texts[current] = match.group(2)
        elif current:
            texts[current] += " " + line
    for command in commands.values():
        for name, text in texts.items():
            if name in command.options and not command.options[name].text:
                command.options[name].text = text


def parse_command(program, path):
    """The commands that the help of `path` describes: itself, or its
    subcommands when its synopses name several."""
    text = run_help(program, *path)
    synopses, body, shown = split_help(text)
    commands = {}
    for synopsis in synopses:
        words = synopsis.split()
        assert words[0] == PROGRAM_NAME, synopsis
        at = 1
        while at < len(words) and re.fullmatch(r"[a-z]+", words[at]):
            at += 1
        command = commands.setdefault(tuple(words[1:at]), Command(tuple(words[1:at])))
        command.synopses.append(synopsis)
        rest = " ".join(words[at:])
        for name, value in re.findall(r"\[(" + OPTION + r")(?: ([^\]\s]+))?\]", rest):
            command.options.setdefault(name, parse_option(name + (" " + value if value else "")))
        for name, value in re.findall(r"(?<!\[)(--[a-z][a-z0-9-]*) ([^\s\[\]]+)", rest):
            command.options.setdefault(name, parse_option(name + " " + value))
        bare = re.sub(r"\[[^\]]*\]|" + OPTION + r"(?: [A-Z_]+)?", " ", rest)
        command.operands += [w for w in bare.split() if re.fullmatch(r"[A-Z_|.]+", w)]
    # The definitions of options give their texts, choices and short names;
    # those that the synopses do not name belong to every command of this help.
    for block in definitions(body):
        if block[0] == "term" and not re.match(OPTION, block[1]):
            described_inside(block[2], commands)
        if block[0] != "term" or not re.match(OPTION, block[1]):
            continue
        defined = parse_option(block[1])
        if not any(re.search("[a-z]", n) for n in defined.names):
            continue
        defined.text = " ".join(block[2])
        for command in commands.values():
            known = next((command.options[n] for n in defined.names if n in command.options), None)
            if known is None:
                known = Option(names=list(defined.names), value=defined.value,
                               choices=list(defined.choices))
            for name in defined.names:
                if name not in known.names:
                    known.names.insert(0, name)
                command.options[name] = known
            known.text = defined.text
            if known.value and not known.choices:
                known.choices = choices_in(known.text, known.value)
    for command in commands.values():
        for name in ("-h", "--help"):
            command.options.setdefault(name, Option(names=["-h", "--help"], text="show the help"))
        help_option = command.options["--help"]
        command.options["-h"] = command.options["--help"] = help_option
        help_option.names = ["-h", "--help"]
    return commands, shown, body


def parse_program(program):
    """The program's help split up: synopses, description, command list,
    notes and exit statuses; and every command of it."""
    text = run_help(program)
    synopses, body, _ = split_help(text)
    paragraphs = "\n".join(body).strip("\n").split("\n\n")
    description = paragraphs[0].split("\n")
    listed = [line.strip() for line in paragraphs[1].split("\n")[1:]]
    notes, exit_status = [], []
    for line in paragraphs[2].split("\n"):
        (exit_status if exit_status or line.startswith("Exit status:") else notes).append(line)
    if not listed or not exit_status:
        sys.exit("cli_docs.py: the help of %s names no command or no exit status" % program)
    commands, sections, about = {}, [], {}
    for entry in listed:
        name = entry.split()[1]
        parsed, command_synopses, command_body = parse_command(program, (name,))
        commands.update(parsed)
        sections.append((name, command_synopses, command_body))
        # What the command does: its help's first sentence, or its operands
        # when the help opens with definitions.
        blocks = [b for b in definitions(command_body) if b[0] != "blank"]
        lines = []
        for block in blocks:
            if block[0] != "text" or lines and block[1][0].startswith("Options:"):
                break
            lines += block[1]
        about[name] = summary(" ".join(lines)) if lines else entry.split()[2]
    return {
        "synopses": synopses,
        "description": description,
        "listed": listed,
        "notes": notes,
        "exit_status": exit_status,
        "commands": commands,
        "sections": sections,
        "about": about,
    }


# The manual page.


def roff(text):
    """`text` as roff: backslashes and hyphens escaped, a line that would
    start with a control character guarded."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def roff_syntax(text):
    """A synopsis or a term: commands and options bold, names of values
    italic."""
    out = []
    for token in re.split(r"(\s+|[\[\]|]|\.\.\.)", text):
        if re.fullmatch(OPTION + r"|" + PROGRAM_NAME + r"|[a-z]+", token):
            out.append("\\fB" + roff(token) + "\\fR")
        elif re.fullmatch(r"[A-Z][A-Z_]*", token):
            out.append("\\fI" + roff(token) + "\\fR")
        else:
            out.append(roff(token))
    return "".join(out)


def roff_body(body):
    """The body of a help text: prose as paragraphs, definitions as tagged
    paragraphs, a definition's "--option VALUE: ..." lines as paragraphs
    of their own."""
    out, state = [], "start"
    for block in definitions(body):
        if block[0] == "blank":
            state = "blank"
        elif block[0] == "text":
            if state != "text" or block[1][0].startswith("Exit status:"):
                out.append(".PP")
            out.append(roff(block[1][0]))
            state = "text"
        else:
            out.append(".TP")
            out.append(roff_syntax(block[1]))
            for line in block[2]:
                if re.match(OPTION + r"(?: [A-Z_]+)?:", line) and out[-1] != ".TP":
                    out.append(".IP")
                out.append(roff(line))
            state = "term"
    return out


def manual_page(program_help, template, given):
    synopsis = []
    for line in program_help["synopses"] + [PROGRAM_NAME + " " + e.split(" ", 1)[1]
                                            for e in program_help["listed"]]:
        synopsis += [".br", roff_syntax(line)]
    commands = []
    for name, synopses, body in program_help["sections"]:
        commands += [".SS " + roff(name), ".nf"]
        commands += [roff_syntax(line.rstrip()) for line in synopses]
        commands.append(".fi")
        commands += roff_body(body)
    fields = dict(given)
    fields.update({
        "SYNOPSIS": "\n".join(synopsis[1:]),
        "DESCRIPTION": "\n".join(roff(l) for l in program_help["description"]),
        "NOTES": "\n".join(roff(l) for l in program_help["notes"]),
        "COMMANDS": "\n".join(commands),
        "EXIT_STATUS": "\n".join(roff(re.sub("^Exit status: ", "", l))
                                  for l in program_help["exit_status"]),
    })
    return re.sub(r"@([A-Z_]+)@", lambda m: fields[m.group(1)], template)


def check_examples(template, commands):
    """Every option of an example (a line of the section EXAMPLES that runs
    the program) in `template` is one of its command's."""
    examples = template.split("\n.SH EXAMPLES\n", 1)[-1].split("\n.SH ", 1)[0]
    for line in examples.split("\n"):
        words = line.replace("\\-", "-").split()
        if words[:1] != [PROGRAM_NAME]:
            continue
        at = 1
        while at < len(words) and any(p[:at] == tuple(words[1:at + 1]) for p in commands):
            at += 1
        path = tuple(words[1:at])
        if path not in commands:
            sys.exit("cli_docs.py: an example runs an unknown command: " + line)
        for word in words[at:]:
            name = word.split("=")[0]
            if re.fullmatch(OPTION, name) and name not in commands[path].options:
                sys.exit("cli_docs.py: an example uses %s, which '%s --help' does not name: %s"
                         % (name, " ".join((PROGRAM_NAME,) + path), line))


# The completions.


def summary(text):
    """The first clause of an option's text, short enough for a menu."""
    text = text.replace(" (default)", "")
    text = re.split(r"[;:(]|\.(?:\s|$)| split by", text)[0].strip()
    return text if len(text) <= 56 else text[:55].rsplit(" ", 1)[0] + "\u2026"


def parents(commands):
    return sorted({c.path[:-1] for c in commands.values() if len(c.path) > 1})


def children(commands, parent):
    return [c.path[-1] for c in commands.values() if c.path[:-1] == parent]


def bash_words(words):
    return " ".join(words)


def bash_completion(help_):
    commands = help_["commands"]
    top = [e.split()[1] for e in help_["listed"]]
    lines = [
        "# bash completion for pelmora-scan; made from its --help by tools/cli_docs.py.",
        "_pelmora_scan() {",
        "  local cur prev words cword split",
        "  _init_completion -s || return",
        "  # The command: the first word, and a subcommand after a command that has some.",
        "  local command=${words[1]-}",
        "  if ((cword == 1)); then",
        '    COMPREPLY=($(compgen -W "%s -h --help --version" -- "$cur"))' % bash_words(top),
        "    return",
        "  fi",
        '  case "$command" in',
    ]
    for parent in parents(commands):
        name = " ".join(parent)
        lines += [
            '    "%s")' % name,
            "      if ((cword == 2)); then",
            '        COMPREPLY=($(compgen -W "%s -h --help" -- "$cur"))'
            % bash_words(children(commands, parent)),
            "        return",
            "      fi",
            '      command+=" ${words[2]}"',
            "      ;;",
        ]
    lines += [
        "  esac",
        "  # The value of the option before the cursor.",
        '  case "$command $prev" in',
    ]
    for command in commands.values():
        name = " ".join(command.path)
        for option in command.option_list():
            if not option.value:
                continue
            patterns = "|".join('"%s %s"' % (name, n) for n in option.names)
            kind = option.value_kind()
            if kind == "choices":
                action = 'COMPREPLY=($(compgen -W "%s" -- "$cur"))' % bash_words(option.choices)
            elif kind == "file":
                action = "_filedir"
            elif kind == "dir":
                action = "_filedir -d"
            else:
                action = ":"
            lines.append("    %s) %s; return ;;" % (patterns, action))
    lines += [
        "  esac",
        "  $split && return",
        '  if [[ $cur == -* ]]; then',
        "    local options",
        '    case "$command" in',
    ]
    for command in commands.values():
        names = [n for o in command.option_list() for n in o.names if n.startswith("--")]
        lines.append('      "%s") options="%s" ;;' % (" ".join(command.path), bash_words(names)))
    lines += [
        "    esac",
        '    COMPREPLY=($(compgen -W "$options" -- "$cur"))',
        "    return",
        "  fi",
        '  case "$command" in',
    ]
    for command in commands.values():
        kind = operand_kind(command.operands)
        action = {"file": "_filedir", "dir": "_filedir -d", "": ":"}[kind]
        lines.append('    "%s") %s ;;' % (" ".join(command.path), action))
    lines += ["  esac", "} &&", "  complete -F _pelmora_scan pelmora-scan", ""]
    return "\n".join(lines)


def zsh_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def zsh_description(text):
    return re.sub(r"([\[\]:\\])", r"\\\1", summary(text))


def zsh_arguments(command):
    arguments = []
    for option in command.option_list():
        exclusive = "(" + " ".join(option.names) + ")" if len(option.names) > 1 else ""
        names = []
        for name in option.names:
            if option.value:
                names.append(name + ("=" if name.startswith("--") else "+"))
            else:
                names.append(name)
        action = ""
        if option.value:
            kind = option.value_kind()
            action = ":" + option.value.lower() + ":" + {
                "choices": "(" + " ".join(option.choices) + ")",
                "file": "_files",
                "dir": "_files -/",
                "": " ",
            }[kind]
        for name in names:
            arguments.append(zsh_quote(exclusive + name + "[" + zsh_description(option.text) + "]"
                                   + action))
    kind = operand_kind(command.operands)
    if command.operands:
        action = {"file": "_files", "dir": "_files -/", "": " "}[kind]
        arguments.append(zsh_quote("*:" + command.operands[0].lower().rstrip(".") + ":" + action))
    return arguments


def zsh_completion(help_):
    commands = help_["commands"]
    lines = [
        "#compdef pelmora-scan",
        "# zsh completion for pelmora-scan; made from its --help by tools/cli_docs.py.",
        "",
        "_pelmora-scan() {",
        "  if ((CURRENT == 2)); then",
        "    local -a commands=(",
    ]
    for name, about in help_["about"].items():
        lines.append("      " + zsh_quote(name + ":" + zsh_description(about)))
    lines += [
        "    )",
        "    _describe -t commands 'pelmora-scan command' commands",
        "    compadd -- -h --help --version",
        "    return",
        "  fi",
        "  local command=$words[2]",
        "  shift words",
        "  ((CURRENT--))",
    ]
    for parent in parents(commands):
        lines += [
            "  if [[ $command == %s ]]; then" % " ".join(parent),
            "    if ((CURRENT == 2)); then",
            "      compadd -- %s -h --help" % " ".join(children(commands, parent)),
            "      return",
            "    fi",
            '    command+=" $words[2]"',
            "    shift words",
            "    ((CURRENT--))",
            "  fi",
        ]
    lines.append("  case $command in")
    for command in commands.values():
        lines.append("    %s)" % zsh_quote(" ".join(command.path)))
        lines.append("      _arguments -S \\")
        lines += ["        %s \\" % argument for argument in zsh_arguments(command)]
        lines[-1] = lines[-1][:-2]
        lines.append("      ;;")
    lines += ["  esac", "}", "", '_pelmora-scan "$@"', ""]
    return "\n".join(lines)


def fish_quote(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def fish_completion(help_):
    commands = help_["commands"]
    lines = [
        "# fish completion for pelmora-scan; made from its --help by tools/cli_docs.py.",
        "",
        "# The command being written: its first word, and its subcommand after a",
        "# command that has some.",
        "function __pelmora_scan_command",
        "    set -l words (commandline -opc)",
        "    set -l command $words[2]",
        "    if contains -- \"$command\" %s; and set -q words[3]" % " ".join(
            " ".join(p) for p in parents(commands)),
        "        set command \"$command $words[3]\"",
        "    end",
        "    echo $command",
        "end",
        "",
        "complete -c pelmora-scan -f",
        "complete -c pelmora-scan -n 'test -z (__pelmora_scan_command)' -s h -l help"
        " -d 'show the help'",
        "complete -c pelmora-scan -n 'test -z (__pelmora_scan_command)' -l version"
        " -d 'show the version'",
    ]
    for name, about in help_["about"].items():
        lines.append("complete -c pelmora-scan -n 'test -z (__pelmora_scan_command)' -a %s -d %s"
                     % (name, fish_quote(about)))
    for parent in parents(commands):
        condition = fish_quote("test (__pelmora_scan_command) = " + " ".join(parent))
        for child in children(commands, parent):
            lines.append("complete -c pelmora-scan -n %s -a %s" % (condition, child))
    for command in commands.values():
        condition = "\"test (__pelmora_scan_command) = '%s'\"" % " ".join(command.path)
        kind = operand_kind(command.operands)
        if kind == "file":
            lines.append("complete -c pelmora-scan -n %s -F" % condition)
        elif kind == "dir":
            lines.append("complete -c pelmora-scan -n %s -a '(__fish_complete_directories)'"
                         % condition)
        for option in command.option_list():
            names = " ".join(("-s " + n[1:]) if not n.startswith("--") else ("-l " + n[2:])
                             for n in option.names)
            completion = "complete -c pelmora-scan -n %s %s" % (condition, names)
            kind = option.value_kind()
            if kind == "choices":
                # Each choice described by what it is, not by the option's text.
                what = option.value.lower() if option.value.isupper() else option.names[-1][2:]
                values = " ".join(c + "\\t" + what for c in option.choices)
                completion += " -x -a " + fish_quote(values)
            elif kind == "file":
                completion += " -r -F"
            elif kind == "dir":
                completion += " -x -a '(__fish_complete_directories)'"
            elif option.value:
                completion += " -x"
            lines.append(completion + " -d " + fish_quote(summary(option.text)))
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) < 4 or not all("=" in a for a in argv[4:]):
        sys.exit(__doc__)
    program, template_path, output = argv[1:4]
    given = dict(a.split("=", 1) for a in argv[4:])
    help_ = parse_program(program)
    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    check_examples(template, help_["commands"])
    files = {
        "pelmora-scan.1": manual_page(help_, template, given),
        "pelmora-scan.bash": bash_completion(help_),
        "_pelmora-scan": zsh_completion(help_),
        "pelmora-scan.fish": fish_completion(help_),
    }
    for name, text in files.items():
        with open(output + "/" + name, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main(sys.argv)
