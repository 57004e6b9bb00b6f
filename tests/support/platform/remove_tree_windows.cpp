// Removing a tree on Windows through the wide Win32 calls on extended-length
// paths: std::filesystem lists wrong entries past 260 characters, so its
// remove_all cannot empty a deep tree.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <system_error>

#include "local_style_library/long_paths.h"
#include "support/temp_folder.h"

namespace fixtures {
namespace {

// Removes `call` (an extended-length path) and what it holds; a link or
// junction is removed itself, never followed. Counts into `removed`.
DWORD remove_below(const std::wstring& call, std::uintmax_t& removed) {
  const DWORD attributes = ::GetFileAttributesW(call.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
    ::SetFileAttributesW(call.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    WIN32_FIND_DATAW entry;
    HANDLE listing = ::FindFirstFileExW((call + L"\\*").c_str(), FindExInfoBasic, &entry,
                                        FindExSearchNameMatch, nullptr, 0);
    if (listing != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if (const DWORD error = remove_below(call + L"\\" + name, removed)) {
          ::FindClose(listing);
          return error;
        }
      } while (::FindNextFileW(listing, &entry));
      ::FindClose(listing);
    }
  }
  if (!(folder ? ::RemoveDirectoryW(call.c_str()) : ::DeleteFileW(call.c_str())))
    return ::GetLastError();
  ++removed;
  return 0;
}

}  // namespace

std::uintmax_t remove_tree(const std::filesystem::path& path, std::error_code& error) {
  std::uintmax_t removed = 0;
  const DWORD failure =
      remove_below(local_style_library::platform_call_path(path).native(), removed);
  error = failure == 0 ? std::error_code()
                       : std::error_code(static_cast<int>(failure), std::system_category());
  return removed;
}

std::uintmax_t remove_tree(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t removed = remove_tree(path, error);
  if (error) throw std::filesystem::filesystem_error("cannot remove tree", path, error);
  return removed;
}

}  // namespace fixtures
