// A chain of folders named "d" below a root, deeper than the system takes in
// one path, with "deep.sty" at its end. Made and removed relative to each
// other (openat, mkdirat, unlinkat), since its full path is too long. POSIX.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures/style_builder.h"

namespace fixtures {

class DeepTree {
 public:
  // `depth` folders below `root`; "deep.sty" holds `style` (empty by default).
  DeepTree(const std::filesystem::path& root, int depth, const Bytes& style = {})
      : root_(root), depth_(depth) {
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth && folder >= 0; ++i) {
      ::mkdirat(folder, "d", 0755);
      const int inner = ::openat(folder, "d", O_RDONLY | O_DIRECTORY);
      ::close(folder);
      folder = inner;
    }
    if (folder < 0) return;
    const int file = ::openat(folder, "deep.sty", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file >= 0) {
      made_ = style.empty() ||
              ::write(file, style.data(), style.size()) == static_cast<ssize_t>(style.size());
      ::close(file);
    }
    ::close(folder);
  }
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;
  ~DeepTree() {
    int folder = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth_ && folder >= 0; ++i) {
      const int inner = ::openat(folder, "d", O_RDONLY | O_DIRECTORY);
      ::close(folder);
      folder = inner;
    }
    if (folder < 0) return;
    ::unlinkat(folder, "deep.sty", 0);
    for (int i = 0; i < depth_; ++i) {
      const int parent = ::openat(folder, "..", O_RDONLY | O_DIRECTORY);
      ::close(folder);
      if (parent < 0) return;
      ::unlinkat(parent, "d", AT_REMOVEDIR);
      folder = parent;
    }
    ::close(folder);
  }

  // Whether the whole chain and its file were made.
  bool made() const { return made_; }

 private:
  std::filesystem::path root_;
  int depth_;
  bool made_ = false;
};

}  // namespace fixtures
