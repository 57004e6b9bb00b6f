// The index store's per-OS file operation.
#pragma once

#include <filesystem>
#include <string_view>

namespace local_style_library::platform {

// Writes `content` to `temporary`, forces it to stable storage, renames it over
// `target` in one atomic step and then syncs the folder where the platform
// allows, so `target` holds either its old content or all of `content`.
// Throws std::filesystem::filesystem_error; `target` is then unchanged.
void replace_file_durably(const std::filesystem::path& target,
                          const std::filesystem::path& temporary, std::string_view content);

}  // namespace local_style_library::platform
