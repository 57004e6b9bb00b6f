// The platform of this build: macos.
#include "app/platform/file_manager.h"

namespace app_logic::platform {

Platform current_platform() { return Platform::macos; }

}  // namespace app_logic::platform
