// Replacing a file durably: the new content goes to a temporary file beside
// it, reaches stable storage and is renamed over it in one atomic step, so
// the file holds either its old content or all of the new, also when the
// writer is stopped part way. The style index is written so, and the app's
// reports. Per OS (src/platform/durable_file_*.cpp); any thread may call in.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace local_style_library::platform {

// Receives the pieces of the new content, in order.
using ContentWriter = std::function<void(std::string_view piece)>;

// Writes the content that `produce` hands to its writer into a new temporary
// file beside `target` (its name, ".tmp-" and random letters), created
// exclusively, never through a link; gives it the permission bits (rwx for
// owner, group and others) of the regular file it replaces where the file
// system keeps them and, where the process may set them, that file's owner
// and group (POSIX; on Windows the
// new file takes the folder's inherited rights); forces it to stable storage,
// renames it over `target` in one atomic step (on Windows retrying for a
// moment while another process has the old file open) and then syncs the
// folder where the platform allows. `target` holds either its old content or
// all of the new. Throws std::filesystem::filesystem_error, or what `produce`
// throws; `target` is then unchanged and the temporary file removed.
void replace_file_durably(const std::filesystem::path& target,
                          const std::function<void(const ContentWriter& write)>& produce);

}  // namespace local_style_library::platform
