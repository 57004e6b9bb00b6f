// The folders of the window's small actions.
#include "app/logic/window_folders.h"

#include <filesystem>
#include <system_error>

#include "local_style_library/paths.h"

namespace app_logic {

namespace fs = std::filesystem;
using local_style_library::path_from_text;
using local_style_library::path_text;

std::string folder_to_show(std::string_view scan_root, std::string_view selected_path) {
  if (!selected_path.empty()) {
    const fs::path path = path_from_text(selected_path);
    std::error_code error;
    // With the error code overload, a failed status query gives false instead of throwing, and the
    // scan root is returned.
    if (fs::exists(path, error)) {
      const bool is_folder = fs::is_directory(path, error);
      return path_text(is_folder ? path : path.parent_path());
    }
  }
  return std::string(scan_root);
}

std::string scan_folder_dialog_start(std::string_view scan_root, std::string_view home) {
  return std::string(!scan_root.empty() ? scan_root : home);
}

std::string destination_dialog_start(std::string_view scan_root) {
  fs::path folder = path_from_text(scan_root);
  // "/media/usb/Styles/" names the same folder as "/media/usb/Styles".
  if (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
  // After the step above, this one goes up to the containing folder: "/media/usb/Styles/" becomes
  // "/media/usb/Styles", then "/media/usb". A bare root such as "/" has no relative part, so both
  // steps leave it alone.
  if (folder.has_relative_path()) folder = folder.parent_path();
  return path_text(folder);
}

}  // namespace app_logic
