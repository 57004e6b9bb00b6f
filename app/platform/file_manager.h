// The window's only per-OS choices: which program shows a folder in the
// platform's file manager, and how the file manager is asked to show one file
// selected. Qt-free; the rules take the platform as an argument so that every
// branch can be tested on any machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app_logic::platform {

enum class Platform { windows, macos, other };

// "explorer" on Windows, "open" on macOS, "xdg-open" on every other platform.
// The program is started with the folder as its one argument.
std::string_view file_manager_program(Platform platform);

// The platform this program was built for.
Platform current_platform();

// One child process: a program and its arguments.
struct Launch {
  std::string program;
  std::vector<std::string> arguments;

  bool operator==(const Launch&) const = default;
};

// The child processes that show `file` (an absolute path in the platform's
// form) selected in its folder, to be tried in order: each one but the last
// is waited for, and the next is started when it cannot start or ends in a
// failure; the last is started and not watched.
// - Windows: explorer /select, FILE.
// - macOS: open -R FILE.
// - other: the freedesktop FileManager1 ShowItems call over D-Bus (dbus-send,
//   with the file's URI), then xdg-open on the file's folder.
std::vector<Launch> show_file_launches(Platform platform, const std::string& file);

// The file: URI of an absolute POSIX path: every byte but the unreserved
// characters and "/" percent-encoded, so commas and spaces cannot split a
// D-Bus argument list.
std::string file_uri(std::string_view path);

}  // namespace app_logic::platform
