// One style file's content, read once and whole within the size limits.
#include "style_bytes.h"

#include "file_status.h"
#include "local_style_library/errors.h"
#include "local_style_library/regular_file.h"
#include "local_style_library/style_analysis.h"

namespace local_style_library {

namespace fs = std::filesystem;

std::vector<std::uint8_t> _read_style_bytes(const fs::path& path, std::uintmax_t& size,
                                            std::int64_t* mtime_ns) {
  // The status, following links, decides the limits before the file is
  // opened; a missing or unreadable entry gives the file system's own error.
  const platform::FileStatus status = platform::file_status(path);
  if (!status.regular) throw StyleScanError(msg::NOT_A_REGULAR_FILE);
  size = status.size;
  if (size < MIN_STYLE_BYTES) throw StyleScanError(msg::FILE_TOO_SMALL);
  if (size > MAX_STYLE_BYTES) throw StyleScanError(msg::FILE_TOO_LARGE);

  // The open never waits and the content comes through it alone, so a FIFO or
  // device that took the file's place since the status read is refused too.
  RegularFile file(path);
  std::vector<std::uint8_t> content = file.read_rest(MAX_STYLE_BYTES);
  // A file that grew past the limit since its status was read is not taken in.
  if (content.size() > MAX_STYLE_BYTES) throw StyleScanError(msg::FILE_TOO_LARGE);
  // The time is that of the file opened, from the status read that opened it.
  if (mtime_ns != nullptr) *mtime_ns = file.modification_time_ns();
  return content;
}

}  // namespace local_style_library
