// Text files end their lines with CR LF on Windows.
#include "local_style_library/json_text.h"

namespace local_style_library {
LineEnd platform_line_end() { return LineEnd::crlf; }
}  // namespace local_style_library
