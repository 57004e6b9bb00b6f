// Removing a tree on POSIX: std::filesystem handles any depth there.
#include "support/temp_folder.h"

namespace fixtures {

std::uintmax_t remove_tree(const std::filesystem::path& path) {
  return std::filesystem::remove_all(path);
}

std::uintmax_t remove_tree(const std::filesystem::path& path, std::error_code& error) {
  return std::filesystem::remove_all(path, error);
}

}  // namespace fixtures
