// Durable replacement of a file on Windows: write, flush to disk, then one
// MoveFileEx that replaces the target and returns only once it is on disk.
#include <windows.h>

#include <system_error>

#include "platform/durable_file.h"

namespace local_style_library::platform {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, DWORD error) {
  throw std::filesystem::filesystem_error(
      what, path, std::error_code(static_cast<int>(error), std::system_category()));
}

}  // namespace

void replace_file_durably(const std::filesystem::path& target,
                          const std::filesystem::path& temporary,
                          const std::function<void(const ContentWriter& write)>& produce) {
  HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("cannot create file", temporary, ::GetLastError());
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
    ::DeleteFileW(temporary.c_str());
    throw;
  }
  ::CloseHandle(file);
  if (!::MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    fail("cannot replace file", target, error);
  }
}

}  // namespace local_style_library::platform
