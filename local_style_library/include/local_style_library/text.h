// Text helpers shared by the library and the application.
#pragma once

#include <string>
#include <string_view>

namespace local_style_library {

// `text` (UTF-8) lower-cased with the full Unicode default lower-case mapping,
// independent of any locale: U+0130 becomes "i" followed by U+0307, U+212A
// becomes "k". Bytes that are not valid UTF-8 are kept as they are.
std::string lower_case(std::string_view text);

// `text` with every byte that does not belong to a well-formed UTF-8 sequence
// (a stray continuation byte, a cut-off or overlong sequence, a surrogate, a
// value above U+10FFFF) replaced by U+FFFD, one for each such byte, as the
// JSON writer does: for names of files that are not UTF-8 in texts that must be.
std::string valid_utf8_text(std::string_view text);

}  // namespace local_style_library
