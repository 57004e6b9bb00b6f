// File times on Windows: SetFileTime, to 100 ns.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <system_error>

#include "local_style_library/long_paths.h"
#include "support/file_times.h"

namespace fixtures {

// Sets a file's modification time through an open handle, in steps of 100 ns, and turns a failed
// open or set into an exception.
std::int64_t file_time_step_ns() { return 100; }

namespace {

void set_written_ticks(const std::filesystem::path& path, std::uint64_t ticks);

}  // namespace

void set_modification_time(const std::filesystem::path& path, std::int64_t ns) {
  set_written_ticks(path, static_cast<std::uint64_t>(ns / 100 + 116444736000000000));
}

void set_modification_seconds(const std::filesystem::path& path, std::int64_t seconds) {
  set_written_ticks(path, static_cast<std::uint64_t>((seconds + 11644473600) * 10000000));
}

namespace {

void set_written_ticks(const std::filesystem::path& path, std::uint64_t ticks) {
  const std::filesystem::path call = local_style_library::platform_call_path(path);
  HANDLE file = ::CreateFileW(call.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  const bool set = file != INVALID_HANDLE_VALUE && ::SetFileTime(file, nullptr, nullptr, &written);
  const DWORD error = ::GetLastError();
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  if (!set)
    throw std::filesystem::filesystem_error(
        "cannot set file time", path,
        std::error_code(static_cast<int>(error), std::system_category()));
}

}  // namespace

}  // namespace fixtures
