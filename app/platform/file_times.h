// Carrying a file's access and modification times over to another file. Qt-free.
#pragma once

#include <filesystem>

namespace app_logic::platform {

// Gives `target` the access and modification times of `source`, as exactly as
// the platform keeps them. Throws std::filesystem::filesystem_error.
void copy_file_times(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace app_logic::platform
