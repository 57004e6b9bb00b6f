// POSIX file systems compare paths as they stand.
#include "local_style_library/paths.h"

namespace local_style_library {
PathRule platform_path_rule() { return PathRule::posix; }
}  // namespace local_style_library
