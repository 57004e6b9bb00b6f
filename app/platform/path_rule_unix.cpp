// Other desktops and macOS compare paths exactly.
#include "app/platform/path_rules.h"

namespace scanner_app::platform {

PathRule platform_path_rule() { return PathRule::exact; }

}  // namespace scanner_app::platform
