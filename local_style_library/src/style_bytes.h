// The content of one style file as the analysis and the section audit read
// it: the same opening rules, limits and messages for both.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace local_style_library {

// The whole content of the file at `path`, read through one open that never
// waits (see RegularFile). Throws StyleScanError "geen gewoon bestand" for
// anything but a regular file (a FIFO, a device, a folder), "bestand is te
// klein" below MIN_STYLE_BYTES and "bestand is groter dan de veilige
// scanlimiet" above MAX_STYLE_BYTES (the content is then not read);
// file-system errors pass as std::filesystem::filesystem_error. `size` gets
// the size that the file status gave before the read, `mtime_ns` (when given)
// the modification time of the file opened.
std::vector<std::uint8_t> _read_style_bytes(const std::filesystem::path& path, std::uintmax_t& size,
                                            std::int64_t* mtime_ns = nullptr);

}  // namespace local_style_library
