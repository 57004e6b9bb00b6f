// Win32 calls take paths past 260 characters only with the extended-length
// prefix, which also turns off their own normalisation: the path is made
// absolute and normal first.
#include "local_style_library/long_paths.h"

namespace local_style_library {

std::filesystem::path platform_call_path(const std::filesystem::path& path) {
  if (path.empty()) return path;
  return std::filesystem::path(
      extended_length_text(std::filesystem::absolute(path).lexically_normal().native()));
}

}  // namespace local_style_library
