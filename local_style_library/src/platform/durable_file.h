// The index store's per-OS file operations: the writers' lock and the durable
// replacement of the index file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace local_style_library::platform {

// Receives the pieces of the new content, in order.
using ContentWriter = std::function<void(std::string_view piece)>;

// What the name of every temporary file of `target` begins with: its file
// name and ".tmp-"; random letters follow.
inline std::filesystem::path temporary_prefix(const std::filesystem::path& target) {
  std::filesystem::path prefix = target.filename();
  prefix += ".tmp-";
  return prefix;
}

// Writes the content that `produce` hands to its writer into a new temporary
// file beside `target` (temporary_prefix and random letters), created
// exclusively, never through a link; gives it the permission bits (rwx for
// owner, group and others) of the regular file it replaces where the file
// system keeps them and, where the process may set them, that file's owner
// and group (POSIX; on Windows the
// new file takes the folder's inherited rights); forces it to stable storage,
// renames it over `target` in one atomic step (on Windows retrying for a
// moment while another process has the old file open) and then syncs the
// folder where the platform allows. `target` holds either its old content or
// all of the new. Throws std::filesystem::filesystem_error, or what `produce`
// throws; `target` is then unchanged and the temporary file removed.
void replace_file_durably(const std::filesystem::path& target,
                          const std::function<void(const ContentWriter& write)>& produce);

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
