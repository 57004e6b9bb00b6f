// The index writers' lock and durable replacement on Windows: LockFileEx; a
// temporary file created with CREATE_NEW, flushed to disk, then renamed over
// the target with POSIX semantics, or else by one MoveFileEx that replaces the
// target and returns only once it is on disk.
// Extended-length paths, so that an index past 260 characters saves too.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "local_style_library/long_paths.h"
#include "platform/durable_file.h"

namespace local_style_library::platform {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, DWORD error) {
  throw std::filesystem::filesystem_error(
      what, path, std::error_code(static_cast<int>(error), std::system_category()));
}

std::wstring random_letters() {
  static constexpr wchar_t LETTERS[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}() ^
                                      (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32)};
  std::wstring text(8, L' ');
  for (wchar_t& c : text) c = LETTERS[random() % (sizeof LETTERS / sizeof LETTERS[0] - 1)];
  return text;
}

// A new temporary file beside `target`: CREATE_NEW fails on any existing
// name, a link included, so a link planted there is never followed.
HANDLE create_temporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  for (int attempt = 0;; ++attempt) {
    temporary = target.parent_path() / temporary_prefix(target);
    temporary += random_letters();
    // DELETE access lets the open handle rename the file over the target.
    HANDLE file = ::CreateFileW(platform_call_path(temporary).c_str(), GENERIC_WRITE | DELETE, 0,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = ::GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt > 100) {
      fail("cannot create file", temporary, error);
    }
  }
}

// Renames the open file `file` over `target` with POSIX semantics (Windows 10
// from 1607 on): the replace goes through while readers have the old file open
// with delete sharing, as load_index opens it. False where the system does
// not know the call or refuses it; the caller then renames by name.
bool rename_over(HANDLE file, const std::filesystem::path& target) {
  constexpr auto FILE_RENAME_INFO_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  constexpr DWORD REPLACE_IF_EXISTS = 0x1, POSIX_SEMANTICS = 0x2;
  const std::wstring name = platform_call_path(target);
  const std::size_t size =
      offsetof(FILE_RENAME_INFO, FileName) + (name.size() + 1) * sizeof(wchar_t);
  std::vector<unsigned char> buffer(size);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = REPLACE_IF_EXISTS | POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  return ::SetFileInformationByHandle(file, FILE_RENAME_INFO_EX, info, static_cast<DWORD>(size)) !=
         0;
}

// True for the errors with which a replace fails while another process has
// the old file open without delete sharing (a virus scanner, an indexer).
bool held_for_a_moment(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

}  // namespace

void replace_file_durably(const std::filesystem::path& target,
                          const std::function<void(const ContentWriter& write)>& produce) {
  std::filesystem::path temporary;
  HANDLE file = create_temporary(target, temporary);
  try {
    produce([&](std::string_view piece) {
      std::size_t written = 0;
      while (written < piece.size()) {
        const std::size_t left = piece.size() - written;
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!::WriteFile(file, piece.data() + written, chunk, &n, nullptr)) {
          fail("cannot write file", temporary, ::GetLastError());
        }
        written += n;
      }
    });
    if (!::FlushFileBuffers(file)) fail("cannot flush file", temporary, ::GetLastError());
  } catch (...) {
    ::CloseHandle(file);
    ::DeleteFileW(platform_call_path(temporary).c_str());
    throw;
  }
  if (rename_over(file, target)) {
    ::FlushFileBuffers(file);  // the rename on disk too, as MOVEFILE_WRITE_THROUGH gives
    ::CloseHandle(file);
    return;
  }
  ::CloseHandle(file);
  // By name, where the system cannot rename an open file over another or the
  // old file is held without delete sharing: about two seconds of retries,
  // waiting longer each time.
  DWORD error = ERROR_SUCCESS;
  for (DWORD wait = 10; wait <= 640; wait *= 2) {
    if (::MoveFileExW(platform_call_path(temporary).c_str(), platform_call_path(target).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return;
    }
    error = ::GetLastError();
    if (!held_for_a_moment(error)) break;
    ::Sleep(wait);
  }
  ::DeleteFileW(platform_call_path(temporary).c_str());
  fail("cannot replace file", target, error);
}

FileLock::FileLock(const std::filesystem::path& lock_path, const std::filesystem::path&)
    : path_(lock_path) {
  // FILE_FLAG_OPEN_REPARSE_POINT: a link under the lock's name is opened as
  // itself, never followed. The new file takes the folder's inherited rights.
  HANDLE file =
      ::CreateFileW(platform_call_path(lock_path).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("cannot open lock file", lock_path, ::GetLastError());
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    fail("cannot lock", lock_path, ERROR_INVALID_PARAMETER);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

bool FileLock::try_lock() {
  OVERLAPPED whole{};
  if (::LockFileEx(reinterpret_cast<HANDLE>(handle_),
                   LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &whole)) {
    return true;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
  fail("cannot lock", path_, error);
}

FileLock::~FileLock() {
  // Closing the handle releases the lock.
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace local_style_library::platform
