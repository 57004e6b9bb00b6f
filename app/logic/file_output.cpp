// Byte-exact file writing.
#include "app/logic/file_output.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "app/platform/final_path.h"
#include "local_style_library/durable_file.h"
#include "local_style_library/paths.h"

namespace app_logic {

void throw_file_error(const std::filesystem::path& path) {
  throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(),
                          local_style_library::path_text(path));
}

namespace {

// What `produce` hands over, written into `path` itself, for a target that
// is no regular file (a device such as /dev/stdout, a FIFO).
void write_in_place(const std::filesystem::path& path,
                    const std::function<void(const FileWriter& write)>& produce) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw_file_error(path);
  produce([&](std::string_view piece) {
    errno = 0;
    if (!out.write(piece.data(), static_cast<std::streamsize>(piece.size())))
      throw_file_error(path);
  });
  errno = 0;
  out.close();
  if (!out) throw_file_error(path);
}

}  // namespace

void write_file_stream(const std::filesystem::path& path,
                       const std::function<void(const FileWriter& write)>& produce) {
  // A link is followed to its end, dangling or not, and stays a link.
  const std::filesystem::path target = platform::final_path(path);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(target, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    write_in_place(target, produce);
    return;
  }
  try {
    local_style_library::platform::replace_file_durably(
        target, [&](const local_style_library::platform::ContentWriter& write) { produce(write); });
  } catch (const std::filesystem::filesystem_error& e) {
    throw std::system_error(e.code(), local_style_library::path_text(path));
  }
}

void write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
  write_file_stream(path, [bytes](const FileWriter& write) { write(bytes); });
}

}  // namespace app_logic
