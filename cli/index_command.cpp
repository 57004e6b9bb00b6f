// pelmora-scan index: the style index of a host program from the command line.
// Every subcommand prints one JSON value on standard output.
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/catalogue.h"
#include "arguments.h"
#include "commands.h"
#include "local_style_library/errors.h"
#include "local_style_library/index_queries.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "local_style_library/style_index.h"
#include "local_style_library/vocabulary.h"
#include "messages.h"
#include "text_output.h"

namespace pelmora_cli {
namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;

// Checks the arguments after the command word, asks the library for a scan, a summary, a search
// list or a merge, and prints the answer as JSON on standard output. run_index settles help and
// the subcommand's name, then run_subcommand has parse sort the arguments, checks the operand
// count and makes the library call. Usage errors are reported where they are found and travel back
// as an empty optional or a status. Exceptions rise to run_index, which turns them into one line
// on standard error and EXIT_FAILED.
constexpr std::string_view COMMAND = "index";

constexpr const char* HELP =
    "Usage: pelmora-scan index scan ROOT --index FILE [--reuse] [--wait SECONDS] [--jobs N]\n"
    "       pelmora-scan index summary --index FILE\n"
    "       pelmora-scan index searchable --index FILE\n"
    "       pelmora-scan index merge BUILTIN_FILE LOCAL_FILE\n"
    "       (each also with [--language CODE] [--quiet])\n"
    "\n"
    "scan        scans the folder ROOT into the index FILE, replacing that folder's\n"
    "            earlier records, and prints the scan result\n"
    "            --wait SECONDS: how long to wait for another program that\n"
    "            writes FILE (default 60); after a second it says that it waits\n"
    "            --reuse: a style file whose path, size and modification time\n"
    "            are those of its record in FILE, and which is the very file\n"
    "            that record was read from (device, inode and change time, kept\n"
    "            in FILE.identity beside FILE), is not read again; the record is\n"
    "            taken over, unless its time stamp is less than 2 s older than\n"
    "            FILE's last write (FAT keeps time stamps in 2-second steps).\n"
    "            FAT, exFAT and FUSE mounts give new inode numbers at every\n"
    "            mount: there only the change time is compared, so a stick\n"
    "            plugged in anew is not read again (1,033 styles on fusefat:\n"
    "            0.8 s with --reuse against 2.8 s for a full scan).\n"
    "            --jobs N: analyse N files at once (default: one per core);\n"
    "            the index is the same whatever N is\n"
    "summary     prints the counts of the index FILE\n"
    "searchable  prints the styles of the index FILE that are usable, not exact\n"
    "            copies, and whose files still exist\n"
    "merge       joins the built-in catalogue with local styles (both files hold a\n"
    "            JSON array of records) and prints the merged list with its counters\n"
    "\n"
    "--language CODE  {languages}, for every message;\n"
    "                 the library's messages stay Dutch (default: English)\n"
    "-q, --quiet      no notices: only errors and the JSON\n"
    "\n"
    "A missing index reads as an empty one (summary and searchable say so on\n"
    "standard error). An index file that exists but cannot be read as an index is\n"
    "an error for summary and searchable, and scan never writes over it.\n"
    "Exit status: 0 on success, 1 on failure (output that could not be written\n"
    "too), 2 for a usage error.\n";

// A notice: "pelmora-scan index: TEXT" on standard error.
void warn_index(std::string_view text) {
  write_text(stderr, std::string(PROGRAM) + " " + std::string(COMMAND) + ": " +
                         shown_name(text, stderr) + "\n");
}

void print_json(const lsl::Value& value) {
  const std::string text = lsl::to_json_text(value, {lsl::platform_line_end(), true});
  write_bytes(stdout, text);
}

int failure(std::string_view message) {
  warn_index(message);
  return EXIT_FAILED;
}

// The language of every message: --language, English when none is given
// (`chosen` tells), wherever it stands among the arguments.
struct IndexLanguage {
  std::string code = "en";
  bool chosen = false;
};

// The --language of `args` (nullopt after a usage error, already reported).
std::optional<IndexLanguage> index_language(std::span<const std::string_view> args) {
  IndexLanguage language;
  for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    std::string_view value;
    if (args[i] == "--language") {
      if (i + 1 < args.size()) value = args[++i];
    } else if (args[i].starts_with("--language=")) {
      value = args[i].substr(11);
    } else {
      continue;
    }
    if (value.empty() || !is_language_code(value)) {
      const Message text = value.empty() ? problem("usage_language_needed", "--language")
                                         : problem("usage_unknown_language", "--language", value);
      usage_error_in(COMMAND, language.code, text(language.code));
      return std::nullopt;
    }
    language = {std::string(value), true};
  }
  return language;
}

