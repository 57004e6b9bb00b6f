// RegularFile on POSIX: open with O_NONBLOCK, so that a FIFO or a device never
// holds up the open, then fstat of the opened descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "file_time.h"
#include "local_style_library/errors.h"
#include "local_style_library/regular_file.h"
#include "platform/posix_paths.h"

namespace local_style_library {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

constexpr int READ_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The failure of an open of `name` in `folder` without following links: a
// link there is no regular file; anything else is the system's error.
[[noreturn]] void fail_no_link(int folder, const char* name, const std::filesystem::path& path,
                               int error) {
  struct stat status {};
  if ((error == ELOOP || error == ENOTDIR) &&
      ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
    if (folder != AT_FDCWD) ::close(folder);
    throw StyleScanError(msg::NOT_A_REGULAR_FILE);
  }
  if (folder != AT_FDCWD) ::close(folder);
  fail("cannot open file", path, error);
}

}  // namespace

RegularFile::RegularFile(const std::filesystem::path& path) : path_(path) {
  const int descriptor = platform::open_path(path, READ_FLAGS);
  if (descriptor < 0) fail("cannot open file", path, errno);
  adopt(descriptor);
}

RegularFile::RegularFile(const std::filesystem::path& path, LastNameNoLink) : path_(path) {
  const int descriptor = platform::open_at(AT_FDCWD, path.c_str(), READ_FLAGS | O_NOFOLLOW);
  if (descriptor < 0) fail_no_link(AT_FDCWD, path.c_str(), path, errno);
  adopt(descriptor);
}

RegularFile::RegularFile(const std::filesystem::path& folder, const std::filesystem::path& relative)
    : path_(folder / relative) {
  int current = platform::open_at(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (current < 0) fail("cannot open folder", folder, errno);
  std::vector<std::string> names;
  for (const std::filesystem::path& part : relative) names.push_back(part.native());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    if (names[i] == ".." || names[i] == "/" || names[i].empty()) {
      ::close(current);
      fail("cannot open file", path_, ENOENT);
    }
    const int next =
        platform::open_at(current, names[i].c_str(),
                          (last ? READ_FLAGS : O_RDONLY | O_DIRECTORY | O_CLOEXEC) | O_NOFOLLOW);
    if (next < 0) fail_no_link(current, names[i].c_str(), path_, errno);
    ::close(current);
    current = next;
  }
  if (names.empty()) {
    ::close(current);
    throw StyleScanError(msg::NOT_A_REGULAR_FILE);
  }
  adopt(current);
}

void RegularFile::adopt(std::intptr_t handle) {
  const int descriptor = static_cast<int>(handle);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const int error = errno;
    ::close(descriptor);
    fail("cannot read file status", path_, error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    throw StyleScanError(msg::NOT_A_REGULAR_FILE);
  }
  handle_ = descriptor;
  size_ = static_cast<std::uintmax_t>(status.st_size);
  modification_time_ns_ = nanoseconds_since_1970(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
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
  struct stat status {};
  if (platform::stat_path(path, status) != 0) fail("cannot read file status", path, errno);
  return nanoseconds_since_1970(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
}

}  // namespace local_style_library
