// POSIX names a missing file by errno ENOENT.
#include <system_error>

#include "support/files.h"

namespace fixtures {

std::string missing_file_message() {
  return std::make_error_code(std::errc::no_such_file_or_directory).message();
}

}  // namespace fixtures
