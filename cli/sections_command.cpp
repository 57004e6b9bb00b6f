// pelmora-scan sections FILE|FOLDER... [--all] [--json FILE] [--language CODE]
// [--jobs N] [--fail-on problems]: what each section of a style holds, for
// one style as a table and for whole folders as one line per problem.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/scan_job.h"
#include "app/logic/section_job.h"
#include "app/logic/section_report.h"
#include "arguments.h"
#include "commands.h"
#include "local_style_library/json_text.h"
#include "local_style_library/numbers.h"
#include "local_style_library/paths.h"
#include "messages.h"
#include "progress_line.h"
#include "report_files.h"
#include "text_output.h"

namespace pelmora_cli {
namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;
using app_logic::catalogue::tr;

constexpr std::string_view SECTIONS_USAGE =
    "usage: pelmora-scan sections FILE|FOLDER... [--all] [--json FILE] [--language CODE]\n"
    "                             [--jobs N] [--fail-on problems] [--quiet] [--no-progress]\n"
    "  Tells what each section of a style holds: its length in bars, its time\n"
    "  signature, its notes and channels, and what looks cut badly: a section\n"
    "  without notes, shorter than one bar or not a whole number of bars, a marker\n"
    "  that came before, notes before the first marker, no markers at all.\n"
    "  For a FILE: a table of its sections and its problems. For a FOLDER: every\n"
    "  style file below it, as scan finds them, one line per problem (path,\n"
    "  section and problem, split by tabs), then the counts.\n"
    "  --all            for a FOLDER, one line per section instead: path, section,\n"
    "                   bars, time signature, notes, channels and its problems,\n"
    "                   split by tabs; the problems of a whole style on a line of\n"
    "                   their own\n"
    "  --json FILE      also write every style's sections as JSON to FILE; FILE -\n"
    "                   writes it to standard output, everything else then goes to\n"
    "                   standard error: [{\"path\", \"ticks_per_quarter\", \"sections\":\n"
    "                   [{\"section\", \"marker\", \"start_tick\", \"end_tick\", \"bars\",\n"
    "                   \"time_signature\", \"notes\", \"channels\"}], \"problems\":\n"
    "                   [{\"section\", \"problem\", \"text\"}]} or {\"path\", \"error\"}]\n"
    "                   problem: empty, short, partial_bar, marked_twice,\n"
    "                   notes_before_first or no_markers\n"
    "  --language CODE  {languages}, for every text\n"
    "                   printed; the library's messages about a file stay Dutch\n"
    "  -j, --jobs N     audit N files at once (default: one per core)\n"
    "  --fail-on problems  exit with status 3 when a style has a problem or a file\n"
    "                   cannot be read\n"
    "{output_options}"
    "  --OPTION=VALUE works as --OPTION VALUE; after -- every argument is FILE|FOLDER.\n"
    "  Exit status: 0 when every file was audited (a damaged file is a result), 1\n"
    "  when a FILE|FOLDER cannot be read or the JSON cannot be written (other\n"
    "  output too; also when Ctrl+C stopped its write, which leaves the earlier\n"
    "  file whole), 2 for a usage error, 3 for --fail-on.\n";

constexpr std::string_view FAIL_ON_KINDS = "problems";

constexpr CommandOption SECTIONS_OPTIONS[] = {
    {"--all", false},
    {"--json", true, "usage_file_needed"},
    {"--jobs", true, "usage_jobs_needed"},
    {"--fail-on", true, "usage_choice_needed", FAIL_ON_KINDS},
};

struct SectionsOptions {
  std::vector<std::string_view> inputs;
  bool all = false;
  unsigned jobs = 0;
  std::string json_file;  // empty: no JSON; "-": standard output
  bool fail_on_problems = false;
};

SectionsOptions sections_options(ParsedArguments& parsed) {
  SectionsOptions options;
  options.inputs = parsed.operands;
  for (const ParsedArguments::Option& option : parsed.options) {
    if (option.name == "--all") {
      options.all = true;
    } else if (option.name == "--jobs" && !parse_jobs(option.value, options.jobs)) {
      parsed.report(jobs_range_problem());
    } else if (option.name == "--json") {
      options.json_file = std::string(option.value);
    } else if (option.name == "--fail-on") {
      if (option.value != FAIL_ON_KINDS)
        parsed.report(problem("usage_unknown_choice", option.name, option.value, FAIL_ON_KINDS));
      options.fail_on_problems = true;
    }
  }
  if (options.inputs.empty()) parsed.report(problem("usage_sections_needs_input"));
  return options;
}

// Rows of cells as columns two spaces apart, the last cell unpadded.
std::string columns_text(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::int64_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i)
      widths[i] = std::max(widths[i], text_width(row[i]));
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += i + 1 == row.size() ? row[i] : padded(row[i], widths[i]) + "  ";
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

// Where a problem stands: the marker of its span, or nothing for the whole style.
std::string problem_place(const lsl::SectionAudit& audit, const lsl::SectionProblem& problem,
                          std::FILE* stream) {
  if (!problem.section) return {};
  return shown_name(audit.sections[*problem.section].marker, stream);
}

// The table of one FILE for `stream`: a heading with its path, its sections,
// its problems. Names and markers come from the file, so a terminal gets them
// made safe.
std::string file_table(const app_logic::SectionOutcome& outcome, std::string_view language,
                       std::FILE* stream) {
  std::string text = shown_name(lsl::path_text(outcome.path), stream) + "\n";
  if (!outcome.audit) {
    return text + tr(language, "error") + ": " + shown_name(outcome.error, stream) + "\n";
  }
  const lsl::SectionAudit& audit = *outcome.audit;
  std::vector<std::vector<std::string>> rows = {
      {tr(language, "sections_section"), tr(language, "sections_bars"), tr(language, "meter"),
       tr(language, "sections_notes"), tr(language, "sections_channels")}};
  for (const lsl::SectionSpan& span : audit.sections) {
    rows.push_back({shown_name(span.marker, stream), lsl::float_text(span.bars),
                    span.time_signature, std::to_string(span.notes),
                    app_logic::channels_text(span.channels)});
  }
  if (!audit.sections.empty()) text += columns_text(rows);
  if (audit.problems.empty()) return text + tr(language, "sections_no_problems") + "\n";
  text += tr(language, "sections_problems") + ":\n";
  // A problem of the whole style has its text where the others have their section.
  std::vector<std::vector<std::string>> problems;
  for (const lsl::SectionProblem& problem : audit.problems) {
    std::string problem_text =
        shown_name(app_logic::section_problem_text(audit, problem, language), stream);
    if (problem.section) {
      problems.push_back({"  " + problem_place(audit, problem, stream), problem_text});
    } else {
      problems.push_back({"  " + problem_text});
    }
  }
  return text + columns_text(problems);
}

// The lines of one style of a FOLDER for `stream`: a line per problem, or with
// --all a line per section and one per problem of the whole style.
std::string folder_lines(const app_logic::SectionOutcome& outcome, bool all,
                         std::string_view language, std::FILE* stream) {
  const std::string path = shown_name(lsl::path_text(outcome.path), stream);
  // The empty cells that stand for a section's facts on a line without one.
  const std::string no_section = all ? "\t\t\t\t\t" : "\t";
  if (!outcome.audit) {
    return path + "\t" + no_section + tr(language, "error") + ": " +
           shown_name(outcome.error, stream) + "\n";
  }
  const lsl::SectionAudit& audit = *outcome.audit;
  std::string text;
  if (!all) {
    for (const lsl::SectionProblem& problem : audit.problems) {
      text += path + "\t" + problem_place(audit, problem, stream) + "\t" +
              shown_name(app_logic::section_problem_text(audit, problem, language), stream) + "\n";
    }
    return text;
  }
  for (const lsl::SectionProblem& problem : audit.problems) {
    if (problem.section) continue;
    text += path + "\t" + no_section +
            shown_name(app_logic::section_problem_text(audit, problem, language), stream) + "\n";
  }
  for (std::size_t i = 0; i < audit.sections.size(); ++i) {
    const lsl::SectionSpan& span = audit.sections[i];
    std::string problems;
    for (const lsl::SectionProblem& problem : audit.problems) {
      if (problem.section != i) continue;
      if (!problems.empty()) problems += "; ";
      problems += shown_name(app_logic::section_problem_text(audit, problem, language), stream);
    }
    text += path + "\t" + shown_name(span.marker, stream) + "\t" + lsl::float_text(span.bars) +
            "\t" + span.time_signature + "\t" + std::to_string(span.notes) + "\t" +
            app_logic::channels_text(span.channels) + "\t" + problems + "\n";
  }
  return text;
}

// What the audit found, over every style.
struct Counts {
  std::int64_t styles = 0;
  std::int64_t problems = 0;
  std::int64_t with_problems = 0;
  std::int64_t failed = 0;
};

// The audit of every input, its text on `text` as it comes (each FILE as a
// table, the styles of each FOLDER as lines) and, when `json` is given, each
// style's record into it. Throws what the audit throws.
Counts run_audit(const SectionsOptions& options, const std::vector<fs::path>& inputs,
                 std::FILE* text, lsl::JsonListStream* json, std::string_view language) {
  std::vector<bool> is_folder;
  for (const fs::path& input : inputs) {
    std::error_code error;
    is_folder.push_back(fs::is_directory(input, error));
  }
  const bool any_folder = std::find(is_folder.begin(), is_folder.end(), true) != is_folder.end();
  ProgressLine line;
  if (any_folder) line.draw(0, 0, tr(language, "counting"), true);
  std::int64_t total = 0;
  Counts counts;
  app_logic::audit_in_order(
      inputs, options.jobs, [&](std::int64_t found) { total = found; },
      [&](app_logic::SectionOutcome outcome, std::int64_t done) {
        ++counts.styles;
        if (!outcome.audit) {
          ++counts.failed;
        } else if (!outcome.audit->problems.empty()) {
          counts.problems += static_cast<std::int64_t>(outcome.audit->problems.size());
          ++counts.with_problems;
        }
        const std::string piece = is_folder[outcome.input]
                                      ? folder_lines(outcome, options.all, language, text)
                                      : file_table(outcome, language, text);
        if (!piece.empty()) {
          line.finish();
          write_text(text, piece);
          flush_text(text);
        }
        if (json != nullptr) {
          const std::string path = lsl::path_text(outcome.path);
          json->item(outcome.audit ? app_logic::section_audit_record(path, *outcome.audit, language)
                                   : app_logic::section_failure_record(path, outcome.error));
        }
        if (any_folder) line.draw_count(done, total, language, "scanning", done == total);
      });
  line.finish();
  if (any_folder && !quiet()) {
    const std::string count_line = tr(language, "sections_counts",
                                      {{"styles", counts.styles},
                                       {"problems", counts.problems},
                                       {"with_problems", counts.with_problems},
                                       {"failed", counts.failed}}) +
                                   "\n";
    write_text(text, count_line);
    flush_text(text);
  }
  return counts;
}

}  // namespace

