// File times through the Win32 handle calls, to 100 ns, on extended-length paths.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <system_error>

#include "app/platform/file_times.h"
#include "local_style_library/long_paths.h"

namespace app_logic::platform {
namespace {

// Copies the access and write times by opening the source, reading its times, closing it, and only
// then opening the target to set them. Both opens go through one helper that converts the path for
// the Win32 call and requires the file to exist already. Failures become filesystem_error
// exceptions carrying the Win32 error code and the path concerned.
HANDLE open_for(const std::filesystem::path& path, DWORD access) {
  const std::filesystem::path call = local_style_library::platform_call_path(path);
  // Sharing read, write and delete lets the open succeed beside other handles that use the file in
  // those ways.
  return ::CreateFileW(call.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

[[noreturn]] void fail(const char* what, const std::filesystem::path& path) {
  throw std::filesystem::filesystem_error(
      what, path, std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
}

}  // namespace

void copy_file_times(const std::filesystem::path& source, const std::filesystem::path& target) {
  FILETIME accessed{}, written{};
  // Attribute access is enough for reading times; the file's data is not requested.
  HANDLE in = open_for(source, FILE_READ_ATTRIBUTES);
  if (in == INVALID_HANDLE_VALUE) fail("cannot read file times", source);
  const BOOL read = ::GetFileTime(in, nullptr, &accessed, &written);
  ::CloseHandle(in);
  if (!read) fail("cannot read file times", source);
  HANDLE out = open_for(target, FILE_WRITE_ATTRIBUTES);
  if (out == INVALID_HANDLE_VALUE) fail("cannot set file times", target);
  // The null creation time leaves the target's own unchanged.
  const BOOL set = ::SetFileTime(out, nullptr, &accessed, &written);
  ::CloseHandle(out);
  if (!set) fail("cannot set file times", target);
}

}  // namespace app_logic::platform
