// File times through stat and utimensat, to the nanosecond.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "app/platform/file_times.h"

namespace app_logic::platform {

// Reads both times of the source in one stat call and writes them to the target in one utimensat
// call, turning errno into an exception that names the path concerned.
void copy_file_times(const std::filesystem::path& source, const std::filesystem::path& target) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0)
    throw std::filesystem::filesystem_error("cannot read file times", source,
                                            std::error_code(errno, std::generic_category()));
  // utimensat takes the access time first, then the modification time.
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  // Flag 0 follows a symbolic link, as stat does above.
  if (::utimensat(AT_FDCWD, target.c_str(), times, 0) != 0)
    throw std::filesystem::filesystem_error("cannot set file times", target,
                                            std::error_code(errno, std::generic_category()));
}

}  // namespace app_logic::platform
