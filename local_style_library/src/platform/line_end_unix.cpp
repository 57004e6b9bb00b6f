// Text files end their lines with LF on this platform.
#include "local_style_library/json_text.h"

namespace local_style_library {
LineEnd platform_line_end() { return LineEnd::lf; }
}  // namespace local_style_library
