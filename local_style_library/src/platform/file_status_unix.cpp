// Status and resolution on POSIX: stat, realpath through std::filesystem, and
// for a path past PATH_MAX a piece at a time.
#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "file_status.h"
#include "platform/posix_paths.h"

namespace local_style_library::platform {

namespace fs = std::filesystem;

FileStatus file_status(const fs::path& path) {
  struct stat status {};
  if (stat_path(path, status) != 0)
    throw fs::filesystem_error("cannot read file status", path,
                               std::error_code(errno, std::generic_category()));
  return {S_ISREG(status.st_mode), static_cast<std::uintmax_t>(status.st_size)};
}

}  // namespace local_style_library::platform

namespace local_style_library {

namespace fs = std::filesystem;

fs::path resolved_path(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  if (!error) return canonical;
  if (error != std::errc::filename_too_long)
    throw fs::filesystem_error("cannot resolve", path, error);
  // Too long to resolve at once: the first part is resolved, the rest, which
  // the walk reaches through real folders only, is taken as it stands.
  const fs::path absolute = fs::absolute(path).lexically_normal();
  const std::string& text = absolute.native();
  std::size_t cut = text.rfind('/', PATH_MAX / 2);
  if (cut == std::string::npos || cut == 0)
    throw fs::filesystem_error("cannot resolve", path, error);
  struct stat status {};
  if (platform::stat_path(absolute, status) != 0)
    throw fs::filesystem_error("cannot resolve", path,
                               std::error_code(errno, std::generic_category()));
  return fs::canonical(text.substr(0, cut)) / text.substr(cut + 1);
}

}  // namespace local_style_library

namespace local_style_library::platform {

fs::path resolved_folder_of(const fs::path& path) {
  return resolved_path(fs::absolute(path).parent_path());
}

}  // namespace local_style_library::platform
