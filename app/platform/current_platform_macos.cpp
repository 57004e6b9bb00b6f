// The platform of this build: macos.
#include "app/platform/file_manager.h"

namespace scanner_app::platform {

Platform current_platform() { return Platform::macos; }

}  // namespace scanner_app::platform
