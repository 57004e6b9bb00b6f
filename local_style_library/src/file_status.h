// The status reads and the path resolution of the file analysis, per OS
// (platform/file_status_*.cpp): on POSIX for paths of any length, on Windows
// through the extended-length form, so that names Win32 would rewrite (a
// trailing dot or space, CON, AUX, COM1) are read like any other.
#pragma once

#include <cstdint>
#include <filesystem>

#include "local_style_library/long_paths.h"

namespace local_style_library::platform {

struct FileStatus {
  bool regular = false;  // a regular file (links followed)
  std::uintmax_t size = 0;
};

// The status of `path`, links followed. Throws
// std::filesystem::filesystem_error with the system's error when it cannot
// be read (missing, no permission).
FileStatus file_status(const std::filesystem::path& path);

// resolved_path of the folder that holds `path`, as the caller named it.
std::filesystem::path resolved_folder_of(const std::filesystem::path& path);

}  // namespace local_style_library::platform
