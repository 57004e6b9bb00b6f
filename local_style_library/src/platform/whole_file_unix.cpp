// Whole-file reads on POSIX systems: the file is mapped, not copied, so a
// large index costs no second buffer of its size.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/whole_file.h"

namespace local_style_library::platform {
namespace {

// The error arrives as an argument because the callers close the descriptor first, and that call
// may overwrite errno.
[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

// Owns one mapping until destruction, so views from text() are valid only while the object lives.
// A size of 0 means nothing was mapped and nothing is unmapped.
class MappedFile : public WholeFile {
 public:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  ~MappedFile() override {
    if (size_ != 0) ::munmap(data_, size_);
  }
  std::string_view text() const override {
    return size_ == 0 ? std::string_view()
                      : std::string_view(static_cast<const char*>(data_), size_);
  }

 private:
  void* data_;
  std::size_t size_;
};

}  // namespace

std::unique_ptr<WholeFile> read_whole_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot open file", path, errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    fail("cannot read file", path, error);
  }
  // open() also succeeds on a folder, so the type is checked here, on the descriptor that gets
  // mapped rather than on the path again.
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    fail("cannot read file", path, EINVAL);
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  void* data = nullptr;
  // mmap rejects a length of 0, so an empty file keeps a null pointer and skips the call.
  if (size != 0) {
    data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (data == MAP_FAILED) {
      const int error = errno;
      ::close(fd);
      fail("cannot read file", path, error);
    }
  }
  ::close(fd);
  // The mapping stays valid after its descriptor is closed.
  return std::make_unique<MappedFile>(data, size);
}

}  // namespace local_style_library::platform
