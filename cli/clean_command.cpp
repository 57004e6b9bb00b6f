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
#include "app/logic/fat_names.h"
#include "app/logic/time_stamps.h"
#include "arguments.h"
#include "commands.h"
#include "local_style_library/paths.h"
#include "local_style_library/vocabulary.h"
#include "messages.h"
#include "platform/interrupts.h"
#include "progress_line.h"
#include "scan_progress.h"
#include "text_output.h"

namespace pelmora_cli {
namespace {

namespace fs = std::filesystem;
namespace key = local_style_library::key;
using app_logic::catalogue::tr;

constexpr std::string_view CLEAN_USAGE =
    "usage: pelmora-scan clean FOLDER DEST_PARENT [--mode MODE] [--language CODE]\n"
    "  Scans FOLDER, then copies its styles of MODE into a new, time-stamped\n"
    "  folder inside DEST_PARENT, with a manifest. FOLDER is never changed.\n"
    "  A style that changed since the scan is a copy failure. Ctrl+C stops the\n"
    "  copy with a manifest of what was done (exit status 130; SIGTERM 143).\n"
    "  Copied names that a FAT or exFAT stick cannot hold are named on standard\n"
    "  error.\n"
    "  --mode MODE      complete, complete_limited (default) or limited\n"
    "  --language CODE  {languages}, for every text\n"
    "                   printed\n"
    "  --OPTION=VALUE works as --OPTION VALUE; after -- every argument is a folder.\n"
    "  Check the new library later, also when copied elsewhere, with\n"
    "  'pelmora-scan verify LIBRARY_FOLDER'.\n";

constexpr CommandOption CLEAN_OPTIONS[] = {
    {"--mode", true, "usage_mode_needed"},
};

// How a copy job ended: its result, or the message of its failure.
struct CopyEnd {
  std::optional<local_style_library::Record> result;
  std::vector<std::string> fat_unsafe;
  std::string fatal;
  std::string_view text_key = "copy_done";  // "copy_stopped" for a stopped copy
};

// The copy job on the progress line, its status text after the bar. Ctrl+C
// or SIGTERM stops the copy as the window's stop does: a manifest of what was
// done, "stopped": true.
CopyEnd run_copy_job(const app_logic::CleanLibraryJob& job, std::string_view language) {
  ProgressLine line;
  line.draw_count(0, static_cast<std::int64_t>(job.candidates.size()), language, "copying", true);
  CopyEnd end;
  {
    app_logic::StopFlag stop;
    const platform::InterruptCatch interrupts(stop);
    app_logic::copy_clean_library_worker(
        job,
        [&](app_logic::WorkerMessage message) {
          if (auto* progress = std::get_if<app_logic::CopyProgressMessage>(&message)) {
            line.draw_count(progress->done, progress->total, language, "copying",
                            progress->done == progress->total);
          } else if (auto* done = std::get_if<app_logic::CopyDoneMessage>(&message)) {
            end.result = std::move(done->result);
            end.fat_unsafe = std::move(done->fat_unsafe);
          } else if (auto* stopped = std::get_if<app_logic::CopyStoppedMessage>(&message)) {
            end.result = std::move(stopped->result);
            end.fat_unsafe = std::move(stopped->fat_unsafe);
            end.text_key = "copy_stopped";
          } else if (auto* failure = std::get_if<app_logic::CopyFatalMessage>(&message)) {
            end.fatal = failure->message;
          }
        },
        app_logic::system_now, local_style_library::platform_path_rule(), &stop);
  }
  line.finish();
  return end;
}

// Runs the copy job and says how it ended; the exit status: the interrupt's
// for a stopped copy, 1 when any style could not be copied.
int copy_and_tell(const app_logic::CleanLibraryJob& job, std::string_view language) {
  CopyEnd end = run_copy_job(job, language);
  if (!end.result) return fail(tr(language, "copy_error", {{"error", end.fatal}}));
  local_style_library::Record& result = *end.result;
  result[key::PATH] = shown_name(result.text_or(key::PATH), stdout);
  write_text(stdout, app_logic::copy_result_text(language, end.text_key, result) + "\n");
  // Names lost on the stick: a word after the copy, on standard error.
  if (!end.fat_unsafe.empty()) {
    for (std::string& name : end.fat_unsafe) name = shown_name(name, stderr);
    write_text(stderr,
               app_logic::fat_notice_text(language, end.fat_unsafe, end.fat_unsafe.size()) + "\n");
  }
  if (const int interrupted = platform::interrupt_status()) return interrupted;
  // Styles that could not be copied make the work fail in part.
  return result.int_or(key::FAILED) == 0 ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

int run_clean(std::span<const std::string_view> args) {
  ParsedArguments parsed = parse_arguments(args, CLEAN_OPTIONS);
  if (parsed.help && !parsed.problem) {
    write_text(stdout, usage_with_languages(CLEAN_USAGE));
    return EXIT_OK;
  }
  std::string mode(app_logic::clean_mode::DEFAULT);
  for (const ParsedArguments::Option& option : parsed.options) {
    if (option.name != "--mode") continue;
    if (!app_logic::is_clean_mode(option.value))
      parsed.report(problem("usage_unknown_mode", option.name, option.value));
    mode = std::string(option.value);
  }
  if (parsed.operands.size() < 2) parsed.report(problem("usage_clean_needs_folders"));
  if (parsed.operands.size() > 2) parsed.report(problem("usage_clean_too_many"));
  const std::string& language = parsed.language;
  set_output_language(language);
  if (parsed.problem) return usage_error_in("clean", language, (*parsed.problem)(language));

  for (const std::string_view folder : parsed.operands)
    if (std::optional<std::string> problem = folder_problem(folder, language))
      return fail(*problem);
  const fs::path root = local_style_library::path_from_text(parsed.operands[0]);
  const fs::path parent = local_style_library::path_from_text(parsed.operands[1]);

  ScanResult scan = scan_with_progress(root, 0, language);
  if (!scan.done) return fail_with_error(language, scan.fatal);
  const local_style_library::List& records = scan.done->records;
  if (records.empty()) return fail(tr(language, "nothing"));

  app_logic::CleanLibraryJob job;
  try {
    job = app_logic::prepare_clean_library(records, scan.done->summary, parent, mode,
                                           app_logic::local_time_stamp(app_logic::system_now()));
  } catch (const app_logic::DestinationInsideSource&) {
    return fail(tr(language, "destination_inside_source"));
  } catch (const std::exception& e) {
    return fail(tr(language, "copy_error", {{"error", e.what()}}));
  }

  return copy_and_tell(job, language);
}

}  // namespace pelmora_cli
