// The file-manager programs and calls of each platform.
#include "app/platform/file_manager.h"

namespace app_logic::platform {

// Turns a platform value into the program names and argument lists for opening a folder or
// pointing at one file; nothing is started here, as the caller receives plain data to run. For
// platforms other than Windows and macOS, the file's path goes through the URI encoder for the
// D-Bus attempt, while the fallback gets only its folder. Both switches leave that case to the
// code after them.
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

std::string file_uri(std::string_view path) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    // Where char is signed, a byte from 0x80 up would be negative and the shift below would index
    // before HEX; as unsigned, 0xC3 gives "%C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += HEX[byte >> 4];
      uri += HEX[byte & 0x0F];
    }
  }
  return uri;
}

std::vector<Launch> show_file_launches(Platform platform, const std::string& file) {
  switch (platform) {
    case Platform::windows:
      // Two arguments, as Explorer reads them: "/select," then the path.
      return {{"explorer", {"/select,", file}}};
    case Platform::macos:
      return {{"open", {"-R", file}}};
    case Platform::other:
      break;
  }
  const std::size_t slash = file.find_last_of('/');
  // "/x/a.sty" gives "/x"; a file directly under the root, with its slash at 0, keeps that slash
  // and gives "/" instead of an empty text.
  const std::string folder =
      slash == std::string::npos ? std::string(".") : file.substr(0, slash == 0 ? 1 : slash);
  return {
      {"dbus-send",
       {"--session", "--print-reply", "--reply-timeout=3000", "--dest=org.freedesktop.FileManager1",
        "--type=method_call", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1.ShowItems", "array:string:" + file_uri(file), "string:"}},
      {"xdg-open", {folder}},
  };
}

}  // namespace app_logic::platform
