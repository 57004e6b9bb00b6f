// The file analysis: size limits, one whole-file read, the file's SHA-256 and
// the parse result, joined into the style record.
#include "local_style_library/style_analysis.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "file_status.h"
#include "local_style_library/paths.h"
#include "local_style_library/vocabulary.h"
#include "parser.h"
#include "sha256.h"
#include "shared_values.h"
#include "style_bytes.h"

namespace local_style_library {

namespace fs = std::filesystem;

namespace {

// The file facts of a style record, as analyze_style_file took them.
struct FileFacts {
  std::string sha256;
  std::string path;  // resolved
  std::string filename;
  std::uintmax_t size;
  std::int64_t mtime_ns;
  std::string scan_root;  // resolved
};

// The style record: the ten file facts, then the parse result's keys.
Record joined_record(const FileFacts& facts, Record parsed) {
  const std::string& sha256 = facts.sha256;
  const std::string& filename = facts.filename;
  Record record = Value::object();
  Object& members = record.as_object();
  // Room for what every record of a scan gets from the marking (two counts
  // and variant_paths); the few that the marking gives more make room then.
  members.reserve(std::size(FILE_FACT_KEYS) + parsed.as_object().size() + 3);
  // The id holds the sha256 text, the path mostly the file name and the
  // name: each of those is held once, in the text that holds it.
  const Value id = Value::shared(Value(std::string(local_source::ID_PREFIX) + sha256));
  const std::string& path_string = facts.path;
  const Value path_value = Value::shared(Value(path_string));
  const std::string_view name = name_without_extension(filename);
  Value filename_value(filename);
  Value name_value(name);
  if (std::string_view(path_string).ends_with(filename)) {
    const std::size_t at = path_string.size() - filename.size();
    filename_value = Value::slice(path_value, at);
    if (std::string_view(filename).starts_with(name)) {
      name_value = Value::slice(path_value, at, name.size());
    }
  }
  members.append(key::ID, id);
  members.append(key::NAME, std::move(name_value));
  members.append(key::FILENAME, std::move(filename_value));
  members.append(key::PATH, path_value);
  members.append(key::SIZE, static_cast<std::int64_t>(facts.size));
  members.append(key::MTIME_NS, facts.mtime_ns);
  members.append(key::SHA256, Value::slice(id, local_source::ID_PREFIX.size()));
  // Texts that every record of a scan holds alike are shared.
  members.append(key::SOURCE, shared_text(local_source::SOURCE));
  members.append(key::SOURCE_LABEL, shared_text(local_source::SOURCE_LABEL));
  members.append(key::SCAN_ROOT, shared_text(facts.scan_root));
  for (const Object::Member member : parsed.as_object()) {
    members.append(member.key, std::move(member.value));
  }
  return record;
}

// The analysis of one file; `resolve()` gives the scan root's text and the
// file's resolved path once the content is parsed.
template <class Resolve>
Record analyze(const fs::path& path, const Resolve& resolve) {
  std::uintmax_t size = 0;
  std::int64_t mtime_ns = 0;
  const std::vector<std::uint8_t> content = _read_style_bytes(path, size, &mtime_ns);
  const std::string filename = path_text(path.filename());
  // The file's SHA-256 is taken during the parse, beside the event stream's.
  ParseExtras extras;
  extras.want_file_sha256 = true;
  Record parsed = _parse_style(std::span<const std::uint8_t>(content), filename, extras);
  auto [root, resolved] = resolve();
  return joined_record({hex_text(extras.file_sha256), path_text(resolved), filename, size, mtime_ns,
                        std::move(root)},
                       std::move(parsed));
}

// The resolved path of `file`, which the walk of `root.walked` produced: the
// resolved root joined with the names below the walk's root, as the walk
// follows no link below its root and yields none. nullopt for a path that
// does not start with the walk's root.
std::optional<fs::path> walked_path_resolved(const fs::path& file, const ResolvedScanRoot& root) {
  const fs::path::string_type& text = file.native();
  const fs::path::string_type& walked = root.walked.native();
  if (walked.empty() || text.size() <= walked.size() ||
      text.compare(0, walked.size(), walked) != 0) {
    return std::nullopt;
  }
  std::size_t at = walked.size();
  const auto separator = [](fs::path::value_type c) {
    return c == '/' || c == fs::path::preferred_separator;
  };
  // The walk joins names with one separator, none after a root that ends in one.
  if (!separator(walked.back())) {
    if (!separator(text[at])) return std::nullopt;
    ++at;
  }
  return root.resolved / fs::path(text.substr(at));
}

}  // namespace

ResolvedScanRoot resolve_scan_root(const fs::path& scan_root) {
  ResolvedScanRoot root;
  root.walked = scan_root;
  // The files below are named as resolved_path names them; the record's
  // `scan_root` is the root as analyze_style_file resolves it.
  root.resolved = resolved_path(fs::absolute(scan_root));
  root.text = path_text(fs::weakly_canonical(fs::absolute(scan_root)));
  return root;
}

Record analyze_style_file(const fs::path& path, const std::optional<fs::path>& scan_root) {
  return analyze(path, [&] {
    // The file's own folder is the one the caller named it in, resolved.
    // Resolved anew for each file: the library keeps nothing between calls,
    // and a link in the folder's path may point elsewhere by the next call.
    const bool given = scan_root && !scan_root->empty();
    const fs::path root =
        given ? fs::weakly_canonical(fs::absolute(*scan_root)) : platform::resolved_folder_of(path);
    return std::pair{path_text(root), resolved_path(path)};
  });
}

Record analyze_style_file(const fs::path& path, const ResolvedScanRoot& scan_root) {
  return analyze(path, [&] {
    std::optional<fs::path> resolved = walked_path_resolved(path, scan_root);
    return std::pair{scan_root.text, resolved ? std::move(*resolved) : resolved_path(path)};
  });
}

}  // namespace local_style_library
