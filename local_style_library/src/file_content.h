// Whole-file reads for the file analysis: one buffer, filled in as few reads
// as the system allows. The only per-OS part of the analysis.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace local_style_library::platform {

// The whole content of the file at `path`, read into one buffer sized by
// `expected_size` (the size of the status read before). Reads at most
// `limit` + 1 bytes, so a caller can tell a file that grew past its limit.
// Throws std::filesystem::filesystem_error with the system's error when the
// file cannot be opened or read.
std::vector<std::uint8_t> read_file_content(const std::filesystem::path& path,
                                            std::uintmax_t expected_size, std::uintmax_t limit);

}  // namespace local_style_library::platform
