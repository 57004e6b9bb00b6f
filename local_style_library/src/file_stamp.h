// A file's size and modification time as a style record holds them (`size`,
// `mtime_ns`), and its identity: what scan_folder's reuse compares with a
// stored record and the identity file beside the index. Any thread may call in.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "local_style_library/regular_file.h"

namespace local_style_library {

// Which file a name stands for, and when its status last changed: what
// tells a file rewritten or swapped for another of the same size and time
// stamp (as cp -p, tar, unzip and rsync -t leave them). On POSIX the device,
// the inode and st_ctime; on Windows the volume, the file index and the
// change time. Where the file system gives new numbers at every mount (FAT,
// exFAT and FUSE mounts on Linux) device and inode are left out.
struct FileIdentity {
  std::optional<std::uint64_t> device;
  std::optional<std::uint64_t> inode;
  std::int64_t change_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t mtime_ns = 0;
  std::optional<FileIdentity> identity;  // none where the platform tells none
};

// The size and modification time of the regular file at `path` (links
// followed) by the calls the analysis makes: the status, the size and
// modification_time_ns, each a status read of its own.
inline std::optional<FileStamp> regular_file_stamp_by_status_reads(
    const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) return std::nullopt;
  FileStamp stamp;
  stamp.size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  try {
    stamp.mtime_ns = modification_time_ns(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return stamp;
}

namespace platform {
// The size and modification time of the regular file at `path` (links
// followed), the same values as the analysis stores, and its identity;
// nullopt when it is no regular file or its status cannot be read. Reads the
// status only, never the content: one stat on POSIX (platform/file_stamp_*.cpp).
std::optional<FileStamp> regular_file_stamp(const std::filesystem::path& path);
}  // namespace platform

}  // namespace local_style_library
