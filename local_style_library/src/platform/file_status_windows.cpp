// Status and resolution on Windows: a handle opened through the
// extended-length form, which Win32 does not rewrite, its information, and
// the name the file system gives it (GetFinalPathNameByHandleW).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "file_status.h"
#include "local_style_library/long_paths.h"
#include "platform/windows_errors.h"

namespace local_style_library::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& path, DWORD error) {
  throw fs::filesystem_error(what, path, windows_error_code(error));
}

// A handle on `path` for its attributes only, links followed; folders too.
HANDLE open_attributes(const fs::path& path) {
  HANDLE file = ::CreateFileW(platform_call_path(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("cannot read file status", path, ::GetLastError());
  return file;
}

// Whether the file system's name `named` is `given` but for the trailing dots
// and spaces of its names and their letter case: then `given` holds the names
// as they are (wine drops such dots where Windows keeps them).
bool differs_only_in_trimming(const std::wstring& named, const std::wstring& given) {
  const auto parts = [](const std::wstring& text) {
    std::vector<std::wstring> names;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L'\\', start)) != std::wstring::npos; start = end + 1)
      names.push_back(text.substr(start, end - start));
    names.push_back(text.substr(start));
    return names;
  };
  const std::vector<std::wstring> a = parts(named), b = parts(given);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::wstring trimmed = b[i];
    while (!trimmed.empty() && (trimmed.back() == L'.' || trimmed.back() == L' '))
      trimmed.pop_back();
    if (a[i] != b[i] &&
        ::CompareStringOrdinal(a[i].c_str(), -1, trimmed.c_str(), -1, TRUE) != CSTR_EQUAL)
      return false;
  }
  return true;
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

}  // namespace local_style_library::platform

namespace local_style_library {

namespace fs = std::filesystem;

fs::path resolved_path(const fs::path& path) {
  const fs::path call = platform_call_path(path);
  HANDLE file = platform::open_attributes(path);
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD length = 0;
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    length = ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    error = ::GetLastError();
    if (length > 0 && length < buffer.size()) break;
    // Too small: Windows tells the size it needs, wine only ERROR_MORE_DATA.
    if (length == 0 && error != ERROR_MORE_DATA && error != ERROR_INSUFFICIENT_BUFFER) break;
    if (buffer.size() > 65536) break;
    buffer.resize(std::max<std::size_t>(length + 1, buffer.size() * 2));
  }
  ::CloseHandle(file);
  const std::wstring& given = call.native();
  // Where the system cannot name the file (wine past 260 characters), it
  // stands as given, made absolute: the walk reaches it through no link.
  if (length == 0)
    return fs::path(given.starts_with(L"\\\\?\\UNC\\") ? L"\\" + given.substr(8) : given.substr(4));
  std::wstring named(buffer.data(), length);
  // A drive that names a network share keeps its letter, as the user gave it.
  const bool share = named.starts_with(L"\\\\?\\UNC\\");
  if (share && !given.starts_with(L"\\\\?\\UNC\\")) return fs::path(given.substr(4));
  if (share) return fs::path(L"\\\\" + named.substr(8));
  if (named.starts_with(L"\\\\?\\")) named = named.substr(4);
  const std::wstring as_given = given.substr(4);
  return fs::path(platform::differs_only_in_trimming(named, as_given) ? as_given : named);
}

}  // namespace local_style_library

namespace local_style_library::platform {

fs::path resolved_folder_of(const fs::path& path) {
  return resolved_path(platform_call_path(path).parent_path());
}

}  // namespace local_style_library::platform
