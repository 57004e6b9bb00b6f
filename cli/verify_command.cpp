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
#include <unordered_set>

#include "app/logic/catalogue.h"
#include "app/logic/clean_library.h"
#include "arguments.h"
#include "commands.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "local_style_library/regular_file.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/vocabulary.h"
#include "messages.h"
#include "progress_line.h"
#include "text_output.h"

namespace pelmora_cli {
namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;
namespace key = lsl::key;
using app_logic::catalogue::tr;

constexpr std::string_view VERIFY_USAGE =
    "usage: pelmora-scan verify LIBRARY_FOLDER [--language CODE]\n"
    "  Checks a clean library against its manifest\n"
    "  (Pelmora_Clean_Library_Manifest.json in LIBRARY_FOLDER): every copied style\n"
    "  must be there, at its place relative to the library's folder (so a library\n"
    "  copied elsewhere, to a USB stick say, still verifies), with the SHA-256 that\n"
    "  the manifest names. The files are only read.\n"
    "  Prints \"stopped<TAB>LIBRARY_FOLDER\" first when the copy was stopped; then\n"
    "  one line per problem, \"missing\" or \"changed\" in the manifest's order, then\n"
    "  \"extra\" for style files that the manifest does not name, each with a tab\n"
    "  and the path relative to LIBRARY_FOLDER; then the counts.\n"
    "  --language CODE  {languages}, for every text\n"
    "                   printed\n"
    "  --OPTION=VALUE works as --OPTION VALUE; after -- the argument is the folder.\n"
    "  Exit status: 0 when everything matches, 1 when anything does not (also a\n"
    "  stopped copy) or the manifest is missing or unreadable, 2 for a usage error.\n";

// The most bytes of a manifest that are read; far beyond any real one.
constexpr std::uintmax_t MAX_MANIFEST_BYTES = std::uintmax_t{1} << 30;

// The manifest read from `path`; or, when it cannot be used, the catalogue
// key of why and the reader's own message.
struct Manifest {
  lsl::Record record;
  std::string_view problem_key;
  std::string error;
};

Manifest read_manifest(const fs::path& path) {
  try {
    lsl::RegularFile file(path);
    const std::vector<std::uint8_t> bytes = file.read_rest(MAX_MANIFEST_BYTES);
    if (bytes.size() > MAX_MANIFEST_BYTES) return {{}, "verify_manifest_incomplete", {}};
    lsl::Record record = lsl::parse_json(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const lsl::Value* styles = record.find(key::COPIED_STYLES);
    const lsl::Value* destination = record.find(key::DESTINATION);
    if (styles == nullptr || !styles->is_list() || destination == nullptr ||
        !destination->is_string()) {
      return {{}, "verify_manifest_incomplete", {}};
    }
    return {std::move(record), {}, {}};
  } catch (const std::exception& e) {
    return {{}, "verify_bad_manifest", e.what()};
  }
}

// The place of `copied_to` inside the library, relative to the manifest's
// `destination`; nullopt when it lies outside it or climbs out with "..".
std::optional<std::string> place_in_library(std::string_view copied_to,
                                            std::string_view destination) {
  std::optional<std::string> relative =
      lsl::relative_inside(copied_to, destination, lsl::platform_path_rule());
  if (!relative || relative->empty()) return std::nullopt;
  for (const fs::path& part : lsl::path_from_text(*relative))
    if (part == "..") return std::nullopt;
  return relative;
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
  set_output_language(language);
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
  const std::string_view destination = manifest.record.text_or(key::DESTINATION);
  const lsl::PathRule rule = lsl::platform_path_rule();

  std::string out;
  const lsl::Value* stopped = manifest.record.find(key::STOPPED);
  const bool was_stopped = stopped != nullptr && stopped->is_bool() && stopped->as_bool();
  if (was_stopped) out += "stopped\t" + shown_name(given, stdout) + "\n";

  std::int64_t missing = 0, changed = 0, extra = 0;
  std::unordered_set<std::string> named;  // root_key of each place in the library
  ProgressLine line;
  const auto total = static_cast<std::int64_t>(copied.size());
  std::int64_t done = 0;
  line.draw_count(0, total, language, "verify_checking", true);
  for (const lsl::Value& entry : copied) {
    const std::string_view copied_to = entry.text_or(key::COPIED_TO);
    const std::optional<std::string> place = place_in_library(copied_to, destination);
    if (place) named.insert(lsl::root_key(*place, rule));
    const fs::path file = place ? library / lsl::path_from_text(*place) : fs::path();
    const bool there = place && fs::is_regular_file(fs::status(file, error));
    std::string_view problem;
    if (!there) {
      problem = "missing";
      ++missing;
    } else {
      std::string digest;
      try {
        digest = lsl::file_sha256(file);
      } catch (const std::exception& e) {
        line.finish();
        warn(tr(language, "verify_unreadable",
                {{"path", lsl::path_text(file)}, {"error", e.what()}}));
      }
      if (digest.empty() || digest != entry.text_or(key::SHA256)) {
        problem = "changed";
        ++changed;
      }
    }
    if (!problem.empty())
      out += std::string(problem) + "\t" + shown_name(place ? *place : copied_to, stdout) + "\n";
    ++done;
    line.draw_count(done, total, language, "verify_checking", done == total);
  }

  const std::string library_text = lsl::path_text(library);
  lsl::StyleFileWalk walk = lsl::_iter_style_files(library);
  try {
    while (std::optional<fs::path> file = walk.next()) {
      const std::optional<std::string> place =
          lsl::relative_inside(lsl::path_text(*file), library_text, rule);
      if (place && named.contains(lsl::root_key(*place, rule))) continue;
      out += "extra\t" + shown_name(place ? *place : lsl::path_text(*file), stdout) + "\n";
      ++extra;
    }
  } catch (const std::exception& e) {
    line.finish();
    return fail_with_error(language, e.what());
  }
  line.finish();

  out += tr(language, "verify_counts",
            {{"checked", total}, {"missing", missing}, {"changed", changed}, {"extra", extra}}) +
         "\n";
  write_text(stdout, out);
  return was_stopped || missing + changed + extra > 0 ? EXIT_FAILED : EXIT_OK;
}

}  // namespace pelmora_cli
