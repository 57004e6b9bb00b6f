// Win32 errors as error codes: the generic error where the system has one
// (a missing or forbidden file), so that it reads and compares as on every
// other platform; the system's own otherwise. Included by the Windows
// platform files only.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <system_error>

namespace local_style_library::platform {

inline std::error_code windows_error_code(DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return std::make_error_code(std::errc::no_such_file_or_directory);
  if (error == ERROR_ACCESS_DENIED) return std::make_error_code(std::errc::permission_denied);
  return std::error_code(static_cast<int>(error), std::system_category());
}

}  // namespace local_style_library::platform
