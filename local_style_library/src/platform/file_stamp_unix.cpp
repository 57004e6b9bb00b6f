// A file's size, time stamp and identity on POSIX: one stat, where the
// analysis's calls take three (type, size, time), each resolving the whole
// path again; the time in whole nanoseconds, as modification_time_ns gives it.
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cstdint>
#include <unordered_map>

#include "file_stamp.h"
#include "file_time.h"
#include "platform/posix_paths.h"

namespace local_style_library::platform {
namespace {

// Whether the file system of the device `device`, on which `path` lies,
// gives the same inode numbers after it is mounted anew: FAT and exFAT make
// them up at every mount, and so may any FUSE file system. Asked once per
// device and thread.
bool keeps_inode_numbers(dev_t device, const std::filesystem::path& path) {
  constexpr long FAT = 0x4d44, EXFAT = 0x2011BAB0, FUSE = 0x65735546;
  thread_local std::unordered_map<dev_t, bool> known;
  if (const auto found = known.find(device); found != known.end()) return found->second;
  struct statfs system {};
  const bool keeps =
      ::statfs(path.c_str(), &system) != 0 ||
      (static_cast<long>(system.f_type) != FAT && static_cast<long>(system.f_type) != EXFAT &&
       static_cast<long>(system.f_type) != FUSE);
  known.emplace(device, keeps);
  return keeps;
}

}  // namespace

std::optional<FileStamp> regular_file_stamp(const std::filesystem::path& path) {
  struct stat status {};
  if (stat_path(path, status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  FileStamp stamp;
  stamp.size = static_cast<std::uintmax_t>(status.st_size);
  stamp.mtime_ns = nanoseconds_since_1970(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  FileIdentity identity;
  identity.change_ns = nanoseconds_since_1970(status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
  if (keeps_inode_numbers(status.st_dev, path)) {
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
  }
  stamp.identity = identity;
  return stamp;
}

}  // namespace local_style_library::platform
