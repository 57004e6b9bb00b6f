// A fresh folder under the system's temporary folder (or another base) for
// one test, removed with everything in it when the test ends. Names hold the
// process id, so suites running side by side never share a folder. The path
// is canonical, so it compares equal to the paths a scan of the folder reports.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace fixtures {

// Removes `path` and everything below it, also past 260 characters on Windows
// (where std::filesystem's listing fails there), a read-only file included;
// returns the number of entries removed. Throws std::filesystem::filesystem_error
// (support/platform/remove_tree_*.cpp).
std::uintmax_t remove_tree(const std::filesystem::path& path);
std::uintmax_t remove_tree(const std::filesystem::path& path, std::error_code& error);

class TempFolder {
 public:
  explicit TempFolder(const std::string& label = "test",
                      const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    static std::atomic<int> counter{0};
    path_ = base / ("pelmora_" + label + "_" + std::to_string(::getpid()) + "_" +
                    std::to_string(counter++));
    remove_tree(path_);
    std::filesystem::create_directories(path_);
    path_ = std::filesystem::canonical(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    // Permissions a test took away would stop the removal: of a folder's
    // entries, and on Windows (the read-only attribute) of a file itself.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_symlink(ignored)) continue;
      if (it->is_directory(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      } else {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    remove_tree(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return path_ / relative;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace fixtures

namespace fixtures {

// A base folder in memory (/dev/shm) where the system has one, else the
// temporary folder: for tests that make and remove thousands of folders.
inline std::filesystem::path memory_folder_base() {
  std::error_code ignored;
  const std::filesystem::path shm = "/dev/shm";
  if (std::filesystem::is_directory(shm, ignored)) return shm;
  return std::filesystem::temp_directory_path();
}

}  // namespace fixtures
