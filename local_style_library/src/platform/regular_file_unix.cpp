// RegularFile on POSIX: open with O_NONBLOCK, so that a FIFO or a device never
// holds up the open, then fstat of the opened descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "local_style_library/errors.h"
#include "local_style_library/regular_file.h"

namespace local_style_library {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

}  // namespace

// A constructor that throws never gets its destructor run, so each failure after the open closes
// the descriptor itself; handle_ is set only once the file is accepted.
RegularFile::RegularFile(const std::filesystem::path& path) : path_(path) {
  int descriptor = -1;
  do {
    // O_NOCTTY keeps a terminal from becoming the process's controlling terminal before the type
    // check refuses it.
    descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) fail("cannot open file", path, errno);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(descriptor);
    fail("cannot read file status", path, error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    throw StyleScanError(msg::NOT_A_REGULAR_FILE);
  }
  handle_ = descriptor;
  size_ = static_cast<std::uintmax_t>(status.st_size);
}

RegularFile::~RegularFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

// Returns what one read call gives, which may be less than room; with room above zero, 0 means the
// end of the file. Only an interruption by a signal is retried.
std::size_t RegularFile::read(std::uint8_t* into, std::size_t room) {
  for (;;) {
    const ::ssize_t got = ::read(static_cast<int>(handle_), into, room);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) fail("cannot read file", path_, errno);
  }
}

std::int64_t modification_time_ns(const std::filesystem::path& path) {
  const std::filesystem::file_time_type time = std::filesystem::last_write_time(path);
  // The file clock's epoch need not be 1970, so the time is converted first: 1.5 s after 1970
  // gives 1500000000.
  const auto since_epoch = std::chrono::file_clock::to_sys(time).time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
}

}  // namespace local_style_library
