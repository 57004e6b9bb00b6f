#!/usr/bin/env python3
"""The message catalogue's gettext files: checked, compiled into C++, and the
catalogue keys that the code names checked against them.

    catalogue_po.py cpp LANGUAGES_DIR BASE OUT_FILE
    catalogue_po.py keys-in-code LANGUAGES_DIR BASE SOURCE_OR_FOLDER...

LANGUAGES_DIR holds LINGUAS, the language codes in the order of the window's
language selector, and one CODE.po per language: a monolingual gettext
catalogue whose msgid is the catalogue key and whose msgstr is the text in that
language. Its header names the language (Language: CODE) and the name that the
language selector shows for it (X-Language-Name). BASE (en, the language that
every lookup falls back to) is the file that every other matches key for key.

`cpp` writes the C++ source that defines TEXT and LANGUAGE_NAMES
(app/logic/catalogue.h), every text byte for byte as its file holds it, in the
order of LINGUAS and of each file. It fails, naming the file, the line and the
key, on a key that a file lacks or that BASE lacks, a key given twice, a text
that is empty or marked fuzzy, a .po file that LINGUAS does not list or a
listed language without one, and on the gettext forms that the catalogue does
not use (contexts, plural forms).

`keys-in-code` reads the C++ sources (every .cpp and .h below a folder) for
the keys they name as literals:
the key argument of every lookup (KEY_ARGUMENTS), the key field of the tables
of texts (KEY_FIELDS), the lists named *_KEYS and the literals that a function
named *_key returns. It fails naming each key (file and line) that BASE lacks.
"""

import os
import re
import sys

KEY_SHAPE = re.compile(r"[a-z][a-z0-9_]*\Z")
CODE_SHAPE = re.compile(r"[a-z]{2,3}(_[A-Z]{2})?\Z")


class Problems:
    """Collects every problem found, so that one run reports them all."""

    def __init__(self):
        self.lines = []

    def add(self, path, line, text):
        where = path if line is None else "%s:%d" % (path, line)
        self.lines.append("%s: error: %s" % (where, text))

    def exit_if_any(self):
        if self.lines:
            sys.stderr.write("\n".join(self.lines) + "\n")
            sys.exit(1)


# --- Reading a .po file -------------------------------------------------------

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "a": "\a", "b": "\b",
           "f": "\f", "v": "\v"}


def unquote(token, path, line, problems):
    """The text of one quoted PO string, its C escapes resolved."""
    if len(token) < 2 or token[0] != '"' or token[-1] != '"':
        problems.add(path, line, "a string must stand in double quotes: %s" % token)
        return ""
    body, text, i = token[1:-1], [], 0
    while i < len(body):
        c = body[i]
        if c == '"':
            problems.add(path, line, "a double quote inside a string must be written \\\"")
            return ""
        if c != "\\":
            text.append(c)
            i += 1
            continue
        if i + 1 >= len(body) or body[i + 1] not in ESCAPES:
            problems.add(path, line, "unknown escape in %s" % token)
            return ""
        text.append(ESCAPES[body[i + 1]])
        i += 2
    return "".join(text)


class Entry:
    def __init__(self, line):
        self.line = line  # the line of its msgid
        self.fields = {}  # keyword -> text
        self.flags = set()


def read_entries(path, problems):
    """The entries of a .po file, its obsolete (#~) entries left out."""
    try:
        with open(path, encoding="utf-8", newline="") as handle:
            lines = handle.read().split("\n")
    except UnicodeDecodeError as error:
        problems.add(path, None, "not UTF-8: %s" % error)
        return []
    entries, current, keyword, flags = [], None, None, set()
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\r").strip()
        if not line or line.startswith("#~"):
            continue
        if line.startswith("#,"):
            flags |= {flag.strip() for flag in line[2:].split(",") if flag.strip()}
            continue
        if line.startswith("#"):
            continue
        match = re.match(r"(msgctxt|msgid_plural|msgid|msgstr(?:\[\d+\])?)\s+(\".*)\Z", line)
        if match:
            keyword = match.group(1)
            if keyword in ("msgctxt", "msgid") and (current is None or "msgstr" in current.fields
                                                    or keyword in current.fields):
                current = Entry(number)
                current.flags, flags = flags, set()
                entries.append(current)
            if current is None or keyword in current.fields:
                problems.add(path, number, "%s out of place" % keyword)
                keyword = None
                continue
            if keyword == "msgid":
                current.line = number
            current.fields[keyword] = unquote(match.group(2), path, number, problems)
        elif line.startswith('"') and current is not None and keyword is not None:
            current.fields[keyword] += unquote(line, path, number, problems)
        else:
            problems.add(path, number, "not a line of a gettext .po file: %s" % line)
    return entries