// The positional arguments and the value of --index, from the arguments after
// the subcommand's name. Empty optional on a usage error (already reported).
struct Parsed {
  std::vector<std::string_view> positional;
  std::optional<std::string_view> index;
  bool reuse = false;
  bool quiet = false;
  std::optional<std::chrono::milliseconds> wait;
  unsigned jobs = 0;  // 0: one per core
};

// The seconds of --wait: a whole or decimal number, at most a year; nullopt
// for any other text.
std::optional<std::chrono::milliseconds> wait_seconds(std::string_view text) {
  double seconds = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
      seconds > 366.0 * 86400) {
    return std::nullopt;
  }
  return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000 + 0.5));
}

std::optional<Parsed> parse(std::span<const std::string_view> args, bool wants_index,
                            bool takes_reuse, std::string_view language) {
  const auto usage = [&](std::string_view key, std::string_view option = {}) {
    usage_error_in(COMMAND, language, problem(key, option)(language));
    return std::nullopt;
  };
  Parsed parsed;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && wants_index && arg == "--index") {
      if (i + 1 >= args.size()) return usage("usage_index_file_needed");
      parsed.index = args[++i];
    } else if (!options_done && wants_index && arg.starts_with("--index=")) {
      parsed.index = arg.substr(8);
    } else if (!options_done && takes_reuse && arg == "--reuse") {
      parsed.reuse = true;
    } else if (!options_done && takes_reuse && (arg == "--wait" || arg.starts_with("--wait="))) {
      const std::string_view value =
          arg == "--wait" ? (i + 1 < args.size() ? args[++i] : std::string_view()) : arg.substr(7);
      parsed.wait = wait_seconds(value);
      if (!parsed.wait) return usage("usage_wait_needed");
    } else if (!options_done && takes_reuse &&
               (arg == "--jobs" || arg == "-j" || arg.starts_with("--jobs="))) {
      const bool joined = arg.starts_with("--jobs=");
      if (!joined && i + 1 >= args.size()) return usage("usage_index_jobs_needed");
      if (!parse_jobs(joined ? arg.substr(7) : args[++i], parsed.jobs)) {
        usage_error_in(COMMAND, language,
                       app_logic::catalogue::tr(language, "usage_index_jobs_range",
                                                {{"count", static_cast<std::int64_t>(MAX_JOBS)}}));
        return std::nullopt;
      }
    } else if (!options_done && arg == "--language") {
      ++i;  // taken by index_language
    } else if (!options_done && arg.starts_with("--language=")) {
      continue;
    } else if (!options_done && (arg == QUIET || arg == "-q")) {
      parsed.quiet = true;
    } else if (!options_done && arg.starts_with("-") && arg.size() > 1) {
      return usage("usage_unknown_option_quoted", arg);
    } else {
      parsed.positional.push_back(arg);
    }
  }
  if (wants_index && (!parsed.index || parsed.index->empty())) return usage("usage_index_required");
  return parsed;
}

