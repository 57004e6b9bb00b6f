// Final paths on POSIX: links followed by the system, a link at the end, even
// a dangling one, followed by hand.
#include <system_error>

#include "app/platform/final_path.h"

namespace app_logic::platform {

namespace fs = std::filesystem;

fs::path final_path(const fs::path& path) {
  std::error_code error;
  fs::path current = fs::absolute(path, error);
  if (error) return path.lexically_normal();
  // As many links as the system itself follows in one path.
  for (int hop = 0; hop < 40; ++hop) {
    if (!fs::is_symlink(fs::symlink_status(current, error)) || error) break;
    const fs::path target = fs::read_symlink(current, error);
    if (error) break;
    current = (target.is_absolute() ? target : current.parent_path() / target).lexically_normal();
  }
  const fs::path canonical = fs::weakly_canonical(current, error);
  return error ? current.lexically_normal() : canonical;
}

}  // namespace app_logic::platform
