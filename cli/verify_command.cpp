// pelmora-scan verify LIBRARY_FOLDER [--language CODE]: a clean library
// against its manifest, wherever the library now lies (a USB stick, say):
// every copied style is there with the SHA-256 that the manifest names, and
// no style file is there that the manifest does not name.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/clean_library.h"
#include "app/logic/fixed_texts.h"
#include "arguments.h"
#include "commands.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "local_style_library/regular_file.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/text.h"
#include "local_style_library/vocabulary.h"
#include "messages.h"
#include "progress_line.h"
#include "text_output.h"

namespace pelmora_cli {
namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;
namespace key = app_logic::key;
using app_logic::catalogue::tr;

constexpr std::string_view VERIFY_USAGE =
    "usage: pelmora-scan verify LIBRARY_FOLDER [--language CODE] [--quiet] [--no-progress]\n"
    "  Checks a clean library against its manifest\n"
    "  (Pelmora_Clean_Library_Manifest.json in LIBRARY_FOLDER): every copied style\n"
    "  must be there, at its place relative to the library's folder (so a library\n"
    "  copied elsewhere, to a USB stick say, still verifies), with the SHA-256 that\n"
    "  the manifest names. The files are only read, and no link below\n"
    "  LIBRARY_FOLDER is followed: a link where a copy should be is changed.\n"
    "  Prints \"stopped<TAB>LIBRARY_FOLDER\" first when the copy was stopped; then\n"
    "  one line per problem, \"missing\" or \"changed\" in the manifest's order, then\n"
    "  \"extra\" for style files that the manifest does not name, each with a tab\n"
    "  and the path relative to LIBRARY_FOLDER; then \"copy_failed<TAB>SOURCE\" for\n"
    "  each copy that failed when the library was made; then the counts.\n"
    "  --language CODE  {languages}, for every text\n"
    "                   printed\n"
    "{output_options}"
    "  --OPTION=VALUE works as --OPTION VALUE; after -- the argument is the folder.\n"
    "  Exit status: 0 when everything matches, 1 when anything does not (also a\n"
    "  stopped copy or a failed one) or the manifest is missing or unreadable\n"
    "  (output that could not be written too), 2 for a usage error.\n";

// The most bytes of a manifest that are read; far beyond any real one.
constexpr std::uintmax_t MAX_MANIFEST_BYTES = std::uintmax_t{1} << 30;

// The manifest read from `path`; or, when it cannot be used, the catalogue
// key of why and the reader's own message.
struct Manifest {
  // Filled only on success; COPIED_STYLES is then a list and DESTINATION a string.
  lsl::Record record;
  // Empty when `record` can be used. Test this and not `error`, which is empty for an incomplete
  // manifest too.
  std::string_view problem_key;
  std::string error;
};

// A std::exception from opening, reading or parsing ends here as verify_bad_manifest with its
// text, so run_verify needs no try block around the call.
Manifest read_manifest(const fs::path& path) {
  try {
    lsl::RegularFile file(path);
    const std::vector<std::uint8_t> bytes = file.read_rest(MAX_MANIFEST_BYTES);
    // A manifest of exactly MAX_MANIFEST_BYTES still passes; one byte more is refused before the
    // parser sees it.
    if (bytes.size() > MAX_MANIFEST_BYTES) return {{}, "verify_manifest_incomplete", {}};
    lsl::Record record = lsl::parse_json(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const lsl::Value* styles = record.find(key::COPIED_STYLES);
    const lsl::Value* destination = record.find(key::DESTINATION);
    // run_verify dereferences find(COPIED_STYLES) without a test of its own and relies on this
    // one.
    if (styles == nullptr || !styles->is_list() || destination == nullptr ||
        !destination->is_string()) {
      return {{}, "verify_manifest_incomplete", {}};
    }
    return {std::move(record), {}, {}};
  } catch (const std::exception& e) {
    return {{}, "verify_bad_manifest", e.what()};
  }
}

// The place of `copied_to` inside the library: what is left after the
// manifest's `destination` is taken off; nullopt when that is empty, has a
// root name (a drive) or a root folder, or climbs out with "..".
std::optional<std::string> place_in_library(std::string_view copied_to,
                                            std::string_view destination) {
  std::optional<std::string> relative =
      lsl::relative_inside(copied_to, destination, lsl::platform_path_rule());
  if (!relative || relative->empty()) return std::nullopt;
  const fs::path path = lsl::path_from_text(*relative);
  if (path.has_root_name() || path.has_root_directory()) return std::nullopt;
  for (const fs::path& part : path)
    if (part == "..") return std::nullopt;
  return relative;
}

// The style files found in the library, by their place in it, each named by
// one manifest entry at most. A manifest holds a name that is not UTF-8 with
// U+FFFD in place of each odd byte, so such a name is also found by that form.
class LibraryFiles {
 public:
  explicit LibraryFiles(const fs::path& library) : rule_(lsl::platform_path_rule()) {
    const std::string library_text = lsl::path_text(library);
    lsl::StyleFileWalk walk = lsl::_iter_style_files(library);
    while (std::optional<fs::path> file = walk.next()) {
      const std::string text = lsl::path_text(*file);
      std::string place = lsl::relative_inside(text, library_text, rule_).value_or(text);
      exact_.emplace(lsl::root_key(place, rule_), places_.size());
      by_shown_name_[shown_key(place)].push_back(places_.size());
      places_.push_back(std::move(place));
    }
    named_.assign(places_.size(), false);
  }

  // Marks the file at `place` as named, when the walk found it.
  void name(const std::string& place) {
    const auto found = exact_.find(lsl::root_key(place, rule_));
    if (found != exact_.end()) named_[found->second] = true;
  }

  // The places not yet named whose names read as `place` once made UTF-8.
  std::vector<std::string> unnamed_like(const std::string& place) const {
    std::vector<std::string> like;
    const auto found = by_shown_name_.find(shown_key(place));
    if (found == by_shown_name_.end()) return like;
    for (const std::size_t i : found->second)
      if (!named_[i]) like.push_back(places_[i]);
    return like;
  }

  // The places that no entry named, in walk order.
  std::vector<std::string> unnamed() const {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < places_.size(); ++i)
      if (!named_[i]) rest.push_back(places_[i]);
    return rest;
  }

 private:
  std::string shown_key(const std::string& place) const {
    return lsl::root_key(lsl::valid_utf8_text(place), rule_);
  }

  lsl::PathRule rule_;
  std::vector<std::string> places_;
  std::vector<bool> named_;
  std::unordered_map<std::string, std::size_t> exact_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_shown_name_;
};

enum class Found { intact, changed, missing };

// The SHA-256 of the file at `place` below `library`, opened without
// following any link: nullopt when nothing is there, or a folder; empty text
// for a link, or anything else that is no regular file, where a copy should be.
std::optional<std::string> digest_below(const fs::path& library, const std::string& place) {
  // A folder in a copy's place holds no copy; a link or a device stands in for one.
  const auto is_folder = [&] {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(library / lsl::path_from_text(place), error));
  };
  try {
    lsl::RegularFile file(library, lsl::path_from_text(place));
    return lsl::read_with_sha256(file);
  } catch (const lsl::StyleScanError&) {
    if (is_folder()) return std::nullopt;
    return std::string();
  } catch (const fs::filesystem_error& e) {
    if (e.code() == std::errc::no_such_file_or_directory ||
        e.code() == std::errc::not_a_directory || is_folder())
      return std::nullopt;
    throw;
  }
}

