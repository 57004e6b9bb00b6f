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

// An exclusive lock on the file `lock_path`, held from construction to
// destruction: flock on POSIX, LockFileEx on Windows. Waits while another
// process, or another thread with its own FileLock, holds it. The file is
// created when missing (never through a link) and left in place. Throws
// std::filesystem::filesystem_error when it cannot be opened or locked, also
// when something other than a regular file has its name.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& lock_path);
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  std::intptr_t handle_ = -1;
};

}  // namespace local_style_library::platform
