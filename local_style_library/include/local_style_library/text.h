// Text helpers shared by the library and the application. Lower-casing and
// case folding come from tables generated from the Unicode Character Database
// at build time, so every platform maps text alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace local_style_library {

// `text` (UTF-8) lower-cased with the full Unicode default lower-case mapping,
// independent of any locale: U+0130 becomes "i" followed by U+0307, U+212A
// becomes "k". Bytes that are not valid UTF-8 are kept as they are.
std::string lower_case(std::string_view text);

// `text` (UTF-8) with the full Unicode case folding (the default one, without
// the Turkic rules): two texts that differ only in letter case fold to the
// same text ("STRASSE" and "straße" both to "strasse"). Bytes that are not
// valid UTF-8 are kept as they are.
std::string fold_case(std::string_view text);

// The version of the Unicode Character Database the tables were made from.
std::string_view unicode_version();

// `text` with every byte that does not belong to a well-formed UTF-8 sequence
// (a stray continuation byte, a cut-off or overlong sequence, a surrogate, a
// value above U+10FFFF) replaced by U+FFFD, one for each such byte, as the
// JSON writer does: for names of files that are not UTF-8 in texts that must be.
std::string valid_utf8_text(std::string_view text);

// `text` as a terminal may show it without taking any of it for a command:
// every C0 control, DEL and C1 control (U+0080 to U+009F), and every byte
// that belongs to no well-formed UTF-8 sequence, is written as "\xHH" for
// each of its bytes (ESC as "\x1b", U+0085 as "\xc2\x85"), and a backslash,
// unless it is the path separator, as "\\", so that the escapes cannot be
// mistaken for a name's own text. Everything else stays as it is.
std::string terminal_safe_text(std::string_view text, bool backslash_is_separator);

// The columns that the UTF-8 text `text` takes on a terminal: two for an East
// Asian wide or fullwidth character (CJK, most emoji), none for a combining
// mark or a default ignorable code point (a variation selector, a zero-width
// joiner), one for every other code point and for every byte that belongs to
// no well-formed UTF-8 sequence.
std::int64_t display_width(std::string_view text);

}  // namespace local_style_library
