// RegularFile on Windows: CreateFileW with full sharing (a reader never stops
// a writer from replacing the file), then the handle's type: only a file on
// disk that is not a folder is read; devices such as NUL or COM1 are refused.
// Extended-length paths, so that files past 260 characters open.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <iterator>
#include <system_error>

#include "file_time.h"
#include "local_style_library/errors.h"
#include "local_style_library/long_paths.h"
#include "local_style_library/regular_file.h"
#include "platform/windows_errors.h"

namespace local_style_library {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, DWORD error) {
  throw std::filesystem::filesystem_error(what, path, platform::windows_error_code(error));
}

}  // namespace

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_for_reading(const std::filesystem::path& path, DWORD flags) {
  return ::CreateFileW(platform_call_path(path).c_str(), GENERIC_READ, SHARE_ALL, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | flags, nullptr);
}

// Whether the entry that `file` has open as itself is a reparse point: a
// symbolic link, a junction, a mount point.
bool is_reparse_point(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  return ::GetFileInformationByHandle(file, &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

RegularFile::RegularFile(const std::filesystem::path& path) : path_(path) {
  HANDLE file = open_for_reading(path, 0);
  if (file == INVALID_HANDLE_VALUE) fail("cannot open file", path, ::GetLastError());
  adopt(reinterpret_cast<std::intptr_t>(file));
}

RegularFile::RegularFile(const std::filesystem::path& path, LastNameNoLink) : path_(path) {
  HANDLE file = open_for_reading(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) fail("cannot open file", path, ::GetLastError());
  if (is_reparse_point(file)) {
    ::CloseHandle(file);
    throw StyleScanError(msg::NOT_A_REGULAR_FILE);
  }
  adopt(reinterpret_cast<std::intptr_t>(file));
}

RegularFile::RegularFile(const std::filesystem::path& folder, const std::filesystem::path& relative)
    : path_(folder / relative) {
  if (relative.empty() || relative.has_root_name() || relative.has_root_directory())
    fail("cannot open file", path_, ERROR_FILE_NOT_FOUND);
  std::filesystem::path reached = folder;
  std::size_t left = std::distance(relative.begin(), relative.end());
  for (const std::filesystem::path& part : relative) {
    if (part == ".." || part == ".") fail("cannot open file", path_, ERROR_FILE_NOT_FOUND);
    reached /= part;
    if (--left == 0) break;
    // Each folder on the way is opened as itself: a link there is refused.
    HANDLE step = ::CreateFileW(platform_call_path(reached).c_str(), FILE_READ_ATTRIBUTES,
                                SHARE_ALL, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (step == INVALID_HANDLE_VALUE) fail("cannot open file", path_, ::GetLastError());
    const bool link = is_reparse_point(step);
    ::CloseHandle(step);
    if (link) throw StyleScanError(msg::NOT_A_REGULAR_FILE);
  }
  HANDLE file = open_for_reading(reached, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) fail("cannot open file", path_, ::GetLastError());
  if (is_reparse_point(file)) {
    ::CloseHandle(file);
    throw StyleScanError(msg::NOT_A_REGULAR_FILE);
  }
  adopt(reinterpret_cast<std::intptr_t>(file));
}

void RegularFile::adopt(std::intptr_t handle) {
  HANDLE file = reinterpret_cast<HANDLE>(handle);
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(file);
    throw StyleScanError(msg::NOT_A_REGULAR_FILE);
  }
  handle_ = handle;
  size_ = (static_cast<std::uintmax_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  modification_time_ns_ = nanoseconds_from_file_time(
      (static_cast<std::uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
      information.ftLastWriteTime.dwLowDateTime);
}

RegularFile::~RegularFile() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::size_t RegularFile::read(std::uint8_t* into, std::size_t room) {
  const DWORD chunk = room > 0x40000000u ? 0x40000000u : static_cast<DWORD>(room);
  DWORD got = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), into, chunk, &got, nullptr)) {
    fail("cannot read file", path_, ::GetLastError());
  }
  return got;
}

namespace {

std::int64_t written_time_ns(HANDLE file, const std::filesystem::path& path) {
  FILETIME written{};
  if (!::GetFileTime(file, nullptr, nullptr, &written))
    fail("cannot read file times", path, ::GetLastError());
  return nanoseconds_from_file_time((static_cast<std::uint64_t>(written.dwHighDateTime) << 32) |
                                    written.dwLowDateTime);
}

}  // namespace

std::int64_t modification_time_ns(const std::filesystem::path& path) {
  const std::filesystem::path call = platform_call_path(path);
  // A handle, not the attributes of the name: a link is followed to its file.
  HANDLE file = ::CreateFileW(call.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("cannot read file times", path, ::GetLastError());
  try {
    const std::int64_t time = written_time_ns(file, path);
    ::CloseHandle(file);
    return time;
  } catch (...) {
    ::CloseHandle(file);
    throw;
  }
}

}  // namespace local_style_library