// How the copy of one manifest entry, at `place`, stands in the library.
Found check_entry(const fs::path& library, const std::string& place, std::string_view sha256,
                  LibraryFiles& files) {
  if (const std::optional<std::string> digest = digest_below(library, place)) {
    files.name(place);
    return *digest == sha256 ? Found::intact : Found::changed;
  }
  // A name that was not UTF-8: the file whose name reads as the manifest's,
  // one with the manifest's SHA-256 first.
  const std::vector<std::string> like = files.unnamed_like(place);
  for (const std::string& candidate : like) {
    if (digest_below(library, candidate).value_or("") == sha256) {
      files.name(candidate);
      return Found::intact;
    }
  }
  if (like.empty()) return Found::missing;
  files.name(like.front());
  return Found::changed;
}

// What verify found wrong: one line for each missing, changed or extra copy,
// in the manifest's order and then the walk's, and their counts.
struct Problems {
  std::string lines;
  std::int64_t missing = 0, changed = 0, extra = 0;
};

// Checks every copy that `manifest` names in `library`, with the progress
// line, and the style files it does not name. Throws what ends the walk.
Problems check_library(const fs::path& library, const lsl::Record& manifest,
                       std::string_view language) {
  const lsl::List& copied = manifest.find(key::COPIED_STYLES)->as_list();
  const std::string_view destination = manifest.text_or(key::DESTINATION);
  Problems problems;
  ProgressLine line;
  const auto total = static_cast<std::int64_t>(copied.size());
  std::int64_t done = 0;
  line.draw_count(0, total, language, "verify_checking", true);
  std::optional<LibraryFiles> files;
  try {
    files.emplace(library);
  } catch (...) {
    line.finish();
    throw;
  }
  for (const lsl::Value& entry : copied) {
    const std::string_view copied_to = entry.text_or(key::COPIED_TO);
    const std::optional<std::string> place = place_in_library(copied_to, destination);
    Found found = Found::missing;
    try {
      if (place) found = check_entry(library, *place, entry.text_or(key::SHA256), *files);
    } catch (const std::exception& e) {
      line.finish();
      warn(tr(
          language, "verify_unreadable",
          {{"path", lsl::path_text(library / lsl::path_from_text(*place))}, {"error", e.what()}}));
      found = Found::changed;
    }
    if (found != Found::intact) {
      problems.lines += std::string(found == Found::missing ? "missing" : "changed") + "\t" +
                        shown_name(place ? *place : copied_to, stdout) + "\n";
      ++(found == Found::missing ? problems.missing : problems.changed);
    }
    ++done;
    line.draw_count(done, total, language, "verify_checking", done == total);
  }
  line.finish();
  for (const std::string& place : files->unnamed()) {
    problems.lines += "extra\t" + shown_name(place, stdout) + "\n";
    ++problems.extra;
  }
  return problems;
}

