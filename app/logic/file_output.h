// Writing the system's own files (reports, manifests) byte for byte. Qt-free.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace app_logic {

// Receives the pieces of a file's content, in order.
using FileWriter = std::function<void(std::string_view piece)>;

// Writes what `produce` hands to its writer to `path` exactly (no line-end
// translation), piece by piece, creating or replacing the file: into a
// temporary file beside it, renamed into place once whole
// (replace_file_durably), so that a write that fails or is interrupted leaves
// the earlier file whole and no temporary file behind. A link at `path` is
// followed to its end and stays; an existing file's permission bits are kept.
// A target that is no regular file (/dev/stdout, a FIFO) is written in place.
// Throws std::system_error whose message names the path and the platform's
// reason, e.g. "/x/report.csv: Permission denied", or what `produce` throws.
void write_file_stream(const std::filesystem::path& path,
                       const std::function<void(const FileWriter& write)>& produce);

// Throws the failure of a file operation on `path` that has just set errno:
// std::system_error of errno (EIO when errno is 0, as a stream may fail without
// setting it) whose message names the path.
[[noreturn]] void throw_file_error(const std::filesystem::path& path);

// write_file_stream of `bytes` in one piece.
void write_file_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace app_logic
