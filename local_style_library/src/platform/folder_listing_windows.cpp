// The Windows folder listing: FindFirstFileExW on extended-length paths, so
// that folders past 260 characters list (std::filesystem's listing does not),
// with each entry's attributes taken from the listing itself.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <utility>

#include "folder_listing.h"
#include "local_style_library/errors.h"
#include "local_style_library/long_paths.h"
#include "local_style_library/paths.h"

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

namespace {

// No handles or memory left is the process's fault, not the folder's: the
// walk must not pass over the folder as if it could not be read.
void fail_when_out_of_resources(DWORD error, const fs::path& path) {
  const std::error_code code(static_cast<int>(error), std::system_category());
  if (is_out_of_resources(code)) throw fs::filesystem_error("cannot open folder", path, code);
}

DWORD attributes_of(const fs::path& path) {
  const fs::path call = platform_call_path(path);
  const DWORD attributes = ::GetFileAttributesW(call.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) fail_when_out_of_resources(::GetLastError(), path);
  return attributes;
}

std::string utf8_name(const wchar_t* name) { return path_text(fs::path(name)); }

}  // namespace

std::optional<OpenFolder> open_root_folder(const fs::path& path) {
  if (path.empty()) return std::nullopt;
  // The root may itself be a link or junction to a folder: it is followed.
  const DWORD attributes = attributes_of(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return std::nullopt;
  OpenFolder folder;
  folder.path = path.native();
  return folder;
}

std::optional<OpenFolder> open_sub_folder(const OpenFolder&, const std::string&,
                                          fs::path::string_type path) {
  // The folder may have been swapped for a link since the listing.
  const DWORD attributes = attributes_of(fs::path(path));
  if (attributes == INVALID_FILE_ATTRIBUTES || windows_entry_kind(attributes) != EntryKind::folder)
    return std::nullopt;
  OpenFolder folder;
  folder.path = std::move(path);
  return folder;
}

bool list_folder(OpenFolder& folder, FolderEntries& entries) {
  std::wstring pattern = platform_call_path(fs::path(folder.path)).native();
  while (!pattern.empty() && pattern.back() == L'\\') pattern.pop_back();
  pattern += L"\\*";
  WIN32_FIND_DATAW entry;
  HANDLE listing = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                      FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (listing == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    fail_when_out_of_resources(error, fs::path(folder.path));
    return error == ERROR_FILE_NOT_FOUND;
  }
  do {
    const wchar_t* name = entry.cFileName;
    if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))) continue;
    switch (windows_entry_kind(entry.dwFileAttributes)) {
      case EntryKind::folder:
        entries.folders.push_back(utf8_name(name));
        break;
      case EntryKind::file:
        entries.files.push_back(utf8_name(name));
        break;
      case EntryKind::skipped:
        break;
    }
  } while (::FindNextFileW(listing, &entry));
  const DWORD error = ::GetLastError();
  ::FindClose(listing);
  fail_when_out_of_resources(error, fs::path(folder.path));
  const bool complete = error == ERROR_NO_MORE_FILES;
  return complete;
}

fs::path::string_type join_name(const fs::path::string_type& folder, const std::string& name) {
  return (fs::path(folder) / fs::path(std::u8string(name.begin(), name.end()))).native();
}

}  // namespace local_style_library::platform
