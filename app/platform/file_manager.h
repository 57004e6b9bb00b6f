// The window's only per-OS choice: which program shows a folder in the
// platform's file manager. Qt-free; the rule takes the platform as an argument
// so that every branch can be tested on any machine.
#pragma once

#include <string_view>

namespace scanner_app::platform {

enum class Platform { windows, macos, other };

// "explorer" on Windows, "open" on macOS, "xdg-open" on every other platform.
// The program is started with the folder as its one argument.
std::string_view file_manager_program(Platform platform);

// The platform this program was built for.
Platform current_platform();

}  // namespace scanner_app::platform
