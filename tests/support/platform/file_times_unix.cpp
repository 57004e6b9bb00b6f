// File times on POSIX: utimensat, to the nanosecond.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "support/file_times.h"

namespace fixtures {

// Sets a file's modification time from a nanosecond count and reports a step of 1 ns.
std::int64_t file_time_step_ns() { return 1; }

void set_modification_time(const std::filesystem::path& path, std::int64_t ns) {
  // The first entry leaves the access time alone. The second splits the count: 1500000000 becomes
  // 1 s and 500000000 ns.
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(ns / 1000000000), ns % 1000000000}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw std::filesystem::filesystem_error("cannot set file time", path,
                                            std::error_code(errno, std::generic_category()));
}

void set_modification_seconds(const std::filesystem::path& path, std::int64_t seconds) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw std::filesystem::filesystem_error("cannot set file time", path,
                                            std::error_code(errno, std::generic_category()));
}

}  // namespace fixtures
