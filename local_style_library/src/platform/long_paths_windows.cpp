// Win32 calls take paths past 260 characters only with the extended-length
// prefix, which also turns off their own normalisation: the path is made
// absolute and normal first, by hand, so that every name stays as it is.
#include "local_style_library/long_paths.h"

namespace local_style_library {

std::filesystem::path platform_call_path(const std::filesystem::path& path) {
  if (path.empty() || path.native().starts_with(L"\\\\?\\") ||
      path.native().starts_with(L"\\\\.\\"))
    return path;
  // Made absolute by hand: std::filesystem::absolute asks GetFullPathNameW,
  // which drops trailing dots and spaces and turns CON or COM1 into devices.
  std::filesystem::path absolute = path;
  if (!path.has_root_name() || !path.has_root_directory()) {
    absolute = path.has_root_directory() || path.has_root_name()
                   ? std::filesystem::absolute(path)
                   : std::filesystem::current_path() / path;
  }
  return std::filesystem::path(extended_length_text(absolute.lexically_normal().native()));
}

}  // namespace local_style_library
