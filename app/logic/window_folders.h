// The folders that the window's small actions use: which folder the file
// manager shows, and where the folder dialogs start. Qt-free; window thread.
#pragma once

#include <string>
#include <string_view>

namespace app_logic {

// The folder to show in the file manager: the parent folder of `selected_path`
// (the selected row's `path`, "" when no row is selected) when that names a
// file that exists, the path itself when it names an existing folder, else
// `scan_root`. "" when that is empty too. Reads file status only.
std::string folder_to_show(std::string_view scan_root, std::string_view selected_path);

// Where the scan folder dialog starts: `scan_root` when one is chosen, else
// `home` (the user's home folder).
std::string scan_folder_dialog_start(std::string_view scan_root, std::string_view home);

// Where the clean-library destination dialog starts: the folder that holds
// `scan_root`; a drive or file-system root is its own start. Touches nothing.
std::string destination_dialog_start(std::string_view scan_root);

}  // namespace app_logic
