// The identity file beside a style index (NAME.identity): which file each
// stored record was read from (FileIdentity), for index scan's reuse. The
// index's own format stays as host programs read it; the identity file
// belongs to one index text, whose SHA-256 it holds, so that after any other
// writer's change it is not trusted. Written and read under the writers' lock.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "file_stamp.h"

namespace local_style_library {

// The identity file's path: the index's with ".identity" appended.
std::filesystem::path identity_path_of(const std::filesystem::path& index_path);

// The identities that the identity file beside `index_path` holds, by path
// text, when it belongs to the index text whose SHA-256 is `index_sha256`;
// empty when it is missing, unreadable or belongs to another text. Never throws.
std::unordered_map<std::string, FileIdentity> read_identities(
    const std::filesystem::path& index_path, std::string_view index_sha256);

// Replaces the identity file beside `index_path` durably by one that belongs
// to the index text whose SHA-256 is `index_sha256`. Throws
// std::filesystem::filesystem_error.
void write_identities(const std::filesystem::path& index_path, std::string_view index_sha256,
                      const std::vector<std::pair<std::string, FileIdentity>>& files);

}  // namespace local_style_library