class Language:
    def __init__(self, code, path):
        self.code = code
        self.path = path
        self.name = None
        self.texts = []  # (key, text, line) in file order
        self.lines = {}  # key -> line


def read_language(code, path, problems):
    language = Language(code, path)
    entries = read_entries(path, problems)
    if not entries or entries[0].fields.get("msgid") != "":
        problems.add(path, None, 'the file must begin with the header entry (msgid "")')
        return language
    header = {}
    for field in entries[0].fields.get("msgstr", "").split("\n"):
        if ":" in field:
            name, value = field.split(":", 1)
            header[name.strip()] = value.strip()
    line = entries[0].line
    if header.get("Language") != code:
        problems.add(path, line, "the header must name the language of the file: Language: %s"
                     % code)
    if "charset=UTF-8" not in header.get("Content-Type", ""):
        problems.add(path, line, "the header must say Content-Type: text/plain; charset=UTF-8")
    language.name = header.get("X-Language-Name", "")
    if not language.name:
        problems.add(path, line, "the header must give the language's own name in "
                     "X-Language-Name, as the language selector shows it")
    for entry in entries[1:]:
        key = entry.fields.get("msgid")
        where = entry.line
        if key is None:
            problems.add(path, where, "an entry without msgid")
            continue
        for keyword in entry.fields:
            if keyword not in ("msgid", "msgstr"):
                problems.add(path, where, 'the key "%s" has %s, which the catalogue does not use'
                             % (key, keyword))
        if not KEY_SHAPE.match(key):
            problems.add(path, where, 'the key "%s" is not lower case with underscores' % key)
        text = entry.fields.get("msgstr", "")
        if "fuzzy" in entry.flags:
            problems.add(path, where, 'the text of "%s" is marked fuzzy: check it and remove the '
                         "mark" % key)
        if not text:
            problems.add(path, where, 'the key "%s" has no text' % key)
        if key in language.lines:
            problems.add(path, where, 'the key "%s" is given twice (first on line %d)'
                         % (key, language.lines[key]))
            continue
        language.lines[key] = where
        language.texts.append((key, text, where))
    return language


def read_linguas(folder, problems):
    path = os.path.join(folder, "LINGUAS")
    codes = []
    try:
        with open(path, encoding="utf-8") as handle:
            for number, line in enumerate(handle, 1):
                for code in line.split("#", 1)[0].split():
                    if not CODE_SHAPE.match(code):
                        problems.add(path, number, "not a language code: %s" % code)
                    elif code in codes:
                        problems.add(path, number, "%s is listed twice" % code)
                    else:
                        codes.append(code)
    except OSError as error:
        problems.add(path, None, str(error))
    return codes, path


def read_catalogue(folder, base, problems):
    """Every language of LINGUAS, checked against the base language."""
    codes, linguas = read_linguas(folder, problems)
    for name in sorted(os.listdir(folder)):
        if name.endswith(".po") and name[:-3] not in codes:
            problems.add(linguas, None, "%s is not listed; add %s to the list" % (name, name[:-3]))
    languages = []
    for code in codes:
        path = os.path.join(folder, code + ".po")
        if not os.path.isfile(path):
            problems.add(linguas, None, "%s is listed, but %s is missing" % (code, path))
            continue
        languages.append(read_language(code, path, problems))
    by_code = {language.code: language for language in languages}
    if base not in by_code:
        problems.add(linguas, None, "the base language %s is not listed" % base)
        return languages
    base_language = by_code[base]
    names = {}
    for language in languages:
        if language.name in names:
            problems.add(language.path, None, 'X-Language-Name "%s" is also the name of %s'
                         % (language.name, names[language.name]))
        names[language.name] = language.code
        if language is base_language:
            continue
        for key, _, line in base_language.texts:
            if key not in language.lines:
                problems.add(language.path, None, 'the key "%s" of %s.po (line %d) is missing'
                             % (key, base, line))
        for key, _, line in language.texts:
            if key not in base_language.lines:
                problems.add(language.path, line, 'the key "%s" is not in %s.po' % (key, base))
    return languages


