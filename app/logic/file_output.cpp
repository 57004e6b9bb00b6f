// Byte-exact file writing.
#include "app/logic/file_output.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "local_style_library/paths.h"

namespace app_logic {

void throw_file_error(const std::filesystem::path& path) {
  throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(),
                          local_style_library::path_text(path));
}

void write_file_stream(const std::filesystem::path& path,
                       const std::function<void(const FileWriter& write)>& produce) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw_file_error(path);
  try {
    produce([&](std::string_view piece) {
      errno = 0;
      if (!out.write(piece.data(), static_cast<std::streamsize>(piece.size())))
        throw_file_error(path);
    });
    errno = 0;
    out.close();
    if (!out) throw_file_error(path);
  } catch (...) {
    // A file cut short (a full disk) must not stay behind looking like a
    // whole one; a device or FIFO that was named as the file stays.
    out.close();
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ignored))) {
      std::filesystem::remove(path, ignored);
    }
    throw;
  }
}

void write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
  write_file_stream(path, [bytes](const FileWriter& write) { write(bytes); });
}

}  // namespace app_logic
