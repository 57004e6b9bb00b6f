// pelmora-scan scan FOLDER [--json FILE] [--csv FILE] [--language CODE] [--jobs N]:
// the window's scan job on the command line, with the summary counts on
// standard output and the scan reports written as the window writes them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/logic/catalogue.h"
#include "app/logic/scan_job.h"
#include "commands.h"
#include "local_style_library/errors.h"
#include "report_files.h"
#include "scan_progress.h"

namespace pelmora_cli {
namespace {

constexpr std::string_view SCAN_USAGE =
    "usage: pelmora-scan scan FOLDER [--json FILE] [--csv FILE] [--language CODE] [--jobs N]\n"
    "  Checks every style file below FOLDER and prints the summary counts.\n"
    "  --json FILE      also write the JSON scan report to FILE\n"
    "  --csv FILE       also write the CSV scan report to FILE\n"
    "  --language CODE  nl (default), en, de, fr, es, it or pt\n"
    "  --jobs N         analyse N files at once (default: one per core)\n";

// The largest --jobs accepted; more threads than this only cost memory.
constexpr unsigned MAX_JOBS = 1024;

struct ScanOptions {
  std::string folder;
  bool has_folder = false;
  std::string language = "nl";
  unsigned jobs = 0;
  std::string json_file;  // empty: no JSON report
  std::string csv_file;   // empty: no CSV report
  bool help = false;
};

bool parse_jobs(std::string_view text, unsigned& jobs) {
  if (text.empty() || text.size() > 4) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > MAX_JOBS) return false;
  jobs = value;
  return true;
}

// Parses the arguments after "scan"; returns the usage error's text, or "" when
// they are fine.
std::string parse_scan_options(std::span<const std::string_view> args, ScanOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    auto value = [&](std::string_view& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string_view text;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--language") {
      if (!value(text)) return "--language needs a language code";
      if (!is_language_code(text)) return "unknown language code: " + std::string(text);
      options.language = std::string(text);
    } else if (arg == "--jobs") {
      if (!value(text)) return "--jobs needs a number";
      if (!parse_jobs(text, options.jobs)) {
        return "--jobs needs a whole number from 1 to " + std::to_string(MAX_JOBS);
      }
    } else if (arg == "--json" || arg == "--csv") {
      if (!value(text) || text.empty()) return std::string(arg) + " needs a FILE";
      (arg == "--json" ? options.json_file : options.csv_file) = std::string(text);
    } else if (arg.starts_with("-") && arg != "-") {
      return "unknown option: " + std::string(arg);
    } else if (options.has_folder) {
      return "only one FOLDER can be scanned";
    } else {
      options.folder = std::string(arg);
      options.has_folder = true;
    }
  }
  if (!options.help && !options.has_folder) return "scan needs a FOLDER";
  return {};
}

}  // namespace

int run_scan(std::span<const std::string_view> args) {
  ScanOptions options;
  const std::string problem = parse_scan_options(args, options);
  if (!problem.empty()) return usage_error("scan", problem);
  if (options.help) {
    std::fputs(SCAN_USAGE.data(), stdout);
    return EXIT_OK;
  }

  const std::filesystem::path root = options.folder;
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) {
    std::fprintf(stderr, "%s: %s: %s\n", PROGRAM.data(), local_style_library::msg::FOLDER_MISSING,
                 options.folder.c_str());
    return EXIT_FAILED;
  }

  // Every report path is checked before the scan, so a refused one costs no scan.
  if (check_report_paths(root, {options.json_file, options.csv_file}, options.language) !=
      EXIT_OK) {
    return EXIT_FAILED;
  }

  ScanResult result = scan_with_progress(root, options.jobs, options.language);
  if (!result.done) {
    std::fprintf(stderr, "%s: %s: %s\n", PROGRAM.data(),
                 scanner_app::catalogue::tr(options.language, "error").c_str(),
                 result.fatal.c_str());
    return EXIT_FAILED;
  }
  std::fputs(summary_text(result.done->summary, options.language).c_str(), stdout);
  const int status = write_reports(*result.done, options.folder, options.json_file,
                                   options.csv_file, options.language);
  // The process ends right after: its exit gives the records' memory back.
  scanner_app::release_at_exit(std::move(*result.done));
  return status;
}

}  // namespace pelmora_cli
