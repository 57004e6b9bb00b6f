// Windows ignores letter case and takes "/" as "\" in paths.
#include "local_style_library/paths.h"

namespace local_style_library {
PathRule platform_path_rule() { return PathRule::windows; }
}  // namespace local_style_library
