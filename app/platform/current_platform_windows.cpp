// The platform of this build: windows.
#include "app/platform/file_manager.h"

namespace scanner_app::platform {

Platform current_platform() { return Platform::windows; }

}  // namespace scanner_app::platform
