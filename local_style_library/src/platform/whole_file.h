// Reading a whole file for the index store, the per-OS way that is quickest.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace local_style_library::platform {

// The content of a file, held for as long as the object lives.
class WholeFile {
 public:
  virtual ~WholeFile() = default;
  virtual std::string_view text() const = 0;
};

// The whole content of the regular file at `path`. Throws
// std::filesystem::filesystem_error when it cannot be opened or read.
std::unique_ptr<WholeFile> read_whole_file(const std::filesystem::path& path);

}  // namespace local_style_library::platform
