// Text helpers shared by the library and the application.
#pragma once

#include <string>
#include <string_view>

namespace local_style_library {

// `text` (UTF-8) lower-cased with the full Unicode default lower-case mapping,
// independent of any locale: U+0130 becomes "i" followed by U+0307, U+212A
// becomes "k". Bytes that are not valid UTF-8 are kept as they are.
std::string lower_case(std::string_view text);

}  // namespace local_style_library
