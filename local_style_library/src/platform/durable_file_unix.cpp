// The index writers' lock and durable replacement on POSIX systems: flock;
// an exclusive temporary file, fsync, rename, fsync of the folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#include "platform/durable_file.h"

namespace local_style_library::platform {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

// Eight random lower-case letters and digits.
std::string random_letters() {
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}() ^
                                      (static_cast<std::uint64_t>(::getpid()) << 32)};
  std::string text(8, ' ');
  for (char& c : text) c = LETTERS[random() % (sizeof LETTERS - 1)];
  return text;
}

// A new temporary file beside `target`, open for writing: O_EXCL makes the
// create fail on any existing name, a link included, so a link planted there
// is never followed.
int create_temporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  for (int attempt = 0;; ++attempt) {
    temporary = target.parent_path() / temporary_prefix(target);
    temporary += random_letters();
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST && errno != EINTR) fail("cannot create file", temporary, errno);
    if (attempt > 100) fail("cannot create file", temporary, errno);
  }
}

// The permission bits of the file that `target` names, and its owner and
// group where this process may set them: a host's index keeps who may read it.
void take_over_attributes(int fd, const std::filesystem::path& target) {
  struct stat old {};
  if (::lstat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
  struct stat now {};
  if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
    // Only a privileged process may give a file away; any process may give it
    // a group of its own. Neither is required.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, -1, old.st_gid);
  }
  // A file system without permission bits (FAT) refuses; the index is written all the same.
  (void)::fchmod(fd, old.st_mode & 0777);
}

// Writeback of what is written is started every this many bytes, so that the
// device writes the start of a large file while its end is being made, and
// the final fsync waits for little more than the last piece.
constexpr std::uint64_t WRITEBACK_BYTES = 8 << 20;

// Starts writing bytes [from, from + size) of `fd` to the device without
// waiting for it (Linux); elsewhere the final fsync does it all.
void start_writeback(int fd, std::uint64_t from, std::uint64_t size) {
#ifdef __linux__
  (void)::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(size),
                          SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
  (void)from;
  (void)size;
#endif
}

}  // namespace

void replace_file_durably(const std::filesystem::path& target,
                          const std::function<void(const ContentWriter& write)>& produce) {
  std::filesystem::path temporary;
  const int fd = create_temporary(target, temporary);
  try {
    take_over_attributes(fd, target);
    std::uint64_t total = 0;
    std::uint64_t written_back = 0;
    produce([&](std::string_view piece) {
      if (total - written_back >= WRITEBACK_BYTES) {
        start_writeback(fd, written_back, total - written_back);
        written_back = total;
      }
      total += piece.size();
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

namespace {

// O_NONBLOCK: a FIFO planted under the lock's name must not hold up the open.
int open_lock_file(const std::filesystem::path& lock_path, int flags) {
  int fd = -1;
  do {
    fd = ::open(lock_path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The permission bits and group of `like`, where it is a regular file, on
// the lock file `fd`: whoever may write the index may then write its lock.
void take_over_mode_and_group(int fd, const std::filesystem::path& like) {
  struct stat index {};
  struct stat lock {};
  if (::stat(like.c_str(), &index) != 0 || !S_ISREG(index.st_mode) || ::fstat(fd, &lock) != 0 ||
      lock.st_uid != ::geteuid()) {
    return;
  }
  if (lock.st_gid != index.st_gid) (void)::fchown(fd, -1, index.st_gid);
  if ((lock.st_mode & 0777) != (index.st_mode & 0666)) (void)::fchmod(fd, index.st_mode & 0666);
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& lock_path, const std::filesystem::path& like)
    : path_(lock_path) {
  // Only through a descriptor open for writing: flock would lock through one
  // open for reading as well, and so let anyone who may read the file stop
  // every writer.
  int fd = open_lock_file(lock_path, O_CREAT | O_EXCL);
  if (fd < 0 && errno == EEXIST) fd = open_lock_file(lock_path, 0);
  if (fd < 0) fail("cannot open lock file", lock_path, errno);
  struct stat status {};
  const int error = ::fstat(fd, &status) != 0 ? errno : S_ISREG(status.st_mode) ? 0 : EINVAL;
  if (error != 0) {
    ::close(fd);
    fail("cannot lock", lock_path, error);
  }
  take_over_mode_and_group(fd, like);
  handle_ = fd;
}

bool FileLock::try_lock() {
  int locked = -1;
  do {
    locked = ::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return true;
  if (errno == EWOULDBLOCK) return false;
  fail("cannot lock", path_, errno);
}

FileLock::~FileLock() {
  // Closing the descriptor releases the lock.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace local_style_library::platform
