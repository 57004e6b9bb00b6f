// Whole-file reads on Windows: _wfopen and fread into one buffer.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "file_content.h"

namespace local_style_library::platform {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

}  // namespace

std::vector<std::uint8_t> read_file_content(const std::filesystem::path& path,
                                            std::uintmax_t expected_size, std::uintmax_t limit) {
  std::FILE* file = nullptr;
  if (const errno_t error = _wfopen_s(&file, path.c_str(), L"rb"); error != 0 || file == nullptr) {
    fail("cannot open file", path, error != 0 ? error : EIO);
  }
  const std::uintmax_t cap = limit + 1;
  // One spare byte lets the read that meets the end of the file land in the
  // buffer, so a file of the expected size is read without growing it.
  std::vector<std::uint8_t> content(static_cast<std::size_t>(std::min(expected_size + 1, cap)));
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      // The file grew since its status was read: look for more, never beyond the cap.
      if (content.size() >= cap) break;
      content.resize(static_cast<std::size_t>(
          std::min<std::uintmax_t>(cap, std::max<std::uintmax_t>(content.size() * 2, 4096))));
    }
    const std::size_t got = std::fread(content.data() + filled, 1, content.size() - filled, file);
    filled += got;
    if (got == 0) {
      const bool failed = std::ferror(file) != 0;
      std::fclose(file);
      if (failed) fail("cannot read file", path, EIO);
      content.resize(filled);
      return content;
    }
  }
  std::fclose(file);
  content.resize(filled);
  return content;
}

}  // namespace local_style_library::platform
