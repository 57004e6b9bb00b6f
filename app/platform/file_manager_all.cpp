// The file-manager program for each platform.
#include "app/platform/file_manager.h"

namespace scanner_app::platform {

std::string_view file_manager_program(Platform platform) {
  switch (platform) {
    case Platform::windows:
      return "explorer";
    case Platform::macos:
      return "open";
    case Platform::other:
      break;
  }
  return "xdg-open";
}

}  // namespace scanner_app::platform
