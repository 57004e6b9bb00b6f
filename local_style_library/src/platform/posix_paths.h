// Opening and status reads on POSIX for paths of any length: a path longer
// than the system takes at once (ENAMETOOLONG, past PATH_MAX) is followed a
// piece at a time, each piece opened relative to the folder before it, as
// the walk lists such trees. Included by the POSIX platform files only.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace local_style_library::platform {

// ::openat(folder, name, flags), tried again when a signal cuts it short.
// Returns the descriptor, or -1 with errno set.
int open_at(int folder, const char* name, int flags);

// ::open(path, flags), also for a path past PATH_MAX; links are followed as
// ::open follows them. Returns the descriptor, or -1 with errno set.
int open_path(const std::filesystem::path& path, int flags);

// ::stat(path, status) (links followed), also for a path past PATH_MAX.
// Returns 0, or -1 with errno set.
int stat_path(const std::filesystem::path& path, struct stat& status);

}  // namespace local_style_library::platform
