// pelmora-scan compare FOLDER --with OTHER [--json FILE] [--language CODE]
// [--jobs N]: which styles of FOLDER (a USB stick, say) the collection OTHER
// already holds, by content rather than by name. OTHER is a folder, scanned as
// FOLDER is, or a style index file, read and never rescanned.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/compare.h"
#include "app/logic/fixed_texts.h"
#include "app/logic/row_view.h"
#include "arguments.h"
#include "commands.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "local_style_library/record_rules.h"
#include "local_style_library/style_index.h"
#include "messages.h"
#include "progress_line.h"
#include "report_files.h"
#include "scan_progress.h"
#include "text_output.h"

namespace pelmora_cli {
namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;
namespace key = app_logic::key;
namespace relation = app_logic::relation;
using app_logic::catalogue::tr;

constexpr std::string_view COMPARE_USAGE =
    "usage: pelmora-scan compare FOLDER --with OTHER [--json FILE] [--language CODE]\n"
    "                            [--jobs N] [--quiet] [--no-progress]\n"
    "  Tells for each style file below FOLDER how it relates to the styles of\n"
    "  OTHER, a folder or a style index file (read, never rescanned), by content\n"
    "  rather than by name, the first that holds:\n"
    "    exact      OTHER has a style with the same bytes (SHA-256)\n"
    "    variant    OTHER has a style with the same music (musical fingerprint)\n"
    "    same_name  OTHER has a style of the same file name (letter case aside),\n"
    "               with other content\n"
    "    new        none of these\n"
    "    failed     the file could not be analysed; it is never matched\n"
    "  Prints a table (relation, path, first match) and the counts, with the\n"
    "  styles of OTHER that FOLDER lacks counted as missing from the folder.\n"
    "  --with OTHER     the folder or style index file to compare with\n"
    "  --json FILE      also write the comparison as JSON to FILE; FILE - writes it\n"
    "                   to standard output instead of the table:\n"
    "                   {\"folder\", \"with\", \"counts\": {exact, variant, same_name,\n"
    "                   new, failed, missing_from_folder}, \"styles\": [{\"path\",\n"
    "                   \"relation\", \"matches\": [paths in OTHER]} or {\"path\",\n"
    "                   \"relation\": \"failed\", \"error\"}], \"missing_from_folder\":\n"
    "                   [paths in OTHER]}\n"
    "                   FILE never goes inside FOLDER or OTHER, nor over OTHER\n"
    "  --language CODE  {languages}, for every text\n"
    "                   printed; the library's messages about a file stay Dutch\n"
    "  -j, --jobs N     analyse N files at once (default: one per core)\n"
    "{output_options}"
    "  --OPTION=VALUE works as --OPTION VALUE; after -- every argument is FOLDER.\n"
    "  Exit status: 0 when compared, 1 when FOLDER or OTHER cannot be read or the\n"
    "  JSON cannot be written (other output too), 2 for a usage error, 130 or 143\n"
    "  when Ctrl+C or SIGTERM stopped the JSON's write (the earlier file stays\n"
    "  whole).\n";

// The key usage_compare_with serves twice: here for --with without a value, and in run_compare
// when --with is absent altogether.
constexpr CommandOption COMPARE_OPTIONS[] = {
    {"--with", true, "usage_compare_with"},
    {"--json", true, "usage_file_needed"},
    {"--jobs", true, "usage_jobs_needed"},
};

// The records of a scan of `root` in walk order, style records and error
// records in turn as the walk met their files; or the scan's fatal message.
struct WalkOrderScan {
  // Empty means that the scan failed and `fatal` says why. A folder without styles gives an
  // engaged but empty list instead.
  std::optional<lsl::List> records;
  std::string fatal;
};

WalkOrderScan scan_in_walk_order(const fs::path& root, unsigned jobs, std::string_view language) {
  // The scan hands over the style records, then the error records, each in
  // walk order; the walk itself tells where each error record stood.
  std::vector<fs::path> walked;
  app_logic::ScanSteps steps = app_logic::library_scan_steps();
  steps.walk = [walk = steps.walk, &walked](const fs::path& folder,
                                            const app_logic::WalkFound& found) {
    walked = walk(folder, found);
    return walked;
  };
  ScanResult scan = scan_with_progress(root, jobs, language, steps);
  if (!scan.done) return {std::nullopt, scan.fatal};
  lsl::List& all = scan.done->records;
  std::unordered_set<std::string> failed;
  auto first_error = all.begin();
  for (; first_error != all.end(); ++first_error)
    if (local_style_library::is_error_record(*first_error)) break;
  for (auto it = first_error; it != all.end(); ++it) failed.emplace(it->text_or(key::PATH));
  lsl::List ordered;
  ordered.reserve(all.size());
  auto style = all.begin();
  auto error = first_error;
  for (const fs::path& file : walked) {
    if (failed.contains(lsl::path_text(file))) {
      if (error != all.end()) ordered.push_back(std::move(*error++));
    } else if (style != first_error) {
      ordered.push_back(std::move(*style++));
    }
  }
  return {std::move(ordered), {}};
}

// Relative parts and links are resolved as far as the path exists: from /home/a, "../lib" becomes
// "/home/lib" when no links are involved. If resolving fails, the path is returned as it was
// given.
std::string resolved_text(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  return lsl::path_text(error ? path : resolved);
}

// The key is built from the relation, "same_name" giving "relation_same_name", so a new relation
// also needs a catalogue text of that name.
std::string relation_text(std::string_view kind, std::string_view language) {
  return tr(language, "relation_" + std::string(kind));
}

// The table for people: a heading, one row per style (relation, path, first
// match, or for a failed file its message), then the counts.
std::string table_text(const lsl::Record& comparison, std::string_view language) {
  struct Row {
    std::string relation, path, match;
  };
  std::vector<Row> rows = {{tr(language, "compare_relation"), tr(language, "path"),
                            tr(language, "compare_first_match")}};
  for (const lsl::Value& style : comparison.find(key::STYLES)->as_list()) {
    Row row{relation_text(style.text_or(key::RELATION), language),
            shown_name(style.text_or(key::PATH), stdout),
            {}};
    if (const lsl::Value* matches = style.find(key::MATCHES);
        matches && !matches->as_list().empty())
      row.match = shown_name(matches->as_list().front().as_string(), stdout);
    if (style.text_or(key::RELATION) == relation::FAILED)
      row.match = shown_name(style.text_or(key::ERROR_MESSAGE), stdout);
    rows.push_back(std::move(row));
  }
  std::int64_t relation_width = 0, path_width = 0;
  for (const Row& row : rows) {
    relation_width = std::max(relation_width, text_width(row.relation));
    path_width = std::max(path_width, text_width(row.path));
  }
  std::string text;
  for (const Row& row : rows) {
    std::string line =
        padded(row.relation, relation_width) + "  " +
        (row.match.empty() ? row.path : padded(row.path, path_width) + "  " + row.match);
    text += line + "\n";
  }
  if (quiet()) return text;
  const lsl::Value& counts = *comparison.find(key::COUNTS);
  text += tr(language, "compare_counts",
             {{"exact", counts.int_or(key::EXACT)},
              {"variant", counts.int_or(key::VARIANT)},
              {"same_name", counts.int_or(key::SAME_NAME)},
              {"new", counts.int_or(key::NEW)},
              {"failed", counts.int_or(key::FAILED)},
              {"missing", counts.int_or(key::MISSING_FROM_FOLDER)}}) +
          "\n";
  return text;
}

// The style records of the style index file `other` that hold a `sha256`;
// nullopt when it is no readable index, or a file whose styles are no style
// records (a comparison, a report).
std::optional<lsl::List> index_styles(const fs::path& other) {
  std::optional<lsl::Record> index = lsl::read_index_file(other);
  if (!index || !lsl::holds_only_style_records(*index)) return std::nullopt;
  lsl::List styles;
  for (lsl::Value& style : (*index)[key::STYLES].as_list())
    if (!style.text_or(key::SHA256).empty()) styles.push_back(std::move(style));
  return styles;
}

// Writes the table of `comparison` to standard output, unless the JSON goes
// there, and the JSON to `json_file` where one is given; the exit status.
int show_comparison(const lsl::Record& comparison, const std::string& json_file,
                    const std::string& language) {
  if (json_file != STANDARD_OUTPUT) {
    write_text(stdout, table_text(comparison, language));
    flush_text(stdout);
  }
  if (json_file.empty()) return EXIT_OK;
  return write_report(
      json_file,
      [&](const app_logic::FileWriter& write) {
        lsl::write_json_text(comparison, {lsl::platform_line_end(), true}, write);
      },
      language, stdout);
}

}  // namespace

