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
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "local_style_library/vocabulary.h"
#include "messages.h"
#include "platform/interrupts.h"
#include "progress_line.h"
#include "report_files.h"
#include "scan_progress.h"
#include "text_output.h"

namespace pelmora_cli {
namespace {

namespace fs = std::filesystem;
namespace key = local_style_library::key;
using app_logic::catalogue::tr;

constexpr std::string_view CLEAN_USAGE =
    "usage: pelmora-scan clean FOLDER DEST_PARENT [--mode MODE] [--language CODE]\n"
    "                          [--dry-run] [--json FILE] [--quiet] [--no-progress]\n"
    "  Scans FOLDER, then copies its styles of MODE into a new, time-stamped\n"
    "  folder inside DEST_PARENT, with a manifest. FOLDER is never changed.\n"
    "  A style that changed since the scan is a copy failure. Ctrl+C stops the\n"
    "  copy with a manifest of what was done (exit status 130; SIGTERM 143).\n"
    "  Copied names that a FAT or exFAT stick cannot hold are named on standard\n"
    "  error.\n"
    "  --mode MODE      complete, complete_limited (default) or limited\n"
    "  --language CODE  {languages}, for every text\n"
    "                   printed\n"
    "  --dry-run        copy nothing and write nothing: print \"copy<TAB>PATH\" for\n"
    "                   each style that would be copied and \"exclude<TAB>PATH<TAB>\n"
    "                   REASON\" for each that would not, with the manifest's reason,\n"
    "                   in the scan's order; then the library that would be made\n"
    "  --json FILE      also write the result as JSON to FILE: {\"library\",\n"
    "                   \"copied\", \"copy_failures\", \"excluded\", \"stopped\"}, the\n"
    "                   library's path, three counts and whether Ctrl+C stopped the\n"
    "                   copy; FILE - writes it to standard output, everything else\n"
    "                   then goes to standard error; never inside FOLDER\n"
    "{output_options}"
    "  --OPTION=VALUE works as --OPTION VALUE; after -- every argument is a folder.\n"
    "  Check the new library later, also when copied elsewhere, with\n"
    "  'pelmora-scan verify LIBRARY_FOLDER'.\n"
    "  Exit status: 0 when every style of MODE was copied, 1 when any could not be\n"
    "  or the work or the JSON failed (output that could not be written too), 2\n"
    "  for a usage error, 130 or 143 when Ctrl+C or SIGTERM stopped the copy or the\n"
    "  JSON's write.\n";

constexpr CommandOption CLEAN_OPTIONS[] = {
    {"--mode", true, "usage_mode_needed"},
    {"--dry-run", false},
    {"--json", true, "usage_file_needed"},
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

// Runs the copy job and says how it ended, on `text`, and in `json_file`
// when one is named; the exit status: the interrupt's for a stopped copy, 1
// when any style could not be copied or the JSON not written.
int copy_and_tell(const app_logic::CleanLibraryJob& job, std::string_view json_file,
                  std::string_view language, std::FILE* text) {
  CopyEnd end = run_copy_job(job, language);
  if (!end.result) return fail(tr(language, "copy_error", {{"error", end.fatal}}));
  local_style_library::Record shown = *end.result;
  shown[key::PATH] = shown_name(shown.text_or(key::PATH), text);
  if (!quiet()) write_text(text, app_logic::copy_result_text(language, end.text_key, shown) + "\n");
  flush_text(text);
  // Names lost on the stick: a word after the copy, on standard error.
  if (!end.fat_unsafe.empty()) {
    for (std::string& name : end.fat_unsafe) name = shown_name(name, stderr);
    write_text(stderr,
               app_logic::fat_notice_text(language, end.fat_unsafe, end.fat_unsafe.size()) + "\n");
  }
  const bool stopped = end.text_key == "copy_stopped";
  const int written = json_file.empty()
                          ? EXIT_OK
                          : write_report(
                                json_file,
                                [&](const app_logic::FileWriter& write) {
                                  local_style_library::write_json_text(
                                      app_logic::clean_result_record(*end.result, stopped),
                                      {local_style_library::platform_line_end(), true}, write);
                                },
                                language, text);
  if (const int interrupted = platform::interrupt_status()) return interrupted;
  if (written != EXIT_OK) return written;
  // Styles that could not be copied make the work fail in part.
  return end.result->int_or(key::FAILED) == 0 ? EXIT_OK : EXIT_FAILED;
}

// What the job would do, for --dry-run: a line per record of the scan that
// it would copy or leave out, then the library that it would make.
int tell_dry_run(const app_logic::CleanLibraryJob& job, std::string_view language) {
  std::string text;
  std::int64_t excluded = 0;
  for (const local_style_library::Record& record : job.records) {
    const std::string path = shown_name(record.text_or(key::PATH), stdout);
    if (const std::optional<std::string_view> reason =
            app_logic::exclusion_reason(record, job.mode)) {
      text += "exclude\t" + path + "\t" + std::string(*reason) + "\n";
      ++excluded;
    } else {
      text += "copy\t" + path + "\n";
    }
  }
  if (!quiet()) {
    text += tr(language, "clean_dry_run",
               {{"copied", static_cast<std::int64_t>(job.candidates.size())},
                {"excluded", excluded},
                {"path", shown_name(local_style_library::path_text(job.destination), stdout)}}) +
            "\n";
  }
  write_text(stdout, text);
  return EXIT_OK;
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
  const std::string json_file(parsed.last("--json").value_or(""));
  const bool dry_run = parsed.has("--dry-run");
  if (dry_run && !json_file.empty()) parsed.report(problem("usage_dry_run_json"));
  if (parsed.operands.size() < 2) parsed.report(problem("usage_clean_needs_folders"));
  if (parsed.operands.size() > 2) parsed.report(problem("usage_clean_too_many"));
  const std::string& language = parsed.language;
  use_output_options(parsed);
  if (parsed.problem) return usage_error_in("clean", language, (*parsed.problem)(language));

  for (const std::string_view folder : parsed.operands)
    if (std::optional<std::string> problem = folder_problem(folder, language))
      return fail(*problem);
  const fs::path root = local_style_library::path_from_text(parsed.operands[0]);
  const fs::path parent = local_style_library::path_from_text(parsed.operands[1]);
  if (check_report_paths({{root}, {}}, {json_file}, language) != EXIT_OK) return EXIT_FAILED;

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

  if (dry_run) return tell_dry_run(job, language);
  // A result on standard output has it to itself.
  return copy_and_tell(job, json_file, language, json_file == STANDARD_OUTPUT ? stderr : stdout);
}

}  // namespace pelmora_cli
