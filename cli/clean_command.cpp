// pelmora-scan clean FOLDER DEST_PARENT [--mode MODE] [--language CODE]: a scan
// of FOLDER, then a clean library in DEST_PARENT, by the window's own rules
// and code. FOLDER is only read.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/clean_library.h"
#include "app/logic/time_stamps.h"
#include "commands.h"
#include "local_style_library/errors.h"
#include "local_style_library/paths.h"
#include "local_style_library/vocabulary.h"
#include "progress_line.h"
#include "scan_progress.h"

namespace pelmora_cli {
namespace {

namespace fs = std::filesystem;
namespace key = local_style_library::key;
using scanner_app::catalogue::tr;

constexpr std::string_view CLEAN_USAGE =
    "usage: pelmora-scan clean FOLDER DEST_PARENT [--mode MODE] [--language CODE]\n"
    "  Scans FOLDER, then copies its styles of MODE into a new, time-stamped\n"
    "  folder inside DEST_PARENT, with a manifest. FOLDER is never changed.\n"
    "  --mode MODE      complete, complete_limited (default) or limited\n"
    "  --language CODE  nl (default), en, de, fr, es, it or pt\n";

struct CleanOptions {
  std::vector<std::string> folders;  // FOLDER, DEST_PARENT
  std::string mode = "complete_limited";
  std::string language = "nl";
  bool help = false;
};

bool is_clean_mode(std::string_view mode) {
  for (const scanner_app::CleanModePrefix& entry : scanner_app::CLEAN_MODE_PREFIXES)
    if (entry.mode == mode) return true;
  return false;
}

std::string parse_clean_options(std::span<const std::string_view> args, CleanOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--mode") {
      if (!has_value) return "--mode needs complete, complete_limited or limited";
      const std::string_view mode = args[++i];
      if (!is_clean_mode(mode)) return "unknown clean mode: " + std::string(mode);
      options.mode = std::string(mode);
    } else if (arg == "--language") {
      if (!has_value) return "--language needs a language code";
      const std::string_view code = args[++i];
      if (!is_language_code(code)) return "unknown language code: " + std::string(code);
      options.language = std::string(code);
    } else if (arg.starts_with("-") && arg != "-") {
      return "unknown option: " + std::string(arg);
    } else if (options.folders.size() == 2) {
      return "clean takes one FOLDER and one DEST_PARENT";
    } else {
      options.folders.emplace_back(arg);
    }
  }
  if (!options.help && options.folders.size() < 2) return "clean needs a FOLDER and a DEST_PARENT";
  return {};
}

int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", PROGRAM.data(), message.c_str());
  return EXIT_FAILED;
}

}  // namespace

int run_clean(std::span<const std::string_view> args) {
  CleanOptions options;
  const std::string problem = parse_clean_options(args, options);
  if (!problem.empty()) return usage_error("clean", problem);
  if (options.help) {
    std::fputs(CLEAN_USAGE.data(), stdout);
    return EXIT_OK;
  }
  const std::string& language = options.language;
  const fs::path root = local_style_library::path_from_text(options.folders[0]);
  const fs::path parent = local_style_library::path_from_text(options.folders[1]);
  std::error_code error;
  if (!fs::is_directory(root, error))
    return fail(std::string(local_style_library::msg::FOLDER_MISSING) + ": " + options.folders[0]);
  if (!fs::is_directory(parent, error))
    return fail(std::string(local_style_library::msg::FOLDER_MISSING) + ": " + options.folders[1]);

  ScanResult scan = scan_with_progress(root, 0, language);
  if (!scan.done) return fail(tr(language, "error") + ": " + scan.fatal);
  const local_style_library::List& records = scan.done->records;
  if (records.empty()) return fail(tr(language, "nothing"));

  scanner_app::CleanLibraryJob job;
  try {
    job = scanner_app::prepare_clean_library(
        records, scan.done->summary, parent, options.mode,
        scanner_app::local_time_stamp(scanner_app::system_now()));
  } catch (const scanner_app::DestinationInsideSource&) {
    return fail(tr(language, "destination_inside_source"));
  } catch (const std::exception& e) {
    return fail(e.what());
  }

  // The copy job on the progress line: its status text after the bar.
  ProgressLine line;
  const auto draw = [&](std::int64_t done, std::int64_t total) {
    line.draw(done, total, tr(language, "copying", {{"done", done}, {"total", total}}));
  };
  draw(0, static_cast<std::int64_t>(job.candidates.size()));
  std::optional<local_style_library::Record> result;
  std::string fatal;
  scanner_app::copy_clean_library_worker(job, [&](scanner_app::WorkerMessage message) {
    if (auto* progress = std::get_if<scanner_app::CopyProgressMessage>(&message)) {
      draw(progress->done, progress->total);
    } else if (auto* done = std::get_if<scanner_app::CopyDoneMessage>(&message)) {
      result = std::move(done->result);
    } else if (auto* failure = std::get_if<scanner_app::CopyFatalMessage>(&message)) {
      fatal = failure->message;
    }
  });
  line.finish();
  if (!result) return fail(tr(language, "copy_error", {{"error", fatal}}));
  const std::string text = tr(language, "copy_done",
                              {{"copied", result->int_or(key::COPIED)},
                               {"failed", result->int_or(key::FAILED)},
                               {"path", result->text_or(key::PATH)}});
  std::fputs((text + "\n").c_str(), stdout);
  // Styles that could not be copied make the work fail in part.
  return result->int_or(key::FAILED) == 0 ? EXIT_OK : EXIT_FAILED;
}

}  // namespace pelmora_cli