// The records of a JSON file that holds one array; a failure in `language`.
lsl::List read_record_list(std::string_view name, std::string_view language) {
  using app_logic::catalogue::tr;
  std::ifstream in(lsl::path_from_text(name), std::ios::binary);
  if (!in) {
    throw std::runtime_error(
        tr(language, "merge_cannot_read", {{"path", name}, {"error", std::strerror(errno)}}));
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error(tr(language, "merge_read_failed", {{"path", name}}));
  lsl::Value value;
  try {
    value = lsl::parse_json(text.str());
  } catch (const lsl::JsonError& e) {
    throw std::runtime_error(std::string(name) + ": " + e.what());
  }
  if (!value.is_list()) throw std::runtime_error(tr(language, "merge_not_array", {{"path", name}}));
  return std::move(value.as_list());
}

// The searchable styles of the index file, or nullopt when it cannot be read as an index.
std::optional<lsl::Value> searchable_of(const fs::path& index_path) {
  const std::optional<lsl::Record> index = lsl::read_index_file(index_path);
  if (!index) return std::nullopt;
  return lsl::Value(lsl::searchable_styles_in(*index));
}

// index scan: the folder scanned into the index file, its counts printed.
void run_index_scan(const Parsed& parsed, std::string_view language) {
  using app_logic::catalogue::tr;
  lsl::ScanFolderOptions options;
  options.reuse_unchanged = parsed.reuse;
  // A comparison or a report written over the index is no index to carry along.
  options.refuse_foreign_entries = true;
  if (parsed.wait) options.lock_wait.limit = *parsed.wait;
  const std::string index_text(*parsed.index);
  options.lock_wait.notice = [&index_text, language] {
    if (quiet()) return;
    write_text(stderr,
               std::string(PROGRAM) + " " + std::string(COMMAND) + ": " +
                   tr(language, "lock_waiting", {{"path", shown_name(index_text, stderr)}}) + "\n");
    flush_text(stderr);
  };
  options.jobs = parsed.jobs;
  print_json(lsl::scan_folder(lsl::path_from_text(parsed.positional[0]),
                              lsl::path_from_text(*parsed.index), options));
}

// index summary and searchable: what the index file holds, printed.
int run_index_read(std::string_view name, const Parsed& parsed, const IndexLanguage& chosen) {
  using app_logic::catalogue::tr;
  const std::string_view language = chosen.code;
  // An index file that is there but cannot be read is no empty index; one
  // that is not there is, with a word for whoever mistyped its name. The
  // summary only counts, so it never holds the index whole.
  const fs::path index_path = lsl::path_from_text(*parsed.index);
  std::error_code error;
  if (!quiet() && !fs::exists(fs::status(index_path, error)))
    warn_index(tr(language, "index_missing", {{"path", *parsed.index}}));
  const std::optional<lsl::Record> result =
      name == "summary" ? lsl::summary_of_index_file(index_path) : searchable_of(index_path);
  if (!result) {
    // The library's own Dutch text unless a language was chosen.
    return failure(chosen.chosen ? tr(language, "index_unreadable", {{"path", *parsed.index}})
                                 : std::string(lsl::msg::INDEX_UNREADABLE) + ": " +
                                       std::string(*parsed.index));
  }
  print_json(*result);
  return EXIT_OK;
}

// index merge: the builtin and local record lists merged, printed.
void run_index_merge(const Parsed& parsed, std::string_view language) {
  const lsl::List builtin = read_record_list(parsed.positional[0], language);
  const lsl::List local = read_record_list(parsed.positional[1], language);
  auto [styles, counters] = lsl::merge_with_builtin(builtin, local);
  lsl::Value out = lsl::Value::object();
  out.set(lsl::key::STYLES, lsl::Value(std::move(styles)));
  for (const auto& member : counters.as_object()) out.set(member.key.text(), member.value);
  print_json(out);
}

int run_subcommand(std::string_view name, std::span<const std::string_view> rest,
                   const IndexLanguage& chosen) {
  using app_logic::catalogue::tr;
  const std::string_view language = chosen.code;
  const bool wants_index = name != "merge";
  std::optional<Parsed> parsed = parse(rest, wants_index, name == "scan", language);
  if (!parsed) return EXIT_USAGE;
  set_quiet(parsed->quiet);
  const std::size_t wanted = name == "scan" ? 1 : name == "merge" ? 2 : 0;
  if (parsed->positional.size() != wanted) {
    return usage_error_in(
        COMMAND, language,
        tr(language, wanted == 1 ? "usage_takes_one_argument" : "usage_takes_arguments",
           {{"name", name},
            {"count", static_cast<std::int64_t>(wanted)},
            {"given", static_cast<std::int64_t>(parsed->positional.size())}}));
  }
  if (name == "scan") {
    run_index_scan(*parsed, language);
  } else if (name == "summary" || name == "searchable") {
    return run_index_read(name, *parsed, chosen);
  } else {
    run_index_merge(*parsed, language);
  }
  return EXIT_OK;
}

}  // namespace

int run_index(std::span<const std::string_view> args) {
  using app_logic::catalogue::tr;
  const std::optional<IndexLanguage> chosen = index_language(args);
  if (!chosen) return EXIT_USAGE;
  const std::string_view language = chosen->code;
  set_output_language(language);
  if (args.empty())
    return usage_error_in(COMMAND, language, tr(language, "usage_index_subcommand"));
  const std::string_view name = args[0];
  if (name == "--help" || name == "-h") {
    write_text(stdout, usage_with_languages(HELP, ""));
    return EXIT_OK;
  }
  if (name != "scan" && name != "summary" && name != "searchable" && name != "merge") {
    return usage_error_in(COMMAND, language,
                          tr(language, "usage_unknown_subcommand", {{"name", name}}));
  }
  try {
    return run_subcommand(name, args.subspan(1), *chosen);
  } catch (const std::exception& e) {
    return failure(e.what());
  }
}

}  // namespace pelmora_cli
