// The folder listing under the style file walk: one folder at a time, its
// entries told apart as folders, links and other entries. The walk's only
// per-OS part; the POSIX version opens each sub-folder relative to its parent,
// so deep trees list even where their full paths grow very long.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace local_style_library::platform {

// An open folder. On POSIX it holds a descriptor, elsewhere just the path.
class OpenFolder {
 public:
  OpenFolder() = default;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  ~OpenFolder();

  std::intptr_t descriptor = -1;
  // The folder's path as the walk built it. Plain text rather than a
  // std::filesystem::path, which splits itself into components on every
  // change and so would cost time with the square of the depth.
  std::filesystem::path::string_type path;
};

// Every operation here throws std::filesystem::filesystem_error when file
// descriptors or memory run out (the process's fault, not the folder's).

// The folder at `path`, following a link there; nullopt when it cannot be opened.
std::optional<OpenFolder> open_root_folder(const std::filesystem::path& path);

// The sub-folder `name` of `parent`, whose path is `path`, never through a
// link; nullopt when it cannot be opened.
std::optional<OpenFolder> open_sub_folder(const OpenFolder& parent, const std::string& name,
                                          std::filesystem::path::string_type path);

struct FolderEntries {
  std::vector<std::string> folders;  // real folders, not links to them
  std::vector<std::string> files;    // entries that are neither folders nor links
};

// The entries of `folder`, names in UTF-8 (on POSIX the bytes as stored), in
// no particular order, without "." and "..". False when listing fails at any
// point. Consumes the folder's listing; call once.
bool list_folder(OpenFolder& folder, FolderEntries& entries);

// How the walk takes a folder entry that Windows lists with the attributes
// `attributes` (FILE_ATTRIBUTE_...): a reparse point of any tag (a symbolic
// link to a file or a folder, a junction, a mount point, a cloud placeholder)
// is neither entered nor yielded. A pure rule, tested on every platform.
enum class EntryKind { folder, file, skipped };
EntryKind windows_entry_kind(std::uint32_t attributes);

// `folder` joined with the entry `name` as list_folder gave it, the way
// std::filesystem::path joins: a separator between them unless `folder` is
// empty or ends in one.
std::filesystem::path::string_type join_name(const std::filesystem::path::string_type& folder,
                                             const std::string& name);

}  // namespace local_style_library::platform
