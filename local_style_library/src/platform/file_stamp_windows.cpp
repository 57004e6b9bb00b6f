// A file's size, time stamp and identity on Windows: one handle opened for
// its attributes through the extended-length form, its information (volume,
// file index, size, times) and its basic information (the change time).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "file_stamp.h"
#include "file_time.h"
#include "local_style_library/long_paths.h"

namespace local_style_library::platform {

std::optional<FileStamp> regular_file_stamp(const std::filesystem::path& path) {
  HANDLE file = ::CreateFileW(platform_call_path(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  FILE_BASIC_INFO basic{};
  const bool read = ::GetFileType(file) == FILE_TYPE_DISK &&
                    ::GetFileInformationByHandle(file, &information) &&
                    ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
  ::CloseHandle(file);
  if (!read || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.size =
      (static_cast<std::uintmax_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  stamp.mtime_ns = nanoseconds_from_file_time(
      (static_cast<std::uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
      information.ftLastWriteTime.dwLowDateTime);
  FileIdentity identity;
  identity.device = information.dwVolumeSerialNumber;
  identity.inode =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  identity.change_ns =
      nanoseconds_from_file_time(static_cast<std::uint64_t>(basic.ChangeTime.QuadPart));
  stamp.identity = identity;
  return stamp;
}

}  // namespace local_style_library::platform
