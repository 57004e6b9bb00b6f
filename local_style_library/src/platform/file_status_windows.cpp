// Status and resolution on Windows: a handle opened through the
// extended-length form, which Win32 does not rewrite, its information, and
// the name the file system gives it (GetFinalPathNameByHandleW).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

#include "file_status.h"
#include "local_style_library/long_paths.h"

namespace local_style_library::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& path, DWORD error) {
  throw fs::filesystem_error(what, path,
                             std::error_code(static_cast<int>(error), std::system_category()));
}

// A handle on `path` for its attributes only, links followed; folders too.
HANDLE open_attributes(const fs::path& path) {
  HANDLE file = ::CreateFileW(platform_call_path(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("cannot read file status", path, ::GetLastError());
  return file;
}

}  // namespace

FileStatus file_status(const fs::path& path) {
  HANDLE file = open_attributes(path);
  BY_HANDLE_FILE_INFORMATION information{};
  const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
  const bool read = ::GetFileInformationByHandle(file, &information) != 0;
  const DWORD error = ::GetLastError();
  ::CloseHandle(file);
  if (disk && !read) fail("cannot read file status", path, error);
  FileStatus status;
  status.regular = disk && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  status.size =
      (static_cast<std::uintmax_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  return status;
}

fs::path resolved_path(const fs::path& path) {
  const fs::path call = platform_call_path(path);
  HANDLE file = open_attributes(path);
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD length = 0;
  for (;;) {
    length = ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length < buffer.size()) break;
    buffer.resize(length + 1);
  }
  const DWORD error = ::GetLastError();
  ::CloseHandle(file);
  if (length == 0) fail("cannot resolve", path, error);
  std::wstring named(buffer.data(), length);
  const std::wstring& given = call.native();
  // A drive that names a network share keeps its letter, as the user gave it.
  const bool share = named.starts_with(L"\\\\?\\UNC\\");
  if (share && !given.starts_with(L"\\\\?\\UNC\\")) return fs::path(given.substr(4));
  if (share) return fs::path(L"\\\\" + named.substr(8));
  if (named.starts_with(L"\\\\?\\")) return fs::path(named.substr(4));
  return fs::path(named);
}

fs::path resolved_folder_of(const fs::path& path) {
  return resolved_path(platform_call_path(path).parent_path());
}

}  // namespace local_style_library::platform
