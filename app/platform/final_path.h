// A path in the form in which the file system itself names it, for the checks
// that keep reports and clean libraries out of the scanned folder: no other
// spelling of a folder may get past them. Qt-free.
#pragma once

#include <filesystem>

namespace app_logic::platform {

// `path` made absolute, dot components resolved, and every link of its
// existing part followed; a link at its end is followed to its end, also when
// it dangles. On Windows the existing part is opened and named by the file
// system (GetFinalPathNameByHandleW), so that "\\?\" and "\\.\" prefixes, 8.3
// short names and letter case do not count, and trailing dots and spaces are
// dropped where Windows drops them. What does not exist is appended as it
// stands. Never throws: a path that cannot be resolved comes back absolute
// and lexically normal, or as given.
std::filesystem::path final_path(const std::filesystem::path& path);

}  // namespace app_logic::platform
