// Whole-file reads on top of the per-OS open and read of RegularFile.
#include "local_style_library/regular_file.h"

#include <algorithm>
#include <memory>

#include "sha256.h"

namespace local_style_library {

std::vector<std::uint8_t> RegularFile::read_rest(std::uintmax_t limit) {
  const std::uintmax_t cap = limit + 1;
  // One spare byte lets the read that meets the end of the file land in the
  // buffer, so a file of the expected size is read without growing it.
  std::vector<std::uint8_t> content(static_cast<std::size_t>(std::min(size_ + 1, cap)));
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      // The file grew since it was opened: look for more, never beyond the cap.
      if (content.size() >= cap) break;
      content.resize(static_cast<std::size_t>(
          std::min<std::uintmax_t>(cap, std::max<std::uintmax_t>(content.size() * 2, 4096))));
    }
    const std::size_t got = read(content.data() + filled, content.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  content.resize(filled);
  return content;
}

std::string file_sha256(const std::filesystem::path& path) {
  RegularFile file(path);
  return read_with_sha256(file);
}

std::string read_with_sha256(RegularFile& file, const ContentPiece& piece) {
  Sha256 hash;
  const auto buffer = std::make_unique<std::uint8_t[]>(FILE_DIGEST_PIECE);
  while (const std::size_t got = file.read(buffer.get(), FILE_DIGEST_PIECE)) {
    hash.update(buffer.get(), got);
    if (piece) piece(buffer.get(), got);
  }
  return hex_text(hash.finish());
}

}  // namespace local_style_library