int run_sections(std::span<const std::string_view> args) {
  ParsedArguments parsed = parse_arguments(args, SECTIONS_OPTIONS);
  if (parsed.help && !parsed.problem) {
    write_text(stdout, usage_with_languages(SECTIONS_USAGE));
    return EXIT_OK;
  }
  const SectionsOptions options = sections_options(parsed);
  const std::string& language = parsed.language;
  use_output_options(parsed);
  if (parsed.problem) return usage_error_in("sections", language, (*parsed.problem)(language));

  // Every input and the JSON's path are checked before any file is read, so
  // that the audit itself fails only when the process runs out of memory or
  // file descriptors.
  std::vector<fs::path> inputs;
  int status = EXIT_OK;
  for (const std::string_view given : options.inputs) {
    std::error_code error;
    const fs::path input = lsl::path_from_text(given);
    const fs::file_status input_status = fs::status(input, error);
    if (!fs::exists(input_status)) {
      warn(tr(language, "sections_input_missing", {{"path", given}}));
      status = EXIT_FAILED;
    } else if (check_report_paths({{input}, {}}, {options.json_file}, language) != EXIT_OK) {
      status = EXIT_FAILED;
    } else if (fs::is_directory(input_status)) {
      try {
        app_logic::ensure_listable(input);
      } catch (const fs::filesystem_error& e) {
        fail_with_error(language, e.what());
        status = EXIT_FAILED;
      }
    }
    inputs.push_back(input);
  }
  if (status != EXIT_OK) return status;

  std::FILE* text = options.json_file == STANDARD_OUTPUT ? stderr : stdout;
  Counts counts;
  if (options.json_file.empty()) {
    try {
      counts = run_audit(options, inputs, text, nullptr, language);
    } catch (const std::exception& e) {
      return fail_with_error(language, e.what());
    }
  } else {
    const int written = write_report(
        options.json_file,
        [&](const app_logic::FileWriter& write) {
          lsl::JsonListStream json({lsl::platform_line_end(), true}, write);
          counts = run_audit(options, inputs, text, &json, language);
          json.finish();
        },
        language, text);
    if (written != EXIT_OK) return EXIT_FAILED;
  }
  const bool found = counts.problems > 0 || counts.failed > 0;
  return options.fail_on_problems && found ? EXIT_FOUND : EXIT_OK;
}

}  // namespace pelmora_cli
