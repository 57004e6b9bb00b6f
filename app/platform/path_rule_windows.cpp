// Windows compares paths without regard to letter case, with both separators equal.
#include "app/platform/path_rules.h"

namespace scanner_app::platform {

PathRule platform_path_rule() { return PathRule::windows; }

}  // namespace scanner_app::platform
