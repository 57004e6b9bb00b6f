#!/usr/bin/env python3
"""Writes the case and width tables of the library from the Unicode Character
Database.

    unicode_case_tables.py UCD_DIR OUT_FILE

Reads UnicodeData.txt, SpecialCasing.txt, CaseFolding.txt,
DerivedCoreProperties.txt and EastAsianWidth.txt from UCD_DIR (Debian's
unicode-data puts them in /usr/share/unicode) and writes a C++ fragment with
six sorted tables:

- LOWER_MAPPINGS: the full lower-case mapping of every code point that has
  one (the unconditional entries of SpecialCasing.txt, else the simple mapping
  of UnicodeData.txt); the language-specific and context entries are left out,
  Final_Sigma is applied by the code;
- FOLDINGS: the full case folding (status C and F of CaseFolding.txt);
- CASED_RANGES and CASE_IGNORABLE_RANGES: the two properties that decide
  Final_Sigma;
- WIDE_RANGES: the code points that a terminal shows two columns wide, East
  Asian Wide and Fullwidth (emoji with emoji presentation among them);
- ZERO_WIDTH_RANGES: those it shows in no column of their own, the nonspacing
  and enclosing marks and the default ignorable code points.

Every build, for any platform, generates the same tables, so lower-casing and
case folding give the same results everywhere.
"""

import os
import sys


def code_points(field):
    return [int(part, 16) for part in field.split()]


def data_lines(path):
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def read_lower(ucd):
    lower = {}
    for fields in data_lines(os.path.join(ucd, "UnicodeData.txt")):
        if fields[13]:
            lower[int(fields[0], 16)] = [int(fields[13], 16)]
    for fields in data_lines(os.path.join(ucd, "SpecialCasing.txt")):
        # Entries with a condition (a context or a language) have a fifth field.
        if len(fields) > 4 and fields[4]:
            continue
        cp = int(fields[0], 16)
        full = code_points(fields[1])
        if full != [cp]:
            lower[cp] = full
    return lower


def read_folding(ucd):
    folding = {}
    for fields in data_lines(os.path.join(ucd, "CaseFolding.txt")):
        if fields[1] in ("C", "F"):
            folding[int(fields[0], 16)] = code_points(fields[2])
    return folding


def read_property_ranges(ucd, name):
    ranges = []
    for fields in data_lines(os.path.join(ucd, "DerivedCoreProperties.txt")):
        if fields[1] != name:
            continue
        bounds = fields[0].split("..")
        first = int(bounds[0], 16)
        last = int(bounds[-1], 16)
        if ranges and ranges[-1][1] + 1 == first:
            ranges[-1][1] = last
        else:
            ranges.append([first, last])
    ranges.sort()
    return ranges


def merged(code_point_list):
    """Sorted ranges [first, last] that cover exactly the given code points."""
    ranges = []
    for cp in sorted(set(code_point_list)):
        if ranges and ranges[-1][1] + 1 == cp:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp])
    return ranges


def field_ranges(path, wanted):
    """The code points of the lines of `path` whose second field is in `wanted`."""
    points = []
    for fields in data_lines(path):
        if fields[1] in wanted:
            bounds = fields[0].split("..")
            points.extend(range(int(bounds[0], 16), int(bounds[-1], 16) + 1))
    return points


def read_wide(ucd):
    return merged(field_ranges(os.path.join(ucd, "EastAsianWidth.txt"), {"W", "F"}))


def read_zero_width(ucd):
    marks = [int(fields[0], 16)
             for fields in data_lines(os.path.join(ucd, "UnicodeData.txt"))
             if fields[2] in ("Mn", "Me")]
    ignorable = field_ranges(os.path.join(ucd, "DerivedCoreProperties.txt"),
                             {"Default_Ignorable_Code_Point"})
    return merged(marks + ignorable)


def mapping_table(name, mapping):
    lines = [f"constexpr CaseMapping {name}[] = {{"]
    for cp in sorted(mapping):
        target = mapping[cp] + [0] * (3 - len(mapping[cp]))
        if len(mapping[cp]) > 3:
            raise SystemExit(f"U+{cp:04X} maps to more than three code points")
        lines.append(f"    {{0x{cp:X}, {{0x{target[0]:X}, 0x{target[1]:X}, 0x{target[2]:X}}}}},")
    lines.append("};")
    return "\n".join(lines)


def range_table(name, ranges):
    lines = [f"constexpr CodePointRange {name}[] = {{"]
    for first, last in ranges:
        lines.append(f"    {{0x{first:X}, 0x{last:X}}},")
    lines.append("};")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: unicode_case_tables.py UCD_DIR OUT_FILE")
    ucd, out = sys.argv[1], sys.argv[2]
    version = "unknown"
    with open(os.path.join(ucd, "DerivedCoreProperties.txt"), encoding="utf-8") as handle:
        first = handle.readline().strip()
        if first.startswith("# DerivedCoreProperties-"):
            version = first[len("# DerivedCoreProperties-"):].removesuffix(".txt")
    parts = [
        "// Generated by tools/unicode_case_tables.py from the Unicode Character",
        f"// Database {version}; do not edit.",
        f'constexpr const char* UNICODE_VERSION = "{version}";',
        mapping_table("LOWER_MAPPINGS", read_lower(ucd)),
        mapping_table("FOLDINGS", read_folding(ucd)),
        range_table("CASED_RANGES", read_property_ranges(ucd, "Cased")),
        range_table("CASE_IGNORABLE_RANGES", read_property_ranges(ucd, "Case_Ignorable")),
        range_table("WIDE_RANGES", read_wide(ucd)),
        range_table("ZERO_WIDTH_RANGES", read_zero_width(ucd)),
    ]
    text = "\n".join(parts) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    temporary = out + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="\n") as handle:
        handle.write(text)
    os.replace(temporary, out)


if __name__ == "__main__":
    main()
