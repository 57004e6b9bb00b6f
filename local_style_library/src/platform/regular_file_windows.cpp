// RegularFile on Windows: CreateFileW with full sharing (a reader never stops
// a writer from replacing the file), then the handle's type: only a file on
// disk that is not a folder is read; devices such as NUL or COM1 are refused.
#include <windows.h>

#include <system_error>

#include "local_style_library/errors.h"
#include "local_style_library/regular_file.h"

namespace local_style_library {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, DWORD error) {
  throw std::filesystem::filesystem_error(
      what, path, std::error_code(static_cast<int>(error), std::system_category()));
}

}  // namespace

RegularFile::RegularFile(const std::filesystem::path& path) : path_(path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("cannot open file", path, ::GetLastError());
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(file);
    throw StyleScanError(msg::NOT_A_REGULAR_FILE);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = (static_cast<std::uintmax_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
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

}  // namespace local_style_library