// Appends a copy_failed line for each copy failure of the manifest `record`
// to `out` and returns how many there are: a copy that failed is no copy of
// the library, whatever else holds.
std::int64_t copy_failed_lines(const lsl::Record& record, std::string& out) {
  std::int64_t copy_failed = 0;
  if (const lsl::Value* failures = record.find(key::COPY_FAILURES);
      failures != nullptr && failures->is_list()) {
    for (const lsl::Value& failure : failures->as_list()) {
      out += "copy_failed\t" + shown_name(failure.text_or(key::SOURCE), stdout) + "\n";
      ++copy_failed;
    }
  }
  return copy_failed;
}

}  // namespace

int run_verify(std::span<const std::string_view> args) {
  ParsedArguments parsed = parse_arguments(args, {});
  if (parsed.help && !parsed.problem) {
    write_text(stdout, usage_with_languages(VERIFY_USAGE));
    return EXIT_OK;
  }
  if (parsed.operands.size() != 1) parsed.report(problem("usage_verify_folder"));
  const std::string& language = parsed.language;
  use_output_options(parsed);
  if (parsed.problem) return usage_error_in("verify", language, (*parsed.problem)(language));
  const std::string_view given = parsed.operands.front();
  if (std::optional<std::string> problem = folder_problem(given, language)) return fail(*problem);

  const fs::path library = lsl::path_from_text(given);
  const fs::path manifest_path = library / app_logic::MANIFEST_NAME;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(manifest_path, error))) {
    return fail(tr(language, "verify_no_manifest", {{"path", lsl::path_text(manifest_path)}}));
  }
  const Manifest manifest = read_manifest(manifest_path);
  if (!manifest.problem_key.empty()) {
    return fail(tr(language, manifest.problem_key,
                   {{"path", lsl::path_text(manifest_path)}, {"error", manifest.error}}));
  }
  const lsl::List& copied = manifest.record.find(key::COPIED_STYLES)->as_list();

  std::string out;
  const lsl::Value* stopped = manifest.record.find(key::STOPPED);
  const bool was_stopped = stopped != nullptr && stopped->is_bool() && stopped->as_bool();
  if (was_stopped) out += "stopped\t" + shown_name(given, stdout) + "\n";

  Problems problems;
  try {
    problems = check_library(library, manifest.record, language);
  } catch (const std::exception& e) {
    return fail_with_error(language, e.what());
  }
  out += problems.lines;
  const std::int64_t copy_failed = copy_failed_lines(manifest.record, out);

  if (!quiet()) {
    out += tr(language, "verify_counts",
              {{"checked", static_cast<std::int64_t>(copied.size())},
               {"missing", problems.missing},
               {"changed", problems.changed},
               {"extra", problems.extra}}) +
           "\n";
  }
  write_text(stdout, out);
  return was_stopped || problems.missing + problems.changed + problems.extra + copy_failed > 0
             ? EXIT_FAILED
             : EXIT_OK;
}

}  // namespace pelmora_cli
