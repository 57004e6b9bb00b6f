// The POSIX folder listing: openat, fdopendir and readdir with d_type.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "folder_listing.h"
#include "local_style_library/errors.h"

namespace local_style_library::platform {

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)), path(std::move(other.path)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    if (descriptor >= 0) ::close(static_cast<int>(descriptor));
    descriptor = std::exchange(other.descriptor, -1);
    path = std::move(other.path);
  }
  return *this;
}

OpenFolder::~OpenFolder() {
  if (descriptor >= 0) ::close(static_cast<int>(descriptor));
}

namespace {

// No descriptors or memory left is the process's fault, not the folder's:
// the walk must not pass over the folder as if it could not be read.
void fail_when_out_of_resources(int error, const std::string& path) {
  const std::error_code code(error, std::generic_category());
  if (is_out_of_resources(code))
    throw std::filesystem::filesystem_error("cannot open folder", path, code);
}

std::optional<OpenFolder> wrap(int descriptor, std::string path) {
  if (descriptor < 0) {
    fail_when_out_of_resources(errno, path);
    return std::nullopt;
  }
  OpenFolder folder;
  folder.descriptor = descriptor;
  folder.path = std::move(path);
  return folder;
}

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

std::optional<OpenFolder> open_root_folder(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  return wrap(::open(path.c_str(), FOLDER_FLAGS), path.native());
}

std::optional<OpenFolder> open_sub_folder(const OpenFolder& parent, const std::string& name,
                                          std::string path) {
  // O_NOFOLLOW: a folder swapped for a link since the listing is not entered.
  int descriptor =
      ::openat(static_cast<int>(parent.descriptor), name.c_str(), FOLDER_FLAGS | O_NOFOLLOW);
  if (descriptor < 0 && (errno == EMFILE || errno == ENFILE)) {
    // Out of descriptors (a very wide and deep tree): try the full path.
    descriptor = ::open(path.c_str(), FOLDER_FLAGS | O_NOFOLLOW);
  }
  return wrap(descriptor, std::move(path));
}

bool list_folder(OpenFolder& folder, FolderEntries& entries) {
  const int descriptor = static_cast<int>(folder.descriptor);
  // fdopendir takes over a descriptor of its own, so the folder's one stays
  // open for opening its sub-folders.
  const int listing_descriptor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (listing_descriptor < 0) {
    fail_when_out_of_resources(errno, folder.path);
    return false;
  }
  DIR* listing = ::fdopendir(listing_descriptor);
  if (listing == nullptr) {
    const int error = errno;
    ::close(listing_descriptor);
    fail_when_out_of_resources(error, folder.path);
    return false;
  }
  ::rewinddir(listing);
  bool complete = true;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      complete = errno == 0;
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat status;
      if (::fstatat(descriptor, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
    }
    // Links, to folders, to files or broken, add nothing to the walk.
    if (type == DT_LNK) continue;
    (type == DT_DIR ? entries.folders : entries.files).emplace_back(name);
  }
  ::closedir(listing);
  return complete;
}

std::string join_name(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string joined;
  joined.reserve(folder.size() + 1 + name.size());
  joined = folder;
  if (joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

}  // namespace local_style_library::platform
