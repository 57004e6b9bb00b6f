// Durable replacement of a file on POSIX systems: write, fsync, rename, fsync
// of the folder.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/durable_file.h"

namespace local_style_library::platform {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

}  // namespace

void replace_file_durably(const std::filesystem::path& target,
                          const std::filesystem::path& temporary,
                          const std::function<void(const ContentWriter& write)>& produce) {
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail("cannot create file", temporary, errno);
  try {
    produce([&](std::string_view piece) {
      std::size_t written = 0;
      while (written < piece.size()) {
        const ::ssize_t n = ::write(fd, piece.data() + written, piece.size() - written);
        if (n < 0) {
          if (errno == EINTR) continue;
          fail("cannot write file", temporary, errno);
        }
        written += static_cast<std::size_t>(n);
      }
    });
    if (::fsync(fd) != 0) fail("cannot sync file", temporary, errno);
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    fail("cannot close file", temporary, error);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    fail("cannot replace file", target, error);
  }

  // The rename itself lives in the folder's entries. Some file systems cannot
  // sync a folder; the new index is in place either way.
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace local_style_library::platform