# --- Writing C++ ------------------------------------------------------------------


def cpp_string(text):
    """A C++ string literal of the UTF-8 bytes of `text`: printable ASCII as
    itself, every other byte as an octal escape, so no compiler's idea of the
    source character set can change a byte."""
    out = ['"']
    for byte in text.encode("utf-8"):
        if byte in (0x22, 0x5C):
            out.append("\\" + chr(byte))
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            out.append("\\%03o" % byte)
    out.append('"')
    return "".join(out)


def table_name(code):
    return "TEXTS_" + code.upper()


def write_cpp(languages, base, folder, out_path):
    lines = [
        "// Generated from %s by tools/catalogue_po.py: edit the .po files"
        % os.path.relpath(folder, os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
        "// there, not this file. The catalogue's texts, compiled in: one table per",
        "// language, in the order of LINGUAS.",
        "#include <span>",
        "#include <string_view>",
        "",
        '#include "app/logic/catalogue.h"',
        "",
        "namespace app_logic::catalogue {",
        "namespace {",
        "",
    ]
    for language in languages:
        lines.append("// %s.po" % language.code)
        lines.append("constexpr Entry %s[] = {" % table_name(language.code))
        for key, text, _ in language.texts:
            lines.append("    {%s, %s}," % (cpp_string(key), cpp_string(text)))
        lines += ["};", ""]
    lines.append("constexpr LanguageTable TABLES[] = {")
    for language in languages:
        lines.append("    {%s, %s}," % (cpp_string(language.code), table_name(language.code)))
    lines += ["};", "", "constexpr LanguageName NAMES[] = {"]
    for language in languages:
        lines.append("    {%s, %s}," % (cpp_string(language.code), cpp_string(language.name)))
    lines += [
        "};",
        "",
        "constexpr bool has_language(std::string_view code) {",
        "  for (const LanguageName& language : NAMES)",
        "    if (language.code == code) return true;",
        "  return false;",
        "}",
        "",
        "}  // namespace",
        "",
        "static_assert(FALLBACK_LANGUAGE == %s," % cpp_string(base),
        '              "the texts are checked against the fallback language");',
        "static_assert(has_language(START_LANGUAGE), \"the start language has no .po file\");",
        "",
        "constinit const std::span<const LanguageTable> TEXT = TABLES;",
        "constinit const std::span<const LanguageName> LANGUAGE_NAMES = NAMES;",
        "",
        "}  // namespace app_logic::catalogue",
        "",
    ]
    text = "\n".join(lines)
    try:
        with open(out_path, encoding="utf-8", newline="") as handle:
            if handle.read() == text:
                return  # unchanged: nothing that includes it rebuilds
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
    with open(out_path, "w", encoding="utf-8", newline="") as handle:
        handle.write(text)


# --- Keys named in code -------------------------------------------------------

# The functions that take a catalogue key, with the position of the key among
# their arguments. `tr` takes it first in the window (tr(key, values)) and
# second everywhere else (tr(language, key, values)).
KEY_ARGUMENTS = {
    "tr": "tr",
    "find_text": 1,
    "copy_result_text": 1,
    "draw_count": 3,
    "problem": 0,
}

# The types that hold a catalogue key, with the position of the key among
# their fields: read in their initialisers (TYPE{...}, TYPE NAME[] = {...},
# std::array<TYPE, N> NAME{...}) and in the return {...} of a function that
# returns one.
KEY_FIELDS = {
    "CleanMode": 1,
    "CommandOption": 2,
    "FilterRule": 0,
    "Manifest": 1,
    "MessageReason": 1,
    "PhaseMessage": 0,
    "Reason": 0,
    "TableColumn": 0,
}

TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?:[^"\\\n]|\\.)*")
  | (?P<char>(?:u8|[uUL])?'(?:[^'\\\n]|\\.)*')
  | (?P<id>[A-Za-z_]\w*)
  | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<punct>::|->|.)
