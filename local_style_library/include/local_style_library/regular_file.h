// Reading a style file, or any file the library reads whole, through one open
// descriptor. Opening never waits: a FIFO, a device or anything else that is
// not a regular file is refused, also when it took the place of a listed file
// after the listing. Any thread may use its own RegularFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace local_style_library {

class RegularFile {
 public:
  // Opens `path` for reading, following links, without blocking. Throws
  // StyleScanError msg::NOT_A_REGULAR_FILE ("geen gewoon bestand") when what
  // was opened is not a regular file, and std::filesystem::filesystem_error
  // with the system's error when it cannot be opened. On Windows the file is
  // opened with sharing that lets another process replace or remove it.
  explicit RegularFile(const std::filesystem::path& path);

  // Opens `path` for reading as above, but a link as its last name is not
  // followed: it is refused with StyleScanError msg::NOT_A_REGULAR_FILE.
  struct LastNameNoLink {};
  RegularFile(const std::filesystem::path& path, LastNameNoLink);

  // Opens `relative` (names only, no root and no "..") below the folder
  // `folder`, which may itself be reached through links, without following
  // any link below it: a link on the way or at the end is refused with
  // StyleScanError msg::NOT_A_REGULAR_FILE; a missing name, or a file where
  // a folder should be, gives std::filesystem::filesystem_error.
  RegularFile(const std::filesystem::path& folder, const std::filesystem::path& relative);
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // The size in bytes, from the status of the opened file.
  std::uintmax_t size() const { return size_; }

  // The modification time of the opened file, from the same status read as
  // size(), made before any content is read: what modification_time_ns gives
  // for its path then, so that a change while the content is read leaves a
  // newer time behind.
  std::int64_t modification_time_ns() const { return modification_time_ns_; }

  // Up to `room` bytes from the current position into `into`; 0 at the end.
  // Throws std::filesystem::filesystem_error.
  std::size_t read(std::uint8_t* into, std::size_t room);

  // The rest of the file in one buffer sized by size(), at most `limit` + 1
  // bytes, so a caller can tell a file that grew past its limit.
  std::vector<std::uint8_t> read_rest(std::uintmax_t limit);

 private:
  // Takes over the open `descriptor` (a HANDLE on Windows): a regular file's
  // size is read, anything else closed and refused.
  void adopt(std::intptr_t descriptor);

  std::filesystem::path path_;
  std::intptr_t handle_ = -1;
  std::uintmax_t size_ = 0;
  std::int64_t modification_time_ns_ = 0;
};

// The modification time of the file at `path` (links followed) in whole
// nanoseconds since 1970, from the file system's own fields, as exactly as
// the platform keeps them (1 ns on Linux, 100 ns on Windows); a time that 64
// bits of nanoseconds cannot hold (before 1677, after 2262) gives the nearest
// value they can, INT64_MIN or INT64_MAX. Throws
// std::filesystem::filesystem_error.
std::int64_t modification_time_ns(const std::filesystem::path& path);

// The SHA-256 of the whole content of the regular file at `path`, as 64
// lower-case hexadecimal digits (a style record's `sha256`), read through one
// RegularFile in pieces of FILE_DIGEST_PIECE bytes, so that memory does not
// grow with the file. Throws as RegularFile does.
inline constexpr std::size_t FILE_DIGEST_PIECE = 1 << 20;
std::string file_sha256(const std::filesystem::path& path);

// Receives the consecutive pieces of a file's content.
using ContentPiece = std::function<void(const std::uint8_t* data, std::size_t size)>;

// Reads the rest of `file` in pieces of FILE_DIGEST_PIECE bytes, hands each to
// `piece` (when set) and returns the SHA-256 of all of them as file_sha256
// does. Throws as RegularFile::read does, or what `piece` throws.
std::string read_with_sha256(RegularFile& file, const ContentPiece& piece = {});

}  // namespace local_style_library
