// The Windows folder listing, on std::filesystem: a folder is known by its path.
#include <string>
#include <system_error>
#include <utility>

#include "folder_listing.h"
#include "local_style_library/errors.h"

namespace local_style_library::platform {

namespace fs = std::filesystem;

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)), path(std::move(other.path)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  descriptor = std::exchange(other.descriptor, -1);
  path = std::move(other.path);
  return *this;
}

OpenFolder::~OpenFolder() = default;

// No handles or memory left is the process's fault, not the folder's: the
// walk must not pass over the folder as if it could not be read.
void fail_when_out_of_resources(const std::error_code& error, const fs::path& path) {
  if (is_out_of_resources(error)) throw fs::filesystem_error("cannot open folder", path, error);
}

std::optional<OpenFolder> open_root_folder(const fs::path& path) {
  std::error_code error;
  if (path.empty() || !fs::is_directory(path, error)) {
    fail_when_out_of_resources(error, path);
    return std::nullopt;
  }
  OpenFolder folder;
  folder.path = path.native();
  return folder;
}

std::optional<OpenFolder> open_sub_folder(const OpenFolder&, const std::string&,
                                          fs::path::string_type path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(fs::path(path), error);
  if (error || !fs::is_directory(status)) {
    fail_when_out_of_resources(error, fs::path(path));
    return std::nullopt;
  }
  OpenFolder folder;
  folder.path = std::move(path);
  return folder;
}

namespace {
std::string utf8_name(const fs::path& name) {
  const std::u8string text = name.u8string();
  return std::string(text.begin(), text.end());
}
}  // namespace

bool list_folder(OpenFolder& folder, FolderEntries& entries) {
  std::error_code error;
  fs::directory_iterator it(fs::path(folder.path), error);
  fail_when_out_of_resources(error, fs::path(folder.path));
  if (error) return false;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    fail_when_out_of_resources(error, fs::path(folder.path));
    if (error) return false;
    const fs::file_status status = it->symlink_status(error);
    if (error) continue;
    // Links, to folders, to files or broken, add nothing to the walk. A
    // junction is never descended into either: it is not a folder here.
    if (fs::is_symlink(status)) continue;
    const std::string name = utf8_name(it->path().filename());
    (fs::is_directory(status) ? entries.folders : entries.files).push_back(name);
  }
  return !error;
}

fs::path::string_type join_name(const fs::path::string_type& folder, const std::string& name) {
  return (fs::path(folder) / fs::path(std::u8string(name.begin(), name.end()))).native();
}

}  // namespace local_style_library::platform