""", re.S | re.X)


def tokens_of(source):
    """(kind, text, line) of every token; adjacent string literals joined,
    a string's text being its contents (escapes left as written)."""
    tokens, line = [], 1
    for match in TOKEN.finditer(source):
        kind = match.lastgroup if match.lastgroup != "delim" else "raw"
        text = match.group(kind)
        if kind in ("space", "comment"):
            pass
        elif kind == "string":
            body = text[text.index('"') + 1:-1]
            if tokens and tokens[-1][0] == "string":
                tokens[-1] = ("string", tokens[-1][1] + body, tokens[-1][2])
            else:
                tokens.append(("string", body, line))
        elif kind == "raw":
            tokens.append(("rawstring", text, line))
        else:
            tokens.append((kind, text, line))
        line += text.count("\n")
    return tokens


OPEN = {"(": ")", "[": "]", "{": "}"}


def closing(tokens, i):
    """The index of the bracket that closes the one at tokens[i]."""
    depth = 0
    for j in range(i, len(tokens)):
        if tokens[j][0] == "punct" and tokens[j][1] in OPEN:
            depth += 1
        elif tokens[j][0] == "punct" and tokens[j][1] in OPEN.values():
            depth -= 1
            if depth == 0:
                return j
    return len(tokens) - 1


def top_level(tokens, start, end):
    """The positions in tokens[start:end] that stand outside every bracket
    opened there (the brackets themselves left out)."""
    depth = 0
    for j in range(start, end):
        kind, text, _ = tokens[j]
        if kind == "punct" and text in OPEN:
            depth += 1
        elif kind == "punct" and text in OPEN.values():
            depth -= 1
        elif depth == 0:
            yield j


def split_top(tokens, start, end):
    """The comma-separated parts of tokens[start:end], as (start, end) pairs."""
    parts, begin = [], start
    for j in top_level(tokens, start, end):
        if tokens[j][0] == "punct" and tokens[j][1] == ",":
            parts.append((begin, j))
            begin = j + 1
    if begin < end:
        parts.append((begin, end))
    return parts


def literal_keys(tokens, start, end):
    """The string literals of tokens[start:end] outside any bracket, but not
    one joined to another text with + (the start of a key made at run time)."""
    keys = []
    for j in top_level(tokens, start, end):
        kind, text, line = tokens[j]
        joined = (j > start and tokens[j - 1][1] == "+") or (
            j + 1 < end and tokens[j + 1][1] == "+")
        if kind == "string" and not joined:
            keys.append((text, line))
    return keys


def key_argument(tokens, parts, how):
    if how == "tr":
        # tr(language, key, ...) unless the second argument is the values.
        if len(parts) >= 2 and tokens[parts[1][0]][1] != "{":
            return parts[1]
        return parts[0] if parts else None
    return parts[how] if how < len(parts) else None


def initialiser_after(tokens, i):
    """For a type name at tokens[i], the brace that opens what it initialises
    (TYPE{...}, TYPE NAME{...}, TYPE NAME[] = {...}, std::array<TYPE, N> NAME{...})
    and whether that is a list of them; None when there is none."""
    j = i + 1
    is_list = False
    if j < len(tokens) and tokens[j][1] == "," and i >= 2 and tokens[i - 1][1] == "<" and \
            tokens[i - 2][1] == "array":
        while j < len(tokens) and tokens[j][1] != ">":
            j += 1
        j += 1
        is_list = True
    if j < len(tokens) and tokens[j][1] == "{":
        return j, is_list
    if j < len(tokens) and tokens[j][0] == "id":
        j += 1
        if j < len(tokens) and tokens[j][1] == "[":
            j = closing(tokens, j) + 1
            is_list = True
        if j < len(tokens) and tokens[j][1] == "=":
            j += 1
        if j < len(tokens) and tokens[j][1] == "{":
            return j, is_list
    return None


def function_body(tokens, name):
    """For a function's name at tokens[name], the span of its body; None for a
    declaration or a call."""
    if name + 1 >= len(tokens) or tokens[name + 1][1] != "(":
        return None
    j = closing(tokens, name + 1) + 1
    while j < len(tokens) and tokens[j][0] == "id":  # const, override, noexcept
        j += 1
    if j >= len(tokens) or tokens[j][1] != "{":
        return None
    return j, closing(tokens, j)


