// A file's size and time stamp on POSIX: one stat, where the analysis's calls take
// three (type, size, time), each resolving the whole path again; the time in
// whole nanoseconds, as modification_time_ns gives it.
#include <sys/stat.h>

#include "file_stamp.h"
#include "file_time.h"

namespace local_style_library::platform {

std::optional<FileStamp> regular_file_stamp(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  FileStamp stamp;
  stamp.size = static_cast<std::uintmax_t>(status.st_size);
  stamp.mtime_ns = nanoseconds_since_1970(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  return stamp;
}

}  // namespace local_style_library::platform
