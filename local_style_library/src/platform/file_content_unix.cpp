// Whole-file reads on POSIX: open and read into one buffer.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "file_content.h"

namespace local_style_library::platform {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { ::close(descriptor_); }
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

}  // namespace

std::vector<std::uint8_t> read_file_content(const std::filesystem::path& path,
                                            std::uintmax_t expected_size, std::uintmax_t limit) {
  int raw = -1;
  do {
    raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) fail("cannot open file", path, errno);
  const Descriptor file(raw);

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
    const ssize_t got = ::read(file.get(), content.data() + filled, content.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("cannot read file", path, errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  return content;
}

}  // namespace local_style_library::platform
