// macOS paths compare exactly, like those of other desktops.
#include "app/platform/path_rules.h"

namespace scanner_app::platform {

PathRule platform_path_rule() { return PathRule::exact; }

}  // namespace scanner_app::platform
