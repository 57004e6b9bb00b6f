// POSIX systems take paths in their calls as they are, up to PATH_MAX bytes;
// longer ones are opened a piece at a time.
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "local_style_library/long_paths.h"
#include "platform/posix_paths.h"

namespace local_style_library {

std::filesystem::path platform_call_path(const std::filesystem::path& path) { return path; }

namespace platform {

int open_at(int folder, const char* name, int flags) {
  int descriptor = -1;
  do {
    descriptor = ::openat(folder, name, flags);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

namespace {

// The folder that holds the last name of `text` opened as a descriptor,
// pieces of the path at most PATH_MAX / 2 bytes each, and that name in `name`;
// AT_FDCWD for a path without folders. -1 with errno set on failure.
int open_parent_by_pieces(const std::string& text, std::string& name) {
  const std::size_t last = text.find_last_of('/');
  if (last == std::string::npos) {
    name = text;
    return AT_FDCWD;
  }
  name = text.substr(last + 1);
  const std::string folders = text.substr(0, last + 1);
  int current = AT_FDCWD;
  std::size_t start = 0;
  if (folders.front() == '/') {
    current = open_at(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) return -1;
    start = 1;
  }
  while (start < folders.size()) {
    std::size_t end = folders.find('/', start);
    // As many whole names as fit in one piece.
    for (std::size_t next = end; next != std::string::npos && next - start < PATH_MAX / 2;
         next = folders.find('/', next + 1)) {
      end = next;
    }
    const std::string piece = folders.substr(start, end - start);
    const int next = open_at(current, piece.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    if (current != AT_FDCWD) ::close(current);
    if (next < 0) {
      errno = error;
      return -1;
    }
    current = next;
    start = end + 1;
  }
  return current;
}

}  // namespace

int open_path(const std::filesystem::path& path, int flags) {
  const int descriptor = open_at(AT_FDCWD, path.c_str(), flags);
  if (descriptor >= 0 || errno != ENAMETOOLONG) return descriptor;
  std::string name;
  const int folder = open_parent_by_pieces(path.native(), name);
  if (folder == -1) return -1;
  const int opened = open_at(folder, name.c_str(), flags);
  const int error = errno;
  if (folder != AT_FDCWD) ::close(folder);
  errno = error;
  return opened;
}

int stat_path(const std::filesystem::path& path, struct stat& status) {
  if (::stat(path.c_str(), &status) == 0) return 0;
  if (errno != ENAMETOOLONG) return -1;
  std::string name;
  const int folder = open_parent_by_pieces(path.native(), name);
  if (folder == -1) return -1;
  const int result = ::fstatat(folder, name.c_str(), &status, 0);
  const int error = errno;
  if (folder != AT_FDCWD) ::close(folder);
  errno = error;
  return result;
}

}  // namespace platform
}  // namespace local_style_library
