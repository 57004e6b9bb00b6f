// Whole-file reads on Windows: one read into memory. The file is not mapped,
// so a writer can replace it while the text is being parsed.
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "platform/whole_file.h"

namespace local_style_library::platform {
namespace {

class LoadedFile : public WholeFile {
 public:
  explicit LoadedFile(std::string text) : text_(std::move(text)) {}
  std::string_view text() const override { return text_; }

 private:
  std::string text_;
};

[[noreturn]] void fail(const std::filesystem::path& path) {
  throw std::filesystem::filesystem_error("cannot read file", path,
                                          std::make_error_code(std::errc::io_error));
}

}  // namespace

std::unique_ptr<WholeFile> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) fail(path);
  in.seekg(0, std::ios::beg);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), size)) fail(path);
  return std::make_unique<LoadedFile>(std::move(text));
}

}  // namespace local_style_library::platform
