// The message of a missing file on Windows: the generic one, which the library gives it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <system_error>

#include "support/files.h"

namespace fixtures {

std::string missing_file_message() {
  // The library gives a missing file the generic error, as on every platform.
  return std::make_error_code(std::errc::no_such_file_or_directory).message();
}

}  // namespace fixtures