int run_compare(std::span<const std::string_view> args) {
  ParsedArguments parsed = parse_arguments(args, COMPARE_OPTIONS);
  if (parsed.help && !parsed.problem) {
    write_text(stdout, usage_with_languages(COMPARE_USAGE));
    return EXIT_OK;
  }
  unsigned jobs = 0;
  for (const ParsedArguments::Option& option : parsed.options) {
    if (option.name == "--jobs" && !parse_jobs(option.value, jobs)) {
      parsed.report(jobs_range_problem());
    }
  }
  if (parsed.operands.size() != 1) parsed.report(problem("usage_compare_folder"));
  const std::optional<std::string_view> with = parsed.last("--with");
  if (!with) parsed.report(problem("usage_compare_with"));
  const std::string& language = parsed.language;
  use_output_options(parsed);
  if (parsed.problem) return usage_error_in("compare", language, (*parsed.problem)(language));
  const std::string_view folder = parsed.operands.front();
  const std::string json_file(parsed.last("--json").value_or(""));

  if (std::optional<std::string> problem = folder_problem(folder, language)) return fail(*problem);
  const fs::path root = lsl::path_from_text(folder);
  const fs::path other = lsl::path_from_text(*with);
  std::error_code error;
  const fs::file_status other_status = fs::status(other, error);
  if (!fs::exists(other_status)) return fail(tr(language, "other_missing", {{"path", *with}}));
  app_logic::ReportInputs inputs{{root}, {}};
  (fs::is_directory(other_status) ? inputs.folders : inputs.files).push_back(other);
  if (check_report_paths(inputs, {json_file}, language) != EXIT_OK) return EXIT_FAILED;

  // OTHER first: an index that cannot be read costs no scan.
  lsl::List other_styles;
  if (!fs::is_directory(other_status)) {
    std::optional<lsl::List> styles = index_styles(other);
    if (!styles) return fail(tr(language, "index_unreadable", {{"path", *with}}));
    other_styles = std::move(*styles);
  }
  WalkOrderScan scanned = scan_in_walk_order(root, jobs, language);
  if (!scanned.records) return fail_with_error(language, scanned.fatal);
  if (fs::is_directory(other_status)) {
    WalkOrderScan of_other = scan_in_walk_order(other, jobs, language);
    if (!of_other.records) return fail_with_error(language, of_other.fatal);
    for (lsl::Value& record : *of_other.records)
      if (!local_style_library::is_error_record(record)) other_styles.push_back(std::move(record));
  }

  const lsl::Record comparison = app_logic::compare_collections(
      *scanned.records, other_styles, resolved_text(root), resolved_text(other));
  return show_comparison(comparison, json_file, language);
}

}  // namespace pelmora_cli
