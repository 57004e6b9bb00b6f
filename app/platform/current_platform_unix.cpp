// The platform of this build: unix.
#include "app/platform/file_manager.h"

namespace scanner_app::platform {

Platform current_platform() { return Platform::other; }

}  // namespace scanner_app::platform
