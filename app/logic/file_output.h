// Writing the system's own files (reports, manifests) byte for byte. Qt-free.
#pragma once

#include <filesystem>
#include <string_view>

namespace scanner_app {

// Writes `bytes` to `path` exactly (no line-end translation), creating or
// replacing the file. Throws std::system_error whose message names the path
// and the platform's reason, e.g. "/x/report.csv: Permission denied"; a file
// that could not be written whole is removed.
void write_file_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace scanner_app
