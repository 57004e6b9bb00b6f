// The identity file: {"index_sha256": HEX, "files": [[PATH, DEVICE, INODE,
// CHANGE_NS], ...]}, DEVICE and INODE null where they are left out.
#include "index_identity.h"

#include <cstdint>
#include <exception>
#include <limits>

#include "local_style_library/durable_file.h"
#include "local_style_library/json_text.h"
#include "local_style_library/regular_file.h"
#include "local_style_library/value.h"

namespace local_style_library {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view INDEX_SHA256 = "index_sha256";
constexpr std::string_view FILES = "files";

// JSON integers are 64-bit signed: the numbers travel as their bits.
Value number(const std::optional<std::uint64_t>& value) {
  if (!value) return Value(nullptr);
  return Value(static_cast<std::int64_t>(*value));
}

std::optional<std::uint64_t> number_of(const Value& value) {
  if (!value.is_int()) return std::nullopt;
  return static_cast<std::uint64_t>(value.as_int());
}

}  // namespace

fs::path identity_path_of(const fs::path& index_path) {
  fs::path path = index_path;
  path += ".identity";
  return path;
}

std::unordered_map<std::string, FileIdentity> read_identities(const fs::path& index_path,
                                                              std::string_view index_sha256) {
  std::unordered_map<std::string, FileIdentity> identities;
  try {
    RegularFile file(identity_path_of(index_path));
    const std::vector<std::uint8_t> bytes =
        file.read_rest(std::numeric_limits<std::uintmax_t>::max() - 1);
    const Value value =
        parse_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const Value* files = value.find(FILES);
    if (value.text_or(INDEX_SHA256) != index_sha256 || files == nullptr || !files->is_list())
      return identities;
    for (const Value& entry : files->as_list()) {
      if (!entry.is_list() || entry.as_list().size() != 4) continue;
      const List& parts = entry.as_list();
      if (!parts[0].is_string() || !parts[3].is_int()) continue;
      identities[std::string(parts[0].as_string())] =
          FileIdentity{number_of(parts[1]), number_of(parts[2]), parts[3].as_int()};
    }
  } catch (const std::exception&) {
    identities.clear();
  }
  return identities;
}

void write_identities(const fs::path& index_path, std::string_view index_sha256,
                      const std::vector<std::pair<std::string, FileIdentity>>& files) {
  List entries;
  entries.reserve(files.size());
  for (const auto& [path, identity] : files) {
    entries.push_back(Value(List{Value(path), number(identity.device), number(identity.inode),
                                 Value(identity.change_ns)}));
  }
  Value payload = Value::object();
  payload.set(INDEX_SHA256, Value(std::string(index_sha256)));
  payload.set(FILES, Value(std::move(entries)));
  platform::replace_file_durably(identity_path_of(index_path),
                                 [&](const platform::ContentWriter& write) {
                                   write_json_text(payload, {LineEnd::lf, false}, write);
                                 });
}

}  // namespace local_style_library
