// The index store's per-OS file operations: the writers' lock, and the names
// of the temporary files of a durable replacement (local_style_library/durable_file.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "local_style_library/durable_file.h"

namespace local_style_library::platform {

// What the name of every temporary file of `target` begins with: its file
// name and ".tmp-"; random letters follow.
inline std::filesystem::path temporary_prefix(const std::filesystem::path& target) {
  std::filesystem::path prefix = target.filename();
  prefix += ".tmp-";
  return prefix;
}

// An exclusive lock on the file `lock_path` (flock on POSIX, LockFileEx on
// Windows), taken by try_lock and held until destruction, always through a
// descriptor open for writing: a user who may only read the lock file cannot
// take it. The file is created when missing (never through a link), with the
// permission bits and group of the file `like` (the index) where that
// exists, and left in place; an existing lock file that this process owns
// gets them too. Throws std::filesystem::filesystem_error when it cannot be
// opened for writing, also when something other than a regular file has its
// name.
class FileLock {
 public:
  FileLock(const std::filesystem::path& lock_path, const std::filesystem::path& like);
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Takes the lock without waiting: false while another process, or another
  // FileLock of this one, holds it. Throws std::filesystem::filesystem_error
  // for any other failure.
  bool try_lock();

 private:
  std::filesystem::path path_;
  std::intptr_t handle_ = -1;
};

}  // namespace local_style_library::platform
