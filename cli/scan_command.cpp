// pelmora-scan scan FOLDER [--json FILE] [--csv FILE] [--language CODE]
// [--jobs N] [--list KIND] [--fail-on WHAT]: the window's scan job on the
// command line, with the summary counts, the rows of one filter and the scan
// reports written as the window writes them.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/logic/catalogue.h"
#include "app/logic/reasons.h"
#include "app/logic/row_view.h"
#include "app/logic/scan_job.h"
#include "arguments.h"
#include "commands.h"
#include "local_style_library/paths.h"
#include "local_style_library/record_rules.h"
#include "local_style_library/vocabulary.h"
#include "messages.h"
#include "report_files.h"
#include "scan_progress.h"
#include "text_output.h"

namespace pelmora_cli {
namespace {

namespace key = local_style_library::key;
using app_logic::catalogue::tr;

constexpr std::string_view SCAN_USAGE =
    "usage: pelmora-scan scan FOLDER [--json FILE] [--csv FILE] [--language CODE] [--jobs N]\n"
    "                             [--list KIND [--status-key] [--null]]\n"
    "                             [--fail-on bad|duplicates|any] [--quiet] [--no-progress]\n"
    "  Checks every style file below FOLDER and prints the summary counts.\n"
    "  --json FILE      also write the JSON scan report to FILE\n"
    "  --csv FILE       also write the CSV scan report to FILE\n"
    "                   FILE - writes that report to standard output; everything\n"
    "                   else then goes to standard error (not both reports to -,\n"
    "                   nor both to one file); never inside FOLDER or over a style\n"
    "                   file\n"
    "  --language CODE  {languages}, for every text\n"
    "                   printed; the library's messages about a file stay Dutch\n"
    "  -j, --jobs N     analyse N files at once (default: one per core)\n"
    "  --list KIND      after the counts, one line per row that the window's filter\n"
    "                   KIND shows, in its order: status, path and reason, split by\n"
    "                   tabs. KIND: all, complete, limited, bad, duplicates,\n"
    "                   variants or usable. The reason is a damaged file's message,\n"
    "                   or the rating rules a style fails; empty for a complete one\n"
    "  --status-key     end each --list row with the status as a key that stays the\n"
    "                   same in every language: complete, limited, bad or duplicate\n"
    "  -0, --null       end every field of a --list row with a NUL instead of a tab\n"
    "                   or line end, so that each row has the same number of fields\n"
    "                   whatever the names hold; the counts go to standard error\n"
    "  --fail-on WHAT   exit with status 3 when the filter bad or duplicates (any:\n"
    "                   either) shows a row\n"
    "{output_options}"
    "  --OPTION=VALUE works as --OPTION VALUE; after -- every argument is FOLDER.\n"
    "  Exit status: 0 when the scan completed (damaged files are results), 1 when\n"
    "  it or a report failed (output that could not be written too), 2 for a usage\n"
    "  error, 3 for --fail-on, 130 or 143 when Ctrl+C or SIGTERM stopped a report's\n"
    "  write (the earlier file stays whole).\n";

// Text for the problem messages. What scan_options accepts is decided by is_filter_key against the
// catalogue's FILTER_KEYS, so a new filter there needs adding here too.
constexpr std::string_view LIST_KINDS = "all, complete, limited, bad, duplicates, variants, usable";
// scan_options compares with these three words one by one, and run_scan resolves "any" into the
// other two; a new kind has to be added in both.
constexpr std::string_view FAIL_ON_KINDS = "bad, duplicates, any";

constexpr CommandOption SCAN_OPTIONS[] = {
    {"--json", true, "usage_file_needed"},
    {"--csv", true, "usage_file_needed"},
    {"--jobs", true, "usage_jobs_needed"},
    {"--list", true, "usage_choice_needed", LIST_KINDS},
    {"--fail-on", true, "usage_choice_needed", FAIL_ON_KINDS},
    {"--status-key", false},
    {"--null", false},
};

bool is_filter_key(std::string_view kind) {
  for (std::string_view filter : app_logic::catalogue::FILTER_KEYS)
    if (filter == kind) return true;
  return false;
}

struct ScanOptions {
  std::string folder;
  unsigned jobs = 0;
  std::string json_file;  // empty: no JSON report; "-": standard output
  std::string csv_file;   // empty: no CSV report
  std::string list;       // a filter key, or empty
  std::string fail_on;    // bad, duplicates, any, or empty
  bool status_key = false;
  bool null = false;  // fields end with NUL
};

// The options of `parsed`; a problem goes into `parsed`.
ScanOptions scan_options(ParsedArguments& parsed) {
  ScanOptions options;
  for (const ParsedArguments::Option& option : parsed.options) {
    const std::string_view value = option.value;
    if (option.name == "--jobs" && !parse_jobs(value, options.jobs)) {
      parsed.report(jobs_range_problem());
    } else if (option.name == "--json") {
      options.json_file = std::string(value);
    } else if (option.name == "--csv") {
      options.csv_file = std::string(value);
    } else if (option.name == "--list") {
      if (!is_filter_key(value))
        parsed.report(problem("usage_unknown_choice", option.name, value, LIST_KINDS));
      options.list = std::string(value);
    } else if (option.name == "--fail-on") {
      if (value != "bad" && value != "duplicates" && value != "any")
        parsed.report(problem("usage_unknown_choice", option.name, value, FAIL_ON_KINDS));
      options.fail_on = std::string(value);
    }
  }
  options.status_key = parsed.has("--status-key");
  options.null = parsed.has("--null");
  for (const std::string_view flag : {"--status-key", "--null"})
    if (parsed.has(flag) && options.list.empty()) parsed.report(problem("usage_needs_list", flag));
  if (options.json_file == STANDARD_OUTPUT && options.csv_file == STANDARD_OUTPUT)
    parsed.report(problem("usage_stdout_twice"));
  if (parsed.operands.empty()) {
    parsed.report(problem("usage_scan_needs_folder"));
  } else if (parsed.operands.size() > 1) {
    parsed.report(problem("usage_scan_one_folder"));
  } else {
    options.folder = std::string(parsed.operands.front());
  }
  return options;
}

// The rows of the filter `options.list`, one "status<TAB>path<TAB>reason"
// line each (with "<TAB>key" for --status-key; every field ended by a NUL
// for --null), names as they are to be written to `stream`.
std::string list_lines(const local_style_library::List& records, const ScanOptions& options,
                       std::string_view language, std::FILE* stream) {
  const char between = options.null ? '\0' : '\t';
  const char last = options.null ? '\0' : '\n';
  std::string text;
  for (const local_style_library::Record& record : records) {
    if (!app_logic::record_matches(record, options.list, {})) continue;
    const app_logic::StatusAndAdvice rating = app_logic::status_and_advice(record, language);
    text += rating.status;
    text += between;
    text += shown_name(record.text_or(key::PATH), stream);
    text += between;
    text += local_style_library::is_error_record(record)
                ? shown_name(record.text_or(key::ERROR_MESSAGE), stream)
                : app_logic::reasons_line(record, language);
    if (options.status_key) {
      text += between;
      text += rating.tag;
    }
    text += last;
  }
  return text;
}

bool filter_shows_any(const local_style_library::List& records, std::string_view kind) {
  for (const local_style_library::Record& record : records)
    if (app_logic::record_matches(record, kind, {})) return true;
  return false;
}

}  // namespace

int run_scan(std::span<const std::string_view> args) {
  ParsedArguments parsed = parse_arguments(args, SCAN_OPTIONS);
  if (parsed.help && !parsed.problem) {
    write_text(stdout, usage_with_languages(SCAN_USAGE));
    return EXIT_OK;
  }
  const ScanOptions options = scan_options(parsed);
  const std::string& language = parsed.language;
  use_output_options(parsed);
  if (parsed.problem) return usage_error_in("scan", language, (*parsed.problem)(language));

  if (std::optional<std::string> problem = folder_problem(options.folder, language))
    return fail(*problem);
  const std::filesystem::path root = local_style_library::path_from_text(options.folder);

  // Every report path is checked before the scan, so a refused one costs no scan.
  if (same_report_file(options.json_file, options.csv_file)) {
    return usage_error_in("scan", language,
                          tr(language, "usage_same_report", {{"value", options.csv_file}}));
  }
  if (check_report_paths({{root}, {}}, {options.json_file, options.csv_file}, language) !=
      EXIT_OK) {
    return EXIT_FAILED;
  }

  ScanResult result = scan_with_progress(root, options.jobs, language);
  if (!result.done) return fail_with_error(language, result.fatal);

  // A report on standard output has it to itself.
  std::FILE* text =
      options.json_file == STANDARD_OUTPUT || options.csv_file == STANDARD_OUTPUT ? stderr : stdout;
  // NUL-ended rows are for a program: the counts stay out of its way.
  std::FILE* counts = options.null ? stderr : text;
  if (!quiet()) write_text(counts, summary_text(result.done->summary, language));
  flush_text(counts);
  if (!options.list.empty()) {
    // NUL-ended fields are data: written as they are.
    const std::string lines = list_lines(result.done->records, options, language, text);
    if (options.null) {
      write_bytes(text, lines);
    } else {
      write_text(text, lines);
    }
  }
  flush_text(text);
  const int written = write_reports(*result.done, options.folder, options.json_file,
                                    options.csv_file, language, text);
  const local_style_library::List& records = result.done->records;
  const bool found =
      (options.fail_on == "bad" || options.fail_on == "any") && filter_shows_any(records, "bad");
  const bool copies = (options.fail_on == "duplicates" || options.fail_on == "any") &&
                      filter_shows_any(records, "duplicates");
  // The process ends right after: its exit gives the records' memory back.
  app_logic::release_at_exit(std::move(*result.done));
  if (written != EXIT_OK) return written;
  return found || copies ? EXIT_FOUND : EXIT_OK;
}

}  // namespace pelmora_cli
