// Running out of file descriptors on purpose, for the tests of what a scan
// does then. POSIX only; meant for a child process (run_with_deadline), whose
// limit goes with it.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fixtures {

// Leaves `spare` file descriptors free for the rest of the process: its soft
// limit becomes the lowest free descriptor plus `spare`.
inline void limit_descriptors(int spare) {
  const int lowest_free = ::open("/dev/null", O_RDONLY);
  ::close(lowest_free);
  struct rlimit limit {};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(lowest_free + spare);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace fixtures
