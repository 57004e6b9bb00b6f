// The platform of this build: windows.
#include "app/platform/file_manager.h"

namespace app_logic::platform {

Platform current_platform() { return Platform::windows; }

}  // namespace app_logic::platform
