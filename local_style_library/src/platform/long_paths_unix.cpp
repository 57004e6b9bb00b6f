// POSIX systems take paths of any length in their calls as they are.
#include "local_style_library/long_paths.h"

namespace local_style_library {

std::filesystem::path platform_call_path(const std::filesystem::path& path) { return path; }

}  // namespace local_style_library
