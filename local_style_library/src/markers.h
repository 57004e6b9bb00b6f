// Section markers and quality: decoding of marker payloads, canonical section
// names, the structure record derived from them, and the quality rating.
// Pure functions; any thread may call them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "local_style_library/value.h"

namespace local_style_library {

// The payload as UTF-8 text: strict UTF-8 when it is valid, else strict
// Windows-1252 (which fails on 0x81, 0x8D, 0x8F, 0x90 and 0x9D), else
// ISO-8859-1. NUL and space characters are removed from both ends. Never fails.
std::string _decode_text(std::span<const std::uint8_t> payload);
std::string _decode_text(std::string_view payload);

// The words of a decoded marker text: lower-cased, runs of characters other
// than a-z and 0-9 turned into one space, trimmed: "SInt" and "SINT " give
// "sint", "Intro-A" gives "intro a".
std::string _marker_words(std::string_view text);

// The canonical section name of a decoded marker text: its words mapped
// through the alias table; texts that begin with "intro", "main", "fill",
// "break" or "ending" are kept; anything else gives the empty text.
std::string _canonical_marker(std::string_view text);

// A fresh structure record: intro [0,0,0], main [0,0,0,0], fill [0,0,0,0],
// ending [0,0,0], break 0.
Value _empty_structure();

// Sets in `structure` the flag that one canonical marker text names, if any.
void _apply_marker(Value& structure, std::string_view marker);

// The structure record of an ordered list of canonical marker texts.
template <class Range>
Value _structure_from_markers(const Range& markers) {
  Value structure = _empty_structure();
  for (const auto& marker : markers) _apply_marker(structure, std::string_view(marker));
  return structure;
}

// (quality status, structure score) of a structure record: a status of
// vocabulary.h's `status`. Also takes records
// read back from JSON: a list counts its set entries; a section key that holds
// anything other than a list counts 1 when the value is set, else 0; a missing
// key or a structure that is not a record counts 0.
std::pair<std::string, std::int64_t> _quality_status(const Value& structure, bool has_casm,
                                                     std::int64_t note_count);

}  // namespace local_style_library
