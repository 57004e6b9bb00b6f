// The platform of this build: unix.
#include "app/platform/file_manager.h"

namespace app_logic::platform {

Platform current_platform() { return Platform::other; }

}  // namespace app_logic::platform
