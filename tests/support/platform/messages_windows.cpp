// Windows names a missing file by ERROR_FILE_NOT_FOUND.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <system_error>

#include "support/files.h"

namespace fixtures {

std::string missing_file_message() {
  return std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()).message();
}

}  // namespace fixtures
