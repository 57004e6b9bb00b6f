// A file's size and time stamp by the analysis's own status reads.
#include "file_stamp.h"

namespace local_style_library::platform {

std::optional<FileStamp> regular_file_stamp(const std::filesystem::path& path) {
  return regular_file_stamp_by_status_reads(path);
}

}  // namespace local_style_library::platform
