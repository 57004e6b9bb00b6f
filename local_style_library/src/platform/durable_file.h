// The index store's per-OS file operation.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace local_style_library::platform {

// Receives the pieces of the new content, in order.
using ContentWriter = std::function<void(std::string_view piece)>;

// Writes the content that `produce` hands to its writer into `temporary`,
// forces it to stable storage, renames it over `target` in one atomic step and
// then syncs the folder where the platform allows, so `target` holds either its
// old content or all of the new. Throws std::filesystem::filesystem_error, or
// what `produce` throws; `target` is then unchanged and the temporary file removed.
void replace_file_durably(const std::filesystem::path& target,
                          const std::filesystem::path& temporary,
                          const std::function<void(const ContentWriter& write)>& produce);

}  // namespace local_style_library::platform
