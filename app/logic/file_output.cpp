// Byte-exact file writing.
#include "app/logic/file_output.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "local_style_library/paths.h"

namespace scanner_app {

void write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const auto fail = [&path](bool created) {
    const int code = errno != 0 ? errno : EIO;
    // A file cut short (a full disk) must not stay behind looking like a whole one.
    if (created) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
    throw std::system_error(code, std::generic_category(), local_style_library::path_text(path));
  };
  if (!out) fail(false);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) fail(true);
}

}  // namespace scanner_app