def returned_braces(tokens, i):
    """For a type name at tokens[i] that a function returns, the braces of its
    return {...} statements."""
    if i + 1 >= len(tokens) or tokens[i + 1][0] != "id":
        return []
    body = function_body(tokens, i + 1)
    if body is None:
        return []
    return [(k + 1, closing(tokens, k + 1) + 1) for k in range(*body)
            if tokens[k][1] == "return" and tokens[k + 1][1] == "{"]


def keys_in_tokens(tokens):
    found = []
    for i, (kind, text, _) in enumerate(tokens):
        if kind != "id":
            continue
        following = tokens[i + 1][1] if i + 1 < len(tokens) else ""
        if text in KEY_ARGUMENTS and following == "(":
            close = closing(tokens, i + 1)
            argument = key_argument(tokens, split_top(tokens, i + 2, close), KEY_ARGUMENTS[text])
            if argument:
                found += literal_keys(tokens, *argument)
        elif text in KEY_FIELDS:
            opened = initialiser_after(tokens, i)
            if opened is not None:
                brace, is_list = opened
                close = closing(tokens, brace)
                elements = [(brace, close + 1)] if not is_list else split_top(tokens, brace + 1,
                                                                              close)
            else:
                elements, is_list = returned_braces(tokens, i), False
            for start, end in elements:
                # std::array's initialiser may wrap its list in one more brace.
                if is_list and end - start > 1 and tokens[start][1] == "{" and \
                        tokens[start + 1][1] == "{":
                    elements += split_top(tokens, start + 1, closing(tokens, start))
                    continue
                if tokens[start][1] != "{":
                    continue
                fields = split_top(tokens, start + 1, closing(tokens, start))
                if KEY_FIELDS[text] < len(fields):
                    found += literal_keys(tokens, *fields[KEY_FIELDS[text]])
        elif text.endswith("_KEYS"):
            opened = initialiser_after(tokens, i - 1)
            if opened is not None:
                brace = opened[0]
                inner = brace + 1 if tokens[brace + 1][1] == "{" else brace
                found += literal_keys(tokens, inner + 1, closing(tokens, inner))
        elif text.endswith("_key") and following == "(":
            # A function named *_key: the literals it returns are keys.
            body = function_body(tokens, i)
            if body is None:
                continue
            for k in range(*body):
                if tokens[k][1] == "return":
                    end = k
                    while end < body[1] and tokens[end][1] != ";":
                        end += 1
                    found += [(t[1], t[2]) for t in tokens[k + 1:end] if t[0] == "string"]
    return found


def source_files(paths):
    """The C++ files among `paths`, a folder standing for every .cpp and .h below it."""
    for path in paths:
        if not os.path.isdir(path):
            yield path
            continue
        for folder, folders, names in os.walk(path):
            folders.sort()
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(folder, name)


def check_keys_in_code(languages, base, paths, problems):
    """The number of keys named and of files read."""
    base_keys = next((set(l.lines) for l in languages if l.code == base), set())
    named = files = 0
    for source in source_files(paths):
        files += 1
        with open(source, encoding="utf-8") as handle:
            for key, line in keys_in_tokens(tokens_of(handle.read())):
                named += 1
                if key not in base_keys:
                    problems.add(source, line, 'the catalogue key "%s" is not in %s.po'
                                 % (key, base))
    return named, files


def main(argv):
    if len(argv) < 4 or argv[1] not in ("cpp", "keys-in-code"):
        sys.stderr.write(__doc__)
        return 2
    command, folder, base = argv[1], argv[2], argv[3]
    problems = Problems()
    languages = read_catalogue(folder, base, problems)
    problems.exit_if_any()
    if command == "cpp":
        if len(argv) != 5:
            sys.stderr.write(__doc__)
            return 2
        write_cpp(languages, base, folder, argv[4])
        return 0
    named, files = check_keys_in_code(languages, base, argv[4:], problems)
    problems.exit_if_any()
    print("%d catalogue keys named in %d files, each in %s.po" % (named, files, base))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
